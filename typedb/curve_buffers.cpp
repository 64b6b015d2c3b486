/*
 * Allocates and releases the heap arrays behind the loaded type's curve pointers. One table pairs
 * each pointer slot with an element count and a failure text, and both allocation and release walk
 * it, so a new row is handled by both. Allocation releases first and release leaves null slots, so
 * either may be called twice in a row. The allocation function can be swapped, while release is
 * fixed to the array form of delete.
 */
#include "typedb/curve_buffers.h"

#include <new>

#include "app/boxes.h"
#include "typedb/typedb_state.h"

namespace {

// The empty parentheses zero the elements; without them the array would hold whatever was in
// memory. With nothrow, exhaustion comes back as null, which alloc_curve_buffers tests for,
// instead of as an exception.
std::int16_t* allocate_zeroed(std::size_t elements) {
    return new (std::nothrow) std::int16_t[elements]();
}

// A replacement must return null or memory from new[] of 16-bit integers, because
// free_curve_buffers hands the pointer to delete[].
CurveBufferAllocator g_allocator = allocate_zeroed;

// Fixed message texts: the kinds that share one entry share its text.
const CurveBufferSpec kBuffers[CURVE_BUFFER_COUNT] = {
    {"demo_data", 6000, "Memory Error: demo_data          ", &g_typedb.loaded.curves.demo_data},
    {"co_curve", 1500, "Memory Error: co_curve           ", &g_typedb.loaded.curves.co_curve},
    {"co_out_curve", 1500, "Memory Error: co_out_curve       ",
     &g_typedb.loaded.curves.co_out_curve},
    {"upper_limit_x", 19500, "Memory Error: upper_limit_x      ",
     &g_typedb.loaded.curves.upper_limit_x},
    {"lower_limit_x", 19500, "Memory Error: lower_limit_x      ",
     &g_typedb.loaded.curves.lower_limit_x},
    {"gfx_old_x", 500, "Memory Error: gfx_old_x          ", &g_typedb.loaded.curves.gfx_old_x},
    {"upper_tol", 500, "Memory Error: upper_tol          ", &g_typedb.loaded.curves.upper_tol},
    {"lower_tol", 500, "Memory Error: lower_tol          ", &g_typedb.loaded.curves.lower_tol},
    {"master_ref_curve", 500, "Memory Error: master_ref_curve   ",
     &g_typedb.loaded.curves.master_ref_curve},
    {"master_ref_test", 500, "Memory Error: master_ref_test    ",
     &g_typedb.loaded.curves.master_ref_test},
    {"master_co_curve", 1500, "Memory Error: master_co_curve    ",
     &g_typedb.loaded.curves.master_co_curve},
    {"puls_data", 500, "Memory Error: puls_data          ", &g_typedb.loaded.curves.puls_data},
    {"puls_data_bak", 500, "Memory Error: puls_data_bak      ",
     &g_typedb.loaded.curves.puls_data_bak[0]},
    {"puls_data_bak", 500, "Memory Error: puls_data_bak      ",
     &g_typedb.loaded.curves.puls_data_bak[1]},
    {"puls_data_bak", 500, "Memory Error: puls_data_bak      ",
     &g_typedb.loaded.curves.puls_data_bak[2]},
    {"puls_data_bak", 500, "Memory Error: puls_data_bak      ",
     &g_typedb.loaded.curves.puls_data_bak[3]},
    {"input_bak", 5511, "Memory Error: input_bak          ", &g_typedb.loaded.curves.input_bak[0]},
    {"input_bak", 5511, "Memory Error: input_bak          ", &g_typedb.loaded.curves.input_bak[1]},
    {"input_bak", 5511, "Memory Error: input_bak          ", &g_typedb.loaded.curves.input_bak[2]},
    {"input_bak", 5511, "Memory Error: input_bak          ", &g_typedb.loaded.curves.input_bak[3]},
    {"input_data", 5511, "Memory Error: input_data         ", &g_typedb.loaded.curves.input_data},
    {"input_data_2", 5511, "Memory Error: input_data         ",
     &g_typedb.loaded.curves.input_data_2},
    {"measure_ref_test", 500, "Memory Error: measure_ref_test   ",
     &g_typedb.loaded.curves.measure_ref_test},
    {"input_bak_a", 501, "Memory Error: input_bak_a        ",
     &g_typedb.loaded.curves.input_bak_a[0]},
    {"input_bak_a", 501, "Memory Error: input_bak_a        ",
     &g_typedb.loaded.curves.input_bak_a[1]},
    {"input_bak_a", 501, "Memory Error: input_bak_a        ",
     &g_typedb.loaded.curves.input_bak_a[2]},
    {"input_bak_a", 501, "Memory Error: input_bak_a        ",
     &g_typedb.loaded.curves.input_bak_a[3]},
    {"input_bak_a", 501, "Memory Error: input_bak_a        ",
     &g_typedb.loaded.curves.input_bak_a[4]},
    {"best_fit_ref_curve", 500, "Memory Error: best_fit_ref_curve ",
     &g_typedb.loaded.curves.best_fit_ref_curve},
    {"ai_ave_U_data", 4500, "Memory Error: ai_ave_U_data_1        ",
     &g_typedb.loaded.curves.ai_ave_U_data[0]},
    {"ai_ave_U_data", 4500, "Memory Error: ai_ave_U_data_2        ",
     &g_typedb.loaded.curves.ai_ave_U_data[1]},
    {"ai_ave_R_data", 4500, "Memory Error: ai_ave_R_data_1        ",
     &g_typedb.loaded.curves.ai_ave_R_data[0]},
    {"ai_ave_R_data", 4500, "Memory Error: ai_ave_R_data_2        ",
     &g_typedb.loaded.curves.ai_ave_R_data[1]},
    {"ai_ave_U_data", 4500, "Memory Error: ai_ave_U_data_3        ",
     &g_typedb.loaded.curves.ai_ave_U_data[2]},
    {"ai_ave_R_data", 4500, "Memory Error: ai_ave_R_data_3        ",
     &g_typedb.loaded.curves.ai_ave_R_data[2]},
    {"ai_upper_limit_x", 19500, "Memory Error : ai_upper_limit_x      ",
     &g_typedb.loaded.curves.ai_upper_limit_x},
    {"ai_lower_limit_x", 19500, "Memory Error : ai_lower_limit_x      ",
     &g_typedb.loaded.curves.ai_lower_limit_x},
};

}  // namespace

