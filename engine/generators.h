#pragma once
// The stimulus generators of outputs 1 to 4: wake-up tone, pulse train,
// pulse-window bursts before and after the sweep, the stepped sine and the
// fixed tone of timed and continuous runs. generate_output_channel runs in
// the audio callback; the set-ups run in the foreground with the stream
// stopped.

#include <cstdint>

struct LoadedType;

// Sine table, rate limits, all slots reset, mode 0, sweep values cleared.
// Allocates the table: foreground only, never while a stream runs.
void init_audio_engine(LoadedType& loaded);
// Releases the sine table (shut-down).
void release_audio_engine();

// Fills `n` samples of the half buffer `out` for generator slot `slot`.
void generate_output_channel(const LoadedType& loaded, std::int32_t* out, int slot, int n);

// Pulse-window state of every slot from PULS_ON, PULS_POS and PULS_FREQ.
void setup_pulse_window(const LoadedType& loaded, int system, int step);
// Pulse-train state of every slot.
void setup_pulse_train(const LoadedType& loaded, int system, int step);

// Every generator state of every slot cleared, the stepped sine active.
void clear_generator_slots();
// Phases and counters to 0, the stepped sine active, and the wake-up tone of
// `system` armed: the start of a stepped run.
void arm_stepped_generators(const LoadedType& loaded, int system);
// True while one of the slot's pulse train, bursts or stepped sine runs.
bool slot_generator_active(int slot);
// Re-arms the feedback recording (the monitor dialogs and the edit views),
// also while a run plays: the ring refills from 0 and the filter restarts;
// `playback` also puts the playback of outputs 3 and 4 back to the start.
void rearm_feedback_monitor(bool playback);
// Highest stimulus frequency of a rate.
int max_frequency_for_rate(int rate);
// Whether the type of system s asks for the monitor copy (OUT_MUTE bit 0)
// on a station whose PC monitor output is on; elsewhere the bit is only kept.
bool type_plays_monitor_copy(const LoadedType& loaded, int s);
// Whether slot 0 copies its samples for the PC monitor in this run.
bool monitor_copy_enabled(const LoadedType& loaded);
