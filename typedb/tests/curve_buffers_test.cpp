#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "app/testing/box_script.h"
#include "fixture.h"

namespace {

class CurveBuffersTest : public TypeDbState {};

TEST_F(CurveBuffersTest, ThirtySevenBuffersOfTheDesignedSizes) {
    const CurveBufferSpec* table = curve_buffer_table();
    std::size_t total = 0;
    for (int i = 0; i < CURVE_BUFFER_COUNT; ++i) {
        total += table[i].elements;
        const std::size_t expected_length = i < 29 ? 33 : 37;
        EXPECT_EQ(table[i].failure_message.size(), expected_length) << table[i].name;
    }
    EXPECT_EQ(total, 157071u);
    EXPECT_EQ(table[3].name, "upper_limit_x");
    EXPECT_EQ(table[3].elements, 19500u);
    EXPECT_EQ(table[21].failure_message, "Memory Error: input_data         ");
    EXPECT_EQ(table[36].failure_message, "Memory Error : ai_lower_limit_x      ");
}

TEST_F(CurveBuffersTest, EveryModeStartsFromZeroedCurves) {
    for (int round = 0; round < 2; ++round) {
        alloc_curve_buffers();
        const CurveBufferSpec* table = curve_buffer_table();
        for (int i = 0; i < CURVE_BUFFER_COUNT; ++i) {
            std::int16_t* p = *table[i].slot;
            ASSERT_NE(p, nullptr) << table[i].name;
            EXPECT_TRUE(std::all_of(p, p + table[i].elements, [](std::int16_t v) { return v == 0; }))
                << table[i].name;
            std::fill_n(p, table[i].elements, std::int16_t{99});
        }
        free_curve_buffers();
        EXPECT_EQ(upper_limit_x, nullptr);
        EXPECT_EQ(ai_ave_R_data[2], nullptr);
    }
}

int g_calls;
std::int16_t* fail_third(std::size_t elements) {
    if (++g_calls == 3) return nullptr;
    return new std::int16_t[elements]();
}

TEST_F(CurveBuffersTest, FailedAllocationNamesItsBufferAndGoesOn) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::Cancel);  // closed without OK: allocation goes on
    g_calls = 0;
    CurveBufferAllocator previous = set_curve_buffer_allocator(fail_third);
    alloc_curve_buffers();
    set_curve_buffer_allocator(previous);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::FatalError);
    EXPECT_EQ(boxes.shown()[0].text, "Memory Error: co_out_curve       ");
    EXPECT_EQ(co_out_curve, nullptr);
    EXPECT_NE(ai_lower_limit_x, nullptr);
    EXPECT_EQ(g_calls, CURVE_BUFFER_COUNT);
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
}

}  // namespace
