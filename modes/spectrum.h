#pragma once
// The spectrum window's work: the block length and update period for the
// tone's frequency, the display frequencies, and one update of the display
// codes from the newest captured samples of input 1.

struct LoadedType;

struct FftBlock {
    int length;     // samples taken per update, N
    float seconds;  // capture time
};

// By the generator frequency in whole Hz.
FftBlock fft_block_for(int frequency);
int fft_period_ms(int frequency);
// The transform length n by the sample rate.
int fft_transform_length(int sample_rate);

// The generator frequency: slot 0's, the tone's once it is tuned to a point.
int fft_generator_frequency();
// N for the generator frequency; the sweep plan's time and length follow it.
int choose_fft_size();
// The 1000 log-spaced display frequencies from START_FREQ to END_FREQ of
// system 0.
void build_fft_frequency_axis(const LoadedType& loaded);
// Plans the transform at the sample rate and the windows of a block of
// `length` ahead of the first update.
void prepare_fft(int length);
// Copies N samples of capture ring 0, applies both windows and transforms
// them into the display codes. The level is divided by the samples that
// enter the transform.
void fft_compute_codes(int length);
// When the stream runs, the capture starts again for the next update.
void fft_restart_capture();