// Points at the first of CURVE_BUFFER_COUNT rows. There is no end marker, so a caller has to stop
// at that count.
const CurveBufferSpec* curve_buffer_table() {
    return kBuffers;
}

void alloc_curve_buffers() {
    // A second allocation without a free in between must not leak.
    free_curve_buffers();
    // CURVE_BUFFER_COUNT has to match the rows written in the table: with a larger count the extra
    // rows would have a null slot, which this loop and the one in free_curve_buffers would
    // dereference.
    for (const CurveBufferSpec& b : kBuffers) {
        *b.slot = g_allocator(b.elements);
        // After a failure the slot stays null, so code that runs on after the box must expect a
        // null buffer.
        if (*b.slot == nullptr) show_fatal_error(b.failure_message);
    }
}

// Each slot must be null or hold an array from the allocator on entry, also on the first call,
// which alloc_curve_buffers makes itself.
void free_curve_buffers() {
    for (const CurveBufferSpec& b : kBuffers) {
        // Deleting null does nothing, so slots never filled pass through. Setting the slot to null
        // afterwards keeps a second call from freeing the same array again.
        delete[] * b.slot;
        *b.slot = nullptr;
    }
}

// Affects later allocations only; buffers already held stay as they are. The returned function
// lets the caller put the former one back, and null selects the zeroing default.
CurveBufferAllocator set_curve_buffer_allocator(CurveBufferAllocator allocator) {
    CurveBufferAllocator previous = g_allocator;
    g_allocator = allocator ? allocator : allocate_zeroed;
    return previous;
}
