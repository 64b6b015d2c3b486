/*
 * Checks the curve buffers of g_typedb.loaded.curves against curve_buffer_table, whose rows give a
 * buffer's name, its element count and the slot that holds its pointer. The tests compare the
 * sizes with the offsets that the layouts use, then follow the pointers through
 * alloc_curve_buffers, a reset of the state and free_curve_buffers. The last test swaps in an
 * allocator that fails on one chosen call, to see that the allocation carries on with the other
 * buffers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "app/testing/box_script.h"
#include "fixture.h"

namespace {

class CurveBuffersTest : public TypeDbState {};

// The size is in elements, not bytes. An unknown name is reported and gives 0, so the fit check of
// the caller fails too.
std::size_t size_of(std::string_view name) {
    const CurveBufferSpec* table = curve_buffer_table();
    for (int i = 0; i < CURVE_BUFFER_COUNT; ++i) {
        if (table[i].name == name) return table[i].elements;
    }
    ADD_FAILURE() << "no buffer " << name;
    return 0;
}

// The last 500-point curve of every layout the program addresses lies inside
// its buffer.
TEST_F(CurveBuffersTest, EveryBlockOfTheLayoutsFitsItsBuffer) {
    struct Block {
        const char* buffer;
        int start;
    };
    const int last_system = SYSTEM_COUNT - 1;
    const Block blocks[] = {
        {"upper_limit_x", limit_channel_offset(last_system, GROUP_D)},
        {"upper_limit_x", limit_band3_offset(last_system)},
        {"upper_limit_x", limit_block_offset(LIMIT_R23, last_system)},
        {"lower_limit_x", limit_block_offset(LIMIT_R23, last_system)},
        {"ai_upper_limit_x", limit_block_offset(LIMIT_R23, last_system)},
        {"ai_lower_limit_x", limit_block_offset(LIMIT_R23, last_system)},
        {"demo_data", DEMO_R23},
        {"input_data", (GROUP_COUNT - 1) * INPUT_BLOCK},
        {"input_data_2", (GROUP_COUNT - 1) * INPUT_BLOCK},
        {"input_bak", (GROUP_COUNT - 1) * INPUT_BLOCK},
        {"co_curve", last_system * 500},
        {"master_co_curve", last_system * 500},
    };
    for (const Block& b : blocks) {
        // start + MAX_POINTS is one past the last point, so a block may end exactly at the
        // buffer's size.
        EXPECT_LE(static_cast<std::size_t>(b.start + MAX_POINTS), size_of(b.buffer))
            << b.buffer << " at " << b.start;
    }
}

TEST_F(CurveBuffersTest, EveryModeStartsFromZeroedCurves) {
    // The 99s written at the end of the first round could show in the second if the allocation did
    // not clear the memory.
    for (int round = 0; round < 2; ++round) {
        alloc_curve_buffers();
        const CurveBufferSpec* table = curve_buffer_table();
        for (int i = 0; i < CURVE_BUFFER_COUNT; ++i) {
            std::int16_t* p = *table[i].slot;
            ASSERT_NE(p, nullptr) << table[i].name;
            EXPECT_TRUE(std::all_of(p, p + table[i].elements, [](std::int16_t v) {
                return v == 0;
            })) << table[i].name;
            std::fill_n(p, table[i].elements, std::int16_t{99});
        }
        free_curve_buffers();
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x, nullptr);
        EXPECT_EQ(g_typedb.loaded.curves.ai_ave_R_data[2], nullptr);
    }
}

// A reset between tests or modes puts the values back but must not drop the
// buffers a mode still works on (they would leak and the mode would write
// through null).
TEST_F(CurveBuffersTest, ResetKeepsTheBuffersAndClearsTheValues) {
    alloc_curve_buffers();
    // The address is kept to compare after the reset; equal contents in a new buffer would not do.
    std::int16_t* const upper = g_typedb.loaded.curves.upper_limit_x;
    g_typedb.loaded.setup.POINT[0] = 300;
    g_typedb.loaded.has_best_fit = 1;
    g_typedb.loaded.type_name[1][0] = 'X';
    g_typedb.default_type_name[2][0] = 'Y';
    g_typedb.manager.demo_data_kinds[11] = 1;
    g_typedb.setup_create_answer = 1;

    g_typedb.reset();

    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x, upper);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 0);
    EXPECT_EQ(g_typedb.loaded.has_best_fit, 0);
    EXPECT_EQ(g_typedb.loaded.type_name[1][0], '\0');
    EXPECT_EQ(g_typedb.default_type_name[2][0], '\0');
    EXPECT_EQ(g_typedb.manager.demo_data_kinds[11], 0);
    EXPECT_EQ(g_typedb.setup_create_answer, 0);
}

int g_calls;
int g_failing_call;
// Calls count from 1 and only the one equal to g_failing_call fails: with 3, calls 1 and 2
// succeed, 3 returns null and 4 onwards succeed again. The trailing () zeroes the elements.
std::int16_t* fail_one(std::size_t elements) {
    if (++g_calls == g_failing_call) return nullptr;
    return new std::int16_t[elements]();
}

TEST_F(CurveBuffersTest, FailedAllocationNamesItsBufferAndGoesOn) {
    struct Case {
        int call;
        const char* message;
        std::int16_t** slot;
    };
    // The texts are compared whole, with the blanks that follow the buffer name. The second case
    // fails the last call.
    for (const Case& c :
         {Case{3, "Memory Error: co_out_curve       ", &g_typedb.loaded.curves.co_out_curve},
          Case{CURVE_BUFFER_COUNT, "Memory Error : ai_lower_limit_x      ",
               &g_typedb.loaded.curves.ai_lower_limit_x}}) {
        SCOPED_TRACE(c.message);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Cancel);  // closed without OK: allocation goes on
        g_calls = 0;
        g_failing_call = c.call;
        CurveBufferAllocator previous = set_curve_buffer_allocator(fail_one);
        alloc_curve_buffers();
        // Put back before the checks, because a failing ASSERT leaves the test at once and would
        // keep fail_one in place for later tests.
        set_curve_buffer_allocator(previous);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::FatalError);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
        EXPECT_EQ(*c.slot, nullptr);
        EXPECT_NE(g_typedb.loaded.curves.upper_limit_x, nullptr);
        // The calls after the failed one were made as well.
        EXPECT_EQ(g_calls, CURVE_BUFFER_COUNT);
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
        free_curve_buffers();
    }
}

}  // namespace
