#pragma once
// Input capture: inputs 1 to 4 into the rings of channels A..D as signed
// 24-bit values scaled by each channel's range gain, the feedback-monitor
// recording beside it, and the buffers that live from start-up to shut-down.

#include <cstdint>

struct LoadedType;

// 0, or the number of the first allocation that failed (1..6 the rings, 7
// the reference ring, the feedback ring or the monitor copy). Frees nothing
// on failure.
int allocate_sample_buffers();
// Frees whatever is allocated; safe to call twice.
void free_sample_buffers();
// Makes the first `samples` of every ring the callback writes present in
// memory, so that the callback takes no page fault there.
void populate_rings(long long samples);

// Every descriptor: position 0, full length, skip flag 0.
void reset_record_channels();
// The same while the stream runs: the callback does it before its next
// buffer.
void request_capture_restart();
// The same for descriptors 4 and 5 (input 5's read-back count).
void reset_aux_record_channels();

// One buffer of input row 0..3 (interface inputs 1..4). Called in the
// callback; samples are 32-bit little-endian integers.
void capture_input_channel(const LoadedType& loaded, const std::int32_t* in, int row, int n);

// Test seam: the allocation of one buffer of `bytes` (nullptr: it failed).
using SampleBufferAllocator = void* (*)(std::size_t bytes);
SampleBufferAllocator set_sample_buffer_allocator(SampleBufferAllocator allocator);
