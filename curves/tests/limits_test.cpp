/*
 * Checks the limit and compensation arithmetic on short curves whose results can be worked out by
 * hand. The tests write curves and setup values into g_typedb.loaded, call the operation and
 * compare exact integers, so truncation and clamping are part of what is expected. The include
 * tests follow measured input blocks into the limit envelopes, while the compensation tests mostly
 * follow a curve through a reference and back into the same buffer. Where an operation may ask the
 * user, a BoxScript is set up before the call to supply the answer and record the boxes shown.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/testing/box_script.h"
#include "curves/limits.h"
#include "fixture.h"

namespace {

// Gives system 0 ten points on top of the common reset. The base SetUp has to run first, because
// it resets the state that POINT is then written into.
class LimitsTest : public CurvesTest {
  protected:
    static constexpr int N = 10;
    void SetUp() override {
        CurvesTest::SetUp();
        g_typedb.loaded.setup.POINT[0] = N;
    }
};

// With multi_system 0 the system number is ignored, so number 3 still gives slot 0. Otherwise the
// slot is the number minus 1, and number 0 gives slot 0 rather than -1.
TEST_F(LimitsTest, ActiveSystemSlot) {
    struct Case {
        short multi, number, slot;
    } const cases[] = {{0, 2, 0}, {0, 3, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 1}, {1, 3, 2}, {2, 3, 2}};
    for (const Case& c : cases) {
        g_settings.multi_system = c.multi;
        g_curves.system_number = c.number;
        EXPECT_EQ(get_active_system_slot(), c.slot) << c.multi << " " << c.number;
    }
}

// The index is the position on a logarithmic axis of points - 1 intervals, truncated: 499 *
// log(1000 / 20) / log(20000 / 20) = 282.6 gives 282, and 9 * 0.5 = 4.5 gives 4. The other cases
// hold the result within 0 and points - 1, also where the logarithms give no usable ratio, such as
// a start of 0 or a start equal to the end.
TEST_F(LimitsTest, SensitivityPointStaysOnTheCurve) {
    struct Case {
        const char* name;
        int start, end, sen, points, expected;
    } const cases[] = {
        {"1 kHz on 20 Hz..20 kHz", 20, 20000, 1000, 500, 282},
        {"start frequency", 100, 10000, 100, 10, 0},
        {"between two points", 100, 10000, 1000, 10, 4},
        {"below the start", 100, 10000, 50, 10, 0},
        {"above the end", 100, 10000, 40000, 10, 9},
        {"no frequency", 100, 10000, 0, 10, 0},
        {"start = end, above", 1000, 1000, 2000, 10, 9},
        {"start = end, on it", 1000, 1000, 1000, 10, 0},
        {"no start frequency", 0, 10000, 1000, 10, 0},
        {"one point", 100, 10000, 1000, 1, 0},
    };
    for (const Case& c : cases) {
        g_typedb.loaded.setup.START_FREQ[1] = static_cast<short>(c.start);
        g_typedb.loaded.setup.END_FREQ[1] = c.end;
        // SEN_FREQ takes the chain step first and the system second, while the call takes the
        // system before the step. Using 2 and 1 makes a swap of the two show up.
        g_typedb.loaded.setup.SEN_FREQ[2][1] = c.sen;
        EXPECT_EQ(sen_freq_point_index(g_typedb.loaded, 1, c.points, 2), c.expected) << c.name;
    }
}

// One fit: the curve before and after it, the failure mask handed in, and the expected return
// value and fit_shift. Both curves need N values, since the loop reads N points from data.
struct FitCase {
    const char* name;
    std::vector<int> data;
    // Bit 0 stands for channel A. The cases also set bits 1, 2 and 5 for failures elsewhere.
    std::int32_t mask;
    // Acts as two flags in these cases: 1 when the sensitivity point lay outside its limits before
    // any shift, 2 when the mask has channel A's bit and no shift was made. A shift that cures a
    // failure away from the sensitivity point therefore gives 0.
    int result;
    // Added to every point, so it is negative for a curve that was too high.
    int shift;
    std::vector<int> after;
};

// One offset moves the whole curve just far enough to put the worst point on its limit: 3003
// against 3000 gives -3, which takes 1003 down to 1000, and a point on the limit counts as inside.
// With 3010 and 990 no offset works, as lowering by 10 would leave 980 below 1000, so the data
// stays as it was.
TEST_F(LimitsTest, SensitivityFitShiftsChannelABetweenItsLimits) {
    // Limits 1000..3000; the sensitivity point is point 4 (1 kHz).
    const std::vector<int> flat(N, 2000);
    const FitCase cases[] = {
        {"inside, A the only failure", flat, 1, 2, 0, flat},
        {"inside, other failures", flat, 2, 0, 0, flat},
        {"3 over the upper limit",
         {2000, 2000, 2000, 2000, 2000, 2000, 2000, 3003, 2000, 1003},
         1,
         0,
         -3,
         {1997, 1997, 1997, 1997, 1997, 1997, 1997, 3000, 1997, 1000}},
        {"3 over at the sensitivity point",
         {2000, 2000, 2000, 2000, 3003, 2000, 2000, 2000, 2000, 2000},
         1,
         1,
         -3,
         {1997, 1997, 1997, 1997, 3000, 1997, 1997, 1997, 1997, 1997}},
        {"5 under at the sensitivity point",
         {2000, 2000, 2000, 2000, 995, 2000, 2000, 2000, 2000, 2995},
         1,
         1,
         5,
         {2005, 2005, 2005, 2005, 1000, 2005, 2005, 2005, 2005, 3000}},
        {"over and under: no shift",
         {3010, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 990},
         1,
         2,
         0,
         {3010, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 990}},
        // Another failure beside channel A never clears it.
        {"no shift, point outside, C failed too",
         {3010, 2000, 2000, 2000, 3100, 2000, 2000, 2000, 2000, 990},
         5,
         3,
         0,
         {3010, 2000, 2000, 2000, 3100, 2000, 2000, 2000, 2000, 990}},
        {"no shift, 2nd band failed too",
         {3010, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 990},
         0x21,
         2,
         0,
         {3010, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 990}},
        {"no shift, point outside, A alone",
         {3010, 2000, 2000, 2000, 3100, 2000, 2000, 2000, 2000, 990},
         1,
         3,
         0,
         {3010, 2000, 2000, 2000, 3100, 2000, 2000, 2000, 2000, 990}},
    };
    // Limits and data are written again for each case, because a shift changes input_data in
    // place.
    for (const FitCase& c : cases) {
        g_typedb.loaded.setup.START_FREQ[0] = 100;
        g_typedb.loaded.setup.END_FREQ[0] = 10000;
        g_typedb.loaded.setup.SEN_FREQ[1][0] = 1000;
        std::fill_n(g_typedb.loaded.curves.upper_limit_x, N, std::int16_t{3000});
        std::fill_n(g_typedb.loaded.curves.lower_limit_x, N, std::int16_t{1000});
        for (int i = 0; i < N; ++i)
            g_typedb.loaded.curves.input_data[i] = static_cast<std::int16_t>(c.data[i]);
        // No case expects 77, so an expected shift of 0 proves that the call writes fit_shift even
        // when the curve does not move.
        g_curves.fit_shift = 77;
        EXPECT_EQ(fit_curve_between_limits(g_typedb.loaded, 0, N, c.mask, 1), c.result) << c.name;
        EXPECT_EQ(g_curves.fit_shift, c.shift) << c.name;
        // 9 * log(1000 / 100) / log(10000 / 100) = 4.5 truncates to 4. The point is stored whether
        // or not the curve is shifted.
        EXPECT_EQ(g_curves.sen_point, 4) << c.name;
        EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, N), c.after) << c.name;
    }
}

// Every limit block of one system, by its chooser answer.
struct Block {
    int answer;
    int offset;  // for system 0
    // The input block that is measured. Answers 1, 7 and 8 share group 0, so the curve of channel
    // A feeds three limit blocks.
    int group;
    // Set for a block whose lower limit an include leaves alone.
    bool upper_only;
};
// Answers 5 and 6 have no entry. The include test expects an answer without an entry to widen none
// of these blocks, unless it is kChooseAll.
const Block kBlocks[] = {{1, 0, 0, false},     {2, 500, 1, false},    {3, 1000, 2, false},
                         {4, 1500, 3, false},  {7, 6000, 0, false},   {8, 6500, 0, false},
                         {9, 9000, 4, false},  {10, 10500, 5, false}, {11, 12000, 6, false},
                         {12, 13500, 7, true}, {13, 15000, 8, false}, {14, 18000, 10, false}};

// Switches on the tests behind the blocks for chain step 0 in every system, so that a test only
// has to turn off what it wants left out.
class IncludeTest : public LimitsTest {
  protected:
    // With three points, index 3 is the first one beyond POINT and shows whether a loop runs too
    // far.
    static constexpr int kPoints = 3;
    void SetUp() override {
        LimitsTest::SetUp();
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            g_typedb.loaded.setup.POINT[s] = kPoints;
            for (int ch = 0; ch < 4; ++ch) g_typedb.loaded.setup.group_enabled[s][ch] = 1;
            g_typedb.loaded.setup.P_ON[0][s] = g_typedb.loaded.setup.T_ON[0][s] =
                g_typedb.loaded.setup.N_ON[0][s] = 1;
            g_typedb.loaded.setup.B_ON[0][s] = g_typedb.loaded.setup.R23_ON[0][s] = 1;
        }
        // Empty envelopes everywhere, Hi-2 included.
        std::fill_n(g_typedb.loaded.curves.upper_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{0});
        // An empty envelope is the wrong way round, with the upper limit at 0 and the lower at
        // CURVE_MAX, so the first measured value replaces both.
        std::fill_n(g_typedb.loaded.curves.lower_limit_x, LIMIT_BUFFER_POINTS,
                    std::int16_t{CURVE_MAX});
        // The values carry the group number, so a block widened from the wrong group shows
        // different numbers. None of them is 0, which would look like an empty upper limit.
        for (int g = 0; g < GROUP_COUNT; ++g)
            set_curve(g_typedb.loaded.curves.input_data + g * INPUT_BLOCK,
                      {100 + g, 200 + g, 300 + g});
    }
    // The first point is enough, because an include starts at the block's offset and the measured
    // curves are above 0 there.
    static bool widened(int offset) {
        return g_typedb.loaded.curves.upper_limit_x[offset] != 0 ||
               g_typedb.loaded.curves.lower_limit_x[offset] != CURVE_MAX;
    }
};

TEST_F(IncludeTest, EachAnswerWidensItsBlocks) {
    for (int answer = 1; answer <= 14; ++answer) {
        // Starts from empty envelopes again, since blocks widened by an earlier answer would
        // otherwise still count.
        SetUp();
        include_measure_in_limits(g_typedb.loaded, answer);
        for (const Block& b : kBlocks) {
            const bool expected = answer == kChooseAll || answer == b.answer;
            EXPECT_EQ(widened(b.offset), expected) << "answer " << answer << " block " << b.answer;
            if (!expected) continue;
            const std::int16_t* m = g_typedb.loaded.curves.input_data + b.group * INPUT_BLOCK;
            EXPECT_EQ(get_curve(g_typedb.loaded.curves.upper_limit_x + b.offset, kPoints),
                      get_curve(m, kPoints))
                << b.answer;
            // The first unit sets both limits to its own value, except that the upper-only block
            // keeps its empty lower limit.
            EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[b.offset],
                      b.upper_only ? CURVE_MAX : m[0])
                << b.answer;
        }
        // The Hi-2 envelope is outside the include, even when everything is chosen.
        EXPECT_FALSE(widened(LIMIT_HI2)) << answer;
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[kPoints], 0)
            << "beyond POINT, answer " << answer;
    }
}

// Each point widens on its own: the second unit's 50 lowers the lower limit while the upper stays
// at 100, its 250 raises the upper limit while the lower stays at 200, and the equal 300 changes
// nothing.
TEST_F(IncludeTest, FurtherUnitsWidenTheEnvelope) {
    include_measure_in_limits(g_typedb.loaded, 1);
    set_curve(g_typedb.loaded.curves.input_data, {50, 250, 300});
    include_measure_in_limits(g_typedb.loaded, 1);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.upper_limit_x, 3),
              (std::vector<int>{100, 250, 300}));
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.lower_limit_x, 3), (std::vector<int>{50, 200, 300}));
}

// Choosing everything does not override the switches. Answer 10 still widens with channel A off,
// and so do answers 2, 4, 13 and 14, whose switches stay on.
TEST_F(IncludeTest, BlocksWhoseTestIsOffStayAlone) {
    g_typedb.loaded.setup.group_enabled[0][0] = 0;  // A and its bands
    g_typedb.loaded.setup.group_enabled[0][2] = 0;  // C and C2
    g_typedb.loaded.setup.T_ON[0][0] = 0;
    g_typedb.loaded.setup.T_ON[1][0] = 1;  // only chain step 0 counts
    g_typedb.loaded.setup.N_ON[0][0] = 0;
    include_measure_in_limits(g_typedb.loaded, kChooseAll);
    for (const Block& b : kBlocks) {
        const bool off = b.answer == 1 || b.answer == 7 || b.answer == 8 || b.answer == 3 ||
                         b.answer == 9 || b.answer == 11 || b.answer == 12;
        EXPECT_EQ(widened(b.offset), !off) << b.answer;
    }
}

// System number 3 gives slot 2, and the offsets show the strides: 2000 per system for the four
// channel blocks of 500, 1000 for the pair of band blocks, and 500 for R-23.
TEST_F(IncludeTest, WorksOnTheActiveSystem) {
    g_settings.multi_system = 1;
    g_curves.system_number = 3;
    include_measure_in_limits(g_typedb.loaded, kChooseAll);
    EXPECT_TRUE(widened(2 * 2000 + 500));  // channel B of system 2
    EXPECT_TRUE(widened(6000 + 2 * 1000));
    EXPECT_TRUE(widened(LIMIT_R23 + 2 * 500));
    // System 0 has the same tests enabled and the same number of points, so only the choice of the
    // active system keeps it empty.
    EXPECT_FALSE(widened(500));
    EXPECT_FALSE(widened(LIMIT_R23));
}

TEST_F(IncludeTest, ResetAllEmptiesEveryEnvelopeButHi2) {
    for (const Block& b : kBlocks) include_group_in_limits(g_typedb.loaded, 0, b.answer);
    // The markers 7, 8, 9 and 11 differ from both empty values, so a reset that touched one of
    // these places would show.
    std::fill_n(g_typedb.loaded.curves.upper_limit_x + LIMIT_HI2, kPoints, std::int16_t{7});
    std::fill_n(g_typedb.loaded.curves.lower_limit_x + LIMIT_HI2, kPoints, std::int16_t{8});
    g_typedb.loaded.curves.lower_limit_x[LIMIT_NOISE] = 9;
    g_typedb.loaded.curves.upper_limit_x[kPoints] = 11;  // beyond POINT

    {
        BoxScript boxes;
        // The answer is queued ahead of the call because the question comes up inside it. No has
        // to leave the envelopes as they are.
        boxes.answer(BoxAnswer::No);
        reset_all_limits(g_typedb.loaded, nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want to Reset ALL upper & lower limits?");
        EXPECT_EQ(boxes.shown()[0].caption, "Reset Limits");
        EXPECT_TRUE(widened(0));
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    reset_all_limits(g_typedb.loaded, nullptr);
    for (const Block& b : kBlocks) {
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[b.offset], 0) << b.answer;
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[b.offset], b.upper_only ? 9 : CURVE_MAX)
            << b.answer;
    }
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_HI2], 7);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[LIMIT_HI2], 8);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[LIMIT_NOISE], 9);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[kPoints], 11);
}

// Each point becomes a - (ref - min) + mean(ref - min). For B the deviations are 0, 10, 30 and 60
// with a mean of 25, so 2300 becomes 2300 - 60 + 25 = 2265. Adding the mean back keeps the average
// of channel A at 2150.
TEST_F(LimitsTest, ReferenceChannelLevelsChannelA) {
    set_curve(g_typedb.loaded.curves.input_data, {2000, 2100, 2200, 2300});
    set_curve(g_typedb.loaded.curves.input_data + INPUT_BLOCK,
              {500, 510, 530, 560});  // B: minimum 500, mean deviation 25
    set_curve(g_typedb.loaded.curves.input_data + 3 * INPUT_BLOCK, {0, 0, 0, 100});
    g_typedb.loaded.setup.POINT[0] = 4;

    compensate_measured_curve(g_typedb.loaded, 0, 4, 0);  // C_REF_CH 0: nothing
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 4),
              (std::vector<int>{2000, 2100, 2200, 2300}));
    EXPECT_EQ(g_typedb.loaded.has_master_test[0][0], 0);

    g_typedb.loaded.setup.C_REF_CH[0] = 1;
    compensate_measured_curve(g_typedb.loaded, 0, 4, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 4),
              (std::vector<int>{2025, 2115, 2195, 2265}));
    // Both copies hold channel A as it was before levelling. The master copy is written here
    // because there is no master curve yet.
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.measure_ref_test, 4),
              (std::vector<int>{2000, 2100, 2200, 2300}));
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.master_ref_test, 4),
              (std::vector<int>{2000, 2100, 2200, 2300}));
    EXPECT_EQ(g_typedb.loaded.has_master_test[0][0], 1);

    // With a master curve the master test stays; channel D is the reference for 2.
    g_typedb.loaded.has_master_curve[0][0] = 1;
    g_typedb.loaded.setup.C_REF_CH[0] = 2;
    // Works on the curve that the previous call levelled: D deviates by 0, 0, 0 and 100 with a
    // mean of 25, so the last point becomes 2265 - 100 + 25 = 2190.
    compensate_measured_curve(g_typedb.loaded, 0, 4, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 4),
              (std::vector<int>{2050, 2140, 2220, 2190}));
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.master_ref_test, 4),
              (std::vector<int>{2000, 2100, 2200, 2300}));

    // Any other value levels channel A against itself: minimum plus mean.
    set_curve(g_typedb.loaded.curves.input_data, {1000, 1001, 1010, 1030});
    // The deviations 0, 1, 10 and 30 average 10.25, truncated to 10, so every point lands on 1000
    // + 10.
    g_typedb.loaded.setup.C_REF_CH[0] = 3;
    compensate_measured_curve(g_typedb.loaded, 0, 4, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 4),
              (std::vector<int>{1010, 1010, 1010, 1010}));
}

// The last argument selects input_data_2, which is levelled only while channel A has a smoothing
// setting; without one the first call changes nothing.
TEST_F(LimitsTest, ReferenceLevelingOfTheUnsmoothedCopyNeedsSmoothing) {
    set_curve(g_typedb.loaded.curves.input_data_2, {1000, 1001, 1010, 1030});
    g_typedb.loaded.setup.C_REF_CH[0] = 3;
    compensate_measured_curve(g_typedb.loaded, 0, 4, 1);
    EXPECT_EQ(g_typedb.loaded.curves.input_data_2[0], 1000);
    g_typedb.loaded.setup.smooth_d[0][0][0] = 2;
    compensate_measured_curve(g_typedb.loaded, 0, 4, 1);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data_2, 4),
              (std::vector<int>{1010, 1010, 1010, 1010}));
    // The reference copy is taken before levelling, so it keeps 1030 and not 1010.
    EXPECT_EQ(g_typedb.loaded.curves.measure_ref_test[3], 1030);
}

// The result is data - reference + 2560, clamped to 0..4095: 1000 - 1000 gives 2560, 4000 - 100 +
// 2560 = 6460 is cut to 4095, and 100 - 3000 + 2560 = -340 becomes 0. The copy again needs a
// smoothing setting, here that of system 1.
TEST_F(LimitsTest, CompensationRecentresOn2560) {
    set_curve(g_typedb.loaded.curves.input_data, {1000, 4000, 100});
    set_curve(g_typedb.loaded.curves.co_curve + 500, {1000, 100, 3000});  // system 1
    compensate_with_reference(g_typedb.loaded, 1, 3, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 3), (std::vector<int>{2560, 4095, 0}));

    set_curve(g_typedb.loaded.curves.input_data_2, {1000, 1000, 1000});
    compensate_with_reference(g_typedb.loaded, 1, 3, 1);
    EXPECT_EQ(g_typedb.loaded.curves.input_data_2[0], 1000);
    g_typedb.loaded.setup.smooth_d[0][1][0] = 1;
    compensate_with_reference(g_typedb.loaded, 1, 3, 1);
    EXPECT_EQ(g_typedb.loaded.curves.input_data_2[0], 2560);
}

// Channel A is compensated in every case. B follows only with the same MUX input as A and a
// suitable filter: types 0 and 8 as they are, types 1 and 7 only with filter_har 1. D stays at
// 1000 because it is not enabled.
TEST_F(LimitsTest, MasterCompensationFollowsChannelA) {
    struct Case {
        const char* name;
        int b_mux, b_type, b_har;
        bool applies;
    } const cases[] = {
        {"same input, no filter", 11, 0, 0, true}, {"same input, type 8", 11, 8, 0, true},
        {"same input, type 1", 11, 1, 0, false},   {"type 1, fundamental", 11, 1, 1, true},
        {"type 7, fundamental", 11, 7, 1, true},   {"other input", 12, 0, 0, false},
        {"unknown type", 11, 9, 1, false},
    };
    for (const Case& c : cases) {
        reset();
        g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][1] = 1;
        g_typedb.loaded.setup.channel_options.MUX[0][0] = 11;
        g_typedb.loaded.setup.channel_options.MUX[0][1] = static_cast<std::int16_t>(c.b_mux);
        g_typedb.loaded.setup.filter_type[0][1] = static_cast<std::int16_t>(c.b_type);
        g_typedb.loaded.setup.filter_har[0][1] = static_cast<std::int16_t>(c.b_har);
        // 2047 is the neutral value, so 2147 takes off 100: 1000 becomes 900, and 50 is clamped to
        // 0.
        std::fill_n(g_typedb.loaded.curves.master_co_curve, 2, std::int16_t{2147});
        set_curve(g_typedb.loaded.curves.input_data, {1000, 50});
        set_curve(g_typedb.loaded.curves.input_data + INPUT_BLOCK, {1000, 50});
        set_curve(g_typedb.loaded.curves.input_data + 3 * INPUT_BLOCK, {1000, 50});  // D disabled
        apply_master_comp_curve(g_typedb.loaded, 0, 2, 0);
        EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data, 2), (std::vector<int>{900, 0}))
            << c.name;
        EXPECT_EQ(g_typedb.loaded.curves.input_data[INPUT_BLOCK], c.applies ? 900 : 1000) << c.name;
        EXPECT_EQ(g_typedb.loaded.curves.input_data[3 * INPUT_BLOCK], 1000) << c.name;
    }
}

// On the copy each channel needs its own smoothing setting, so A stays at 1000 although it is
// enabled. A curve value 10 below 2047 adds 10 to D.
TEST_F(LimitsTest, MasterCompensationOfTheCopyPerSmoothedChannel) {
    g_typedb.loaded.setup.group_enabled[0][0] = g_typedb.loaded.setup.group_enabled[0][3] = 1;
    std::fill_n(g_typedb.loaded.curves.master_co_curve, 2, std::int16_t{2047 - 10});
    g_typedb.loaded.curves.input_data_2[0] = 1000;
    g_typedb.loaded.curves.input_data_2[3 * INPUT_BLOCK] = 1000;
    g_typedb.loaded.setup.smooth_d[0][0][3] = 1;
    apply_master_comp_curve(g_typedb.loaded, 0, 1, 1);
    EXPECT_EQ(g_typedb.loaded.curves.input_data_2[0], 1000);
    EXPECT_EQ(g_typedb.loaded.curves.input_data_2[3 * INPUT_BLOCK], 1010);
}

// The curve is input - master reference + 2047, clamped at 0: 2000 - 1000 + 2047 = 3047, and 100 -
// 3000 + 2047 is negative. A question comes up only if a master test exists and the present
// reference test has drifted too far from it.
TEST_F(LimitsTest, MakeMasterCompensation) {
    set_curve(g_typedb.loaded.curves.input_data, {2000, 100});
    set_curve(g_typedb.loaded.curves.master_ref_curve, {1000, 3000});
    {
        BoxScript boxes;  // no master test: no question
        make_master_comp_curve(g_typedb.loaded, nullptr, 2);
        EXPECT_TRUE(boxes.shown().empty());
    }
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.master_co_curve, 2), (std::vector<int>{3047, 0}));
    EXPECT_EQ(g_typedb.loaded.has_master_comp[0][0], 1);

    g_typedb.loaded.has_master_test[0][0] = 1;
    set_curve(g_typedb.loaded.curves.master_ref_test, {1000, 1000});
    set_curve(g_typedb.loaded.curves.measure_ref_test, {1255, 745});  // inside 5 dB
    // Cleared so that a 3047 found afterwards must come from the next call.
    std::fill_n(g_typedb.loaded.curves.master_co_curve, 2, std::int16_t{0});
    {
        BoxScript boxes;
        make_master_comp_curve(g_typedb.loaded, nullptr, 2);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(g_typedb.loaded.curves.master_co_curve[0], 3047);
    }
    // A difference of 255 passed without a question; 256 at a single point is enough to ask. After
    // No the cleared curve stays at 0.
    set_curve(g_typedb.loaded.curves.measure_ref_test, {1256, 1000});
    std::fill_n(g_typedb.loaded.curves.master_co_curve, 2, std::int16_t{0});
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        make_master_comp_curve(g_typedb.loaded, nullptr, 2);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "\n\nOutput compress range is > 5db from recorded Master data.\nDo You want to "
                  "continue:");
        EXPECT_EQ(boxes.shown()[0].caption, "Make new Master Compensation Curve");
        EXPECT_EQ(g_typedb.loaded.curves.master_co_curve[0], 0);
    }
    g_typedb.loaded.setup.lin_log[0][0] = 1;  // ratios on a linear channel
    // On a linear channel the ratio to the master test counts: 1.779 and 0.561 pass, while 0.560
    // below brings up the question, although the differences are far above 255.
    set_curve(g_typedb.loaded.curves.measure_ref_test, {1779, 561});
    {
        BoxScript boxes;
        make_master_comp_curve(g_typedb.loaded, nullptr, 2);
        EXPECT_TRUE(boxes.shown().empty());
    }
    set_curve(g_typedb.loaded.curves.measure_ref_test, {1000, 560});
    std::fill_n(g_typedb.loaded.curves.master_co_curve, 2, std::int16_t{0});
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    make_master_comp_curve(g_typedb.loaded, nullptr, 2);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(g_typedb.loaded.curves.master_co_curve[0], 3047);
}

// The first curve is the input minus its minimum: 1100, 1000, 1300, 1200 gives 100, 0, 300, 200.
// It goes to the block of step 2 at offset 1000, together with its maximum and the channel's
// lin_log setting.
TEST_F(LimitsTest, OutputCompressionSingleThenAccumulating) {
    g_typedb.loaded.setup.lin_log[0][0] = 1;
    set_curve(g_typedb.loaded.curves.input_data, {1100, 1000, 1300, 1200});
    make_output_compress_curve(g_typedb.loaded, 2, 4);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.co_out_curve + 1000, 4),
              (std::vector<int>{100, 0, 300, 200}));
    EXPECT_EQ(g_typedb.loaded.out_comp_max[2], 300);
    EXPECT_EQ(g_typedb.loaded.out_comp_lin_log[2], 1);

    // The residual d - m - mean(d - m) = {-25, 75, -25, -25} is added; a
    // curve that stays above 0 is not lowered.
    g_typedb.loaded.has_out_comp_curve[0][2] = 1;
    set_curve(g_typedb.loaded.curves.input_data, {1000, 1100, 1000, 1000});
    make_output_compress_curve(g_typedb.loaded, 2, 4);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.co_out_curve + 1000, 4),
              (std::vector<int>{75, 75, 275, 175}));

    // {-50, -150, 150, 50} dips below 0: the curve is lifted to a minimum of 0.
    set_curve(g_typedb.loaded.curves.input_data, {1100, 1000, 1300, 1200});
    // The sums are 25, -75, 425 and 225, so 75 is added to every point and the maximum is taken
    // after that lift.
    make_output_compress_curve(g_typedb.loaded, 2, 4);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.co_out_curve + 1000, 4),
              (std::vector<int>{100, 0, 500, 300}));
    EXPECT_EQ(g_typedb.loaded.out_comp_max[2], 500);
}

}  // namespace
