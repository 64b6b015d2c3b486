#pragma once
// The monitor copy of output 1 played on the computer's own audio output by
// a worker thread per run. A run ends the previous run's playback first;
// without an output device the copy goes nowhere.

// Starts the playback thread of the run about to start.
void start_monitor_output();
// Ends a playback thread that is still running and waits for it.
void stop_monitor_output();
// True when no playback thread is running (it has ended by itself).
bool monitor_output_done();
// Frames one playback plays: the sweep time plus 0.5 s and the lead-in.
long long monitor_total_frames();
