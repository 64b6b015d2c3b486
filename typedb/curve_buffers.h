#pragma once
// The shared curve buffers of the Setup, Run and Utility modes: zero-filled
// heap arrays of 16-bit curve values, allocated on entering a mode and freed
// on leaving it. The pointers are the loaded type's (typedb/typedb_state.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

// Working limit curves upper_limit_x / lower_limit_x (and the saved adaptive
// copies ai_upper_limit_x / ai_lower_limit_x), 19500 points each. Point i of
// system s:
inline constexpr int LIMIT_BUFFER_POINTS = 19500;
constexpr int limit_channel_offset(int s, int channel) {
    return s * 2000 + channel * 500;
}
constexpr int limit_band2_offset(int s) {
    return 6000 + s * 1000;
}
constexpr int limit_band3_offset(int s) {
    return 6500 + s * 1000;
}
inline constexpr int LIMIT_C2 = 9000;
inline constexpr int LIMIT_PHASE = 10500;
inline constexpr int LIMIT_THD = 12000;
inline constexpr int LIMIT_NOISE = 13500;
inline constexpr int LIMIT_BL = 15000;
inline constexpr int LIMIT_HI2 = 16500;
inline constexpr int LIMIT_R23 = 18000;
// Offset of system s in a per-system block (C2 .. R-23).
constexpr int limit_block_offset(int block, int s) {
    return block + s * 500;
}

// demo_data: the last measured curve of each kind, 500 points each.
inline constexpr int DEMO_POLARITY = 2000;
inline constexpr int DEMO_C2 = 2500;
inline constexpr int DEMO_PHASE = 3000;
inline constexpr int DEMO_THD = 3500;
inline constexpr int DEMO_NOISE = 4000;
inline constexpr int DEMO_BL = 4500;
inline constexpr int DEMO_HI2 = 5000;
inline constexpr int DEMO_R23 = 5500;

// input_data, input_data_2, input_bak[k]: TestGroup g at g * 501.
inline constexpr int INPUT_BLOCK = 501;

struct CurveBufferSpec {
    std::string_view name;
    std::size_t elements;
    std::string_view failure_message;
    std::int16_t** slot;
};

// The 37 buffers in allocation order.
inline constexpr int CURVE_BUFFER_COUNT = 37;
const CurveBufferSpec* curve_buffer_table();

// Allocates every buffer zero-filled, in table order. A failed allocation
// shows the buffer's message in the fatal error box and goes on with the next
// buffer when the box returns.
void alloc_curve_buffers();
// Releases every buffer; the pointers become null.
void free_curve_buffers();

// Test seam: the allocation of one buffer (nullptr means it failed).
using CurveBufferAllocator = std::int16_t* (*)(std::size_t elements);
CurveBufferAllocator set_curve_buffer_allocator(CurveBufferAllocator allocator);
