// New limits from statistics: Replace and Include over the marked part, the
// rows' conditions, the commands the selected curve offers, the curve the
// window opens on, and limits made from a collected spread.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "graph/graph_state.h"
#include "typedb/typedb_state.h"
#include "utility/new_limits.h"
#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

// Checks how statistics curves become limit curves, with results read straight from the limit
// buffers. The cases share the global type, utility, graph and settings state, so fill() first
// lays down known limits, recognisable statistics and switched-off options. A case then marks a
// part, sets its switches and calls the command. Other tests put questions to the command,
// opening-curve and cursor functions without looking at the limits. The last test collects real
// records and follows them through the statistics passes into the limits.
constexpr int kPoints = 40;
constexpr int kUpper = 4000, kLower = 50;  // the limits before a command

// Where a row's limit curve lies in the limit buffers (system 0).
enum Limit : int {
    // Each value is an offset into both the upper and the lower limit buffer, so one constant
    // finds a row's curve in either of them.
    kChA = 0,
    kChB = 500,
    kChC = 1000,
    kBand2 = 6000,
    kBand3 = 6500,
    kC2 = 9000,
    kPhase = 10500,
    kThd = 12000,
    kBl = 15000,
    kR23 = 18000
};

class NewLimitsTest : public UtilityTest {
  protected:
    // The base fixture is set up first, because fill() then overwrites parts of the global state.
    void SetUp() override {
        UtilityTest::SetUp();
        fill();
    }
    // Limits, statistics, options and display switches as each case starts.
    void fill() {
        // Unmarked cases must stop at this count. The curves have room for more points, so a write
        // past point 39 shows up as an extra changed point.
        g_typedb.loaded.setup.POINT[0] = kPoints;
        g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] =
            g_typedb.loaded.setup.B_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 0;
        // The whole buffer is filled, not just the curves under test, so that changed_anywhere()
        // can notice a write at a wrong offset.
        for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i) {
            g_typedb.loaded.curves.upper_limit_x[i] = kUpper;
            g_typedb.loaded.curves.lower_limit_x[i] = kLower;
        }
        // Block b (min, max, mean, +n, -n), slot s, point i: recognisable.
        for (int b = 0; b < 5; ++b)
            for (int s = 0; s < GROUP_COUNT; ++s)
                for (int i = 0; i < MAX_POINTS; ++i)
                    g_utility.stat_curves[static_cast<std::size_t>(b * 5500 + s * 500 + i)] =
                        static_cast<std::int16_t>(stat(b, s, i));
        // Options and panel restrictions are global, so they are put back here. c2_available and
        // the tests' channel numbers are not, and a case that depends on those sets them itself.
        set_options("OFF");
        g_graph.phase_own_panel = g_graph.thd_own_panel = g_graph.bl_own_panel =
            g_graph.r23_own_panel = 0;
        g_graph.display_select = DisplaySelect{};
        for (int g = 0; g < GROUP_COUNT; ++g) mark(g, -1, -1);
    }
    void TearDown() override { UtilityTest::TearDown(); }
    // Max (block 1), slot 1, point 10 gives 5000 + 200 + 11 = 5211. Slots lie 200 apart, so values
    // stay distinct between slots for the first 200 points, well beyond the 40 used. Within those
    // 40 points no value equals kUpper or kLower, which lets changed() see each written point.
    static int stat(int block, int slot, int i) { return 5000 * block + 200 * slot + i + 1; }
    static void set_options(const char* value) {
        // Three bytes are copied without a terminator, so a value has to be padded to three
        // characters, as in "ON ".
        for (int key = 22; key <= 28; ++key) std::memcpy(g_settings.global_settings[key], value, 3);
    }
    // A side given as -1 is unmarked. Both ends belong to the part.
    static void mark(int group, int start, int end) {
        g_utility.limit_part_start[group] = static_cast<std::int16_t>(start);
        g_utility.limit_part_end[group] = static_cast<std::int16_t>(end);
    }
    // The points of a limit curve that differ from `unchanged`.
    static std::vector<int> changed(const std::int16_t* limit, int at, int unchanged) {
        // This compares values and does not record writes: a point rewritten with its old value is
        // not reported.
        std::vector<int> out;
        for (int i = 0; i < MAX_POINTS; ++i)
            if (limit[at + i] != unchanged) out.push_back(i);
        return out;
    }
    // Points of the whole buffer that differ from `unchanged`.
    static std::size_t changed_anywhere(const std::int16_t* limit, int unchanged) {
        return static_cast<std::size_t>(std::count_if(limit, limit + LIMIT_BUFFER_POINTS,
                                                      [&](int v) { return v != unchanged; }));
    }
    // Both ends are included, so range(10, 20) has eleven entries. The last must not lie below the
    // first, since the size is computed from their difference.
    static std::vector<int> range(int first, int last) {
        std::vector<int> out(static_cast<std::size_t>(last - first + 1));
        std::iota(out.begin(), out.end(), first);
        return out;
    }
};

// Each column writes its limit curve(s) with its statistics block over the
// part; the other limit curve and every point outside the part stay.
TEST_F(NewLimitsTest, ReplaceWritesTheColumnsLimitsOverThePart) {
    // The order has to match the blocks laid down in fill(), because the enumerator is passed to
    // stat() as the block number.
    enum Block { kMin, kMax, kMean, kPlus, kMinus };
    // The limit field is the offset expected to change, while block and slot say where its values
    // come from. The upper and lower flags tell which buffers are written; the mean rows set both.
    struct Case {
        const char* what;
        int code, group, start, end;
        int limit, block, slot;
        bool upper, lower;
        std::vector<int> points;
    } cases[] = {
        {"min, no part: all POINT points", 9, 0, -1, -1, kChA, kMin, 0, false, true,
         range(0, kPoints - 1)},
        {"max, part 10..20: eleven points", 11, 1, 10, 20, kChB, kMax, 1, true, false,
         range(10, 20)},
        {"mean: both limits the same", 10, 2, 5, 6, kChC, kMean, 2, true, true, range(5, 6)},
        {"+n sd", 14, 0, -1, 8, kChA, kPlus, 0, true, false, range(0, kPoints - 1)},
        {"-n sd, start after end: whole curve", 15, 0, 30, 12, kChA, kMinus, 0, false, true,
         range(0, kPoints - 1)},
        {"start equals end: whole curve", 11, 0, 7, 7, kChA, kMax, 0, true, false,
         range(0, kPoints - 1)},
        {"end past POINT stops at the last point", 9, 0, 35, 300, kChA, kMin, 0, false, true,
         range(35, kPoints - 1)},
        {"second band max", 26, 0, 2, 3, kBand2, kMax, 0, true, false, range(2, 3)},
        {"third band -n sd", 33, 0, -1, -1, kBand3, kMinus, 0, false, true, range(0, kPoints - 1)},
        {"C2 mean", 39, 2, 0, 1, kC2, kMean, GROUP_C2, true, true, range(0, 1)},
    };
    // This is needed by the C2 row. It can be set once before the loop because fill() leaves it
    // alone.
    g_typedb.loaded.c2_available[0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case has written limits, and without a refill its points would be counted
        // as changes of this one.
        fill();
        mark(c.group, c.start, c.end);
        replace_limits_with_curve(g_typedb.loaded, c.code, c.group, c.code);
        EXPECT_EQ(changed(g_typedb.loaded.curves.upper_limit_x, c.limit, kUpper),
                  c.upper ? c.points : std::vector<int>{});
        EXPECT_EQ(changed(g_typedb.loaded.curves.lower_limit_x, c.limit, kLower),
                  c.lower ? c.points : std::vector<int>{});
        // One value is enough to identify the source curve, as the set of points is compared
        // above. For max over 10..20 in group 1, the upper limit at 510 must hold stat(1, 1, 10) =
        // 5211.
        const int i = c.points.front();
        if (c.upper) {
            EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[c.limit + i], stat(c.block, c.slot, i));
        }
        if (c.lower) {
            EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[c.limit + i], stat(c.block, c.slot, i));
        }
        // No other limit curve moved.
        EXPECT_EQ(changed_anywhere(g_typedb.loaded.curves.upper_limit_x, kUpper),
                  c.upper ? c.points.size() : 0);
        EXPECT_EQ(changed_anywhere(g_typedb.loaded.curves.lower_limit_x, kLower),
                  c.lower ? c.points.size() : 0);
    }
}

// Band, C2 and test rows change their limits only under their condition,
// even where the command is offered.
TEST_F(NewLimitsTest, RowsChangeOnlyUnderTheirCondition) {
    // Here limit is the curve that would move if the row's condition held, and changes says
    // whether it does.
    struct Case {
        const char* what;
        int code, group;
        int limit;
        bool changes;
    } cases[] = {
        {"band with group 0", 24, 0, kBand2, true},
        {"band with group 1", 24, 1, kBand2, false},
        {"third band with group 3", 31, 3, kBand3, false},
        {"C2 with group 2", 38, 2, kC2, true},
        {"C2 with group 1", 38, 1, kC2, false},
        {"phase on its display channel", 46, 1, kPhase, true},
        {"phase in its own group", 46, GROUP_PHASE, kPhase, true},
        {"phase on another channel", 46, 0, kPhase, false},
        {"THD in its own group", 54, GROUP_THD, kThd, true},
        {"THD on another channel", 54, 3, kThd, false},
        {"Bl on its display channel", 66, 2, kBl, true},
        {"R-23 in its own group", 80, GROUP_R23, kR23, true},
        {"R-23 on another channel", 80, 0, kR23, false},
        {"a channel curve over a test's panel", 9, GROUP_BL, kBl, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill();
        g_typedb.loaded.c2_available[0] = 1;
        // These switches have to follow fill(), which turns the four tests off.
        g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] =
            g_typedb.loaded.setup.B_ON[0][0] = g_typedb.loaded.setup.R23_ON[0][0] = 1;
        // The channel numbers give the table its meaning: phase, THD and R-23 are displayed on
        // channel 1 and Bl on channel 2. Code 46 therefore acts in group 1 but not in group 0, and
        // code 66 acts in group 2.
        g_typedb.loaded.setup.P_CH[0][0] = 1;
        g_typedb.loaded.setup.T_CH[0][0] = 1;
        g_typedb.loaded.setup.B_CH[0][0] = 2;
        g_typedb.loaded.setup.R23_CH[0][0] = 1;
        replace_limits_with_curve(g_typedb.loaded, c.code, c.group, c.code);
        // Either buffer counts, because the codes in the table do not all write the same side.
        const bool moved =
            !changed(g_typedb.loaded.curves.upper_limit_x, c.limit, kUpper).empty() ||
            !changed(g_typedb.loaded.curves.lower_limit_x, c.limit, kLower).empty();
        EXPECT_EQ(moved, c.changes);
        // A refused command must not write somewhere else instead, so both buffers are searched
        // from end to end.
        if (!c.changes) {
            EXPECT_EQ(changed_anywhere(g_typedb.loaded.curves.upper_limit_x, kUpper), 0u);
            EXPECT_EQ(changed_anywhere(g_typedb.loaded.curves.lower_limit_x, kLower), 0u);
        }
    }
    fill();
    // With the test switched off, even its own group is not enough: the same code and group
    // changed the phase limits in the table above.
    g_typedb.loaded.setup.P_ON[0][0] = 0;
    replace_limits_with_curve(g_typedb.loaded, 46, GROUP_PHASE, 46);
    EXPECT_TRUE(changed(g_typedb.loaded.curves.lower_limit_x, kPhase, kLower).empty());
}

// Include widens only: a point already outside the curve stays.
TEST_F(NewLimitsTest, IncludeWidensTheLimitToTheCurve) {
    // Odd points start with limits already outside the curves (2500 and 500), even points with
    // limits inside them (1900 and 1100). At point 12 the upper limit must rise from 1900 to 2012
    // and the lower fall from 1100 to 1012, while point 13 keeps 2500 and 500.
    for (int i = 0; i < kPoints; ++i) {
        g_utility.stat_curves[STAT_PLUS + i] = static_cast<std::int16_t>(2000 + i);
        g_utility.stat_curves[STAT_MINUS + i] = static_cast<std::int16_t>(1000 + i);
        g_typedb.loaded.curves.upper_limit_x[i] = static_cast<std::int16_t>(i % 2 ? 2500 : 1900);
        g_typedb.loaded.curves.lower_limit_x[i] = static_cast<std::int16_t>(i % 2 ? 500 : 1100);
    }
    mark(0, 10, 20);
    // Code 14 takes the plus curve into the upper limit and code 15 the minus curve into the
    // lower, so two calls are needed to widen both sides.
    include_curve_in_limits(g_typedb.loaded, 14, 0);
    include_curve_in_limits(g_typedb.loaded, 15, 0);
    for (int i = 0; i < kPoints; ++i) {
        // Both marked ends are widened too. Even points outside 10..20 keep 1900 and 1100 although
        // the curve lies beyond them.
        const bool in = i >= 10 && i <= 20;
        SCOPED_TRACE(i);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[i], i % 2 ? 2500 : (in ? 2000 + i : 1900));
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[i], i % 2 ? 500 : (in ? 1000 + i : 1100));
    }
    // Any other curve changes nothing.
    const std::vector<std::int16_t> before(g_typedb.loaded.curves.upper_limit_x,
                                           g_typedb.loaded.curves.upper_limit_x + 1000);
    for (int code : {9, 10, 11, 1, 3}) include_curve_in_limits(g_typedb.loaded, code, 0);
    EXPECT_EQ(std::vector<std::int16_t>(g_typedb.loaded.curves.upper_limit_x,
                                        g_typedb.loaded.curves.upper_limit_x + 1000),
              before);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[1], 500);
}

// Only the two questions are asked here and no limit is written. In the table Include is never
// offered without Replace, and the answer depends on the group as well as the code: 27 offers both
// in group 0 but only Replace in group 1.
TEST_F(NewLimitsTest, TheSelectedCurveOffersReplaceAndInclude) {
    g_typedb.loaded.c2_available[0] = 1;
    // Phase, THD and Bl are on and R-23 is off, which is why code 79 offers nothing even in group
    // 10.
    g_typedb.loaded.setup.P_ON[0][0] = g_typedb.loaded.setup.T_ON[0][0] =
        g_typedb.loaded.setup.B_ON[0][0] = 1;
    g_typedb.loaded.setup.R23_ON[0][0] = 0;
    g_graph.thd_own_panel = 1;  // processing restricted to another group
    struct Case {
        int code, group;
        bool replace, include;
    } cases[] = {
        {9, 5, true, false},    {10, 0, true, false},  {11, 3, true, false},  {14, 1, true, true},
        {15, 1, true, true},    {1, 0, false, false},  {3, 0, false, false},  {25, 0, true, false},
        {25, 1, false, false},  {30, 2, false, false}, {26, 2, true, false},  {27, 0, true, true},
        {27, 1, true, false},   {28, 1, true, true},   {32, 3, true, false},  {33, 3, true, true},
        {38, 2, true, false},   {41, 2, true, true},   {42, 1, false, false}, {46, 0, true, false},
        {49, 0, true, true},    {57, 6, false, false}, {54, 6, false, false}, {67, 8, true, true},
        {79, 10, false, false}, {12, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " in group " + std::to_string(c.group));
        EXPECT_EQ(replace_enabled(g_typedb.loaded, c.code, c.group), c.replace);
        EXPECT_EQ(include_enabled(g_typedb.loaded, c.code, c.group), c.include);
    }
    // The same codes and group were offered in the table, so the C2 flag alone makes the
    // difference.
    g_typedb.loaded.c2_available[0] = 0;
    EXPECT_FALSE(replace_enabled(g_typedb.loaded, 38, 2));
    EXPECT_FALSE(include_enabled(g_typedb.loaded, 41, 2));
}

// The return value is the curve to select next. With both limits displayed, min leads to the lower
// limit (2) and max to the upper (1). If the preferred limit is not displayed the other is taken,
// and with neither displayed the selection stays, unless a test is processed alone.
TEST_F(NewLimitsTest, ReplaceSelectsTheLimitItWrote) {
    struct Case {
        const char* what;
        int code;
        const char* upper;  // p22
        const char* lower;  // p23
        int own_test;       // 0 none, else the test whose panel is processed alone
        int selected;
    } cases[] = {
        {"min with Lower on", 9, "ON ", "ON ", 0, 2},
        {"band min with Lower on", 24, "OFF", "ON ", 0, 2},
        {"C2 min with Lower on", 38, "OFF", "ON ", 0, 2},
        {"min with Lower off", 29, "ON ", "OFF", 0, 1},
        {"max with Upper on", 11, "ON ", "ON ", 0, 1},
        {"both off: stays", 14, "OFF", "OFF", 0, 14},
        {"phase alone, lower", 46, "OFF", "ON ", 1, 43},
        {"phase alone, Lower on", 9, "OFF", "ON ", 1, 44},
        {"R-23 alone", 78, "ON ", "OFF", 4, 73},
        {"Bl alone, nothing on", 65, "OFF", "OFF", 3, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keys 22 and 23 switch the display of the upper and lower limits. Both are set for each
        // case because fill() runs only once here.
        std::memcpy(g_settings.global_settings[22], c.upper, 3);
        std::memcpy(g_settings.global_settings[23], c.lower, 3);
        g_typedb.loaded.setup.P_ON[0][0] = c.own_test == 1 ? 1 : 0;
        g_typedb.loaded.setup.B_ON[0][0] = c.own_test == 3 ? 1 : 0;
        g_typedb.loaded.setup.R23_ON[0][0] = c.own_test == 4 ? 1 : 0;
        // A value of 2 together with the test's switch makes it the one processed alone, while the
        // others get 1. At most one test is on in a case.
        g_graph.phase_own_panel = c.own_test == 1 ? 2 : 1;
        g_graph.bl_own_panel = c.own_test == 3 ? 2 : 1;
        g_graph.r23_own_panel = c.own_test == 4 ? 2 : 1;
        EXPECT_EQ(replace_limits_with_curve(g_typedb.loaded, c.code, 0, c.code), c.selected);
    }
}

// The last argument is the current selection, which comes back when no suitable curve is on. The
// value 77 is not the expected curve of any row that switches an option on for a channel or test
// group, so a fallback is easy to tell from a real choice.
TEST_F(NewLimitsTest, TheWindowOpensOnTheFirstDisplayCurveThatIsOn) {
    struct Case {
        const char* what;
        int option;  // 22..28, 0 none
        int group;
        int c_mode;
        int selected;
    } cases[] = {
        {"nothing on: as left", 0, 0, 0, 77},
        {"Upper, channel A", 22, 0, 0, 1},
        {"Max, channel B", 24, 1, 0, 11},
        {"-STD, channel D", 28, 3, 0, 15},
        {"Upper, channel C with C2 alone: C2", 22, 2, 2, 35},
        {"Lower, channel C with C2 alone: channel", 23, 2, 2, 2},
        {"Ave, C2 group", 26, GROUP_C2, 0, 39},
        {"+STD, phase group", 27, GROUP_PHASE, 0, 49},
        {"Min, THD group", 25, GROUP_THD, 0, 54},
        {"Max, Bl group", 24, GROUP_BL, 0, 66},
        {"Lower, R-23 group", 23, GROUP_R23, 0, 74},
        {"Upper, noise group: as left", 22, GROUP_NOISE, 0, 77},
    };
    g_typedb.loaded.c2_available[0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly one option may be on per case, otherwise an earlier option could decide the
        // result.
        set_options("OFF");
        if (c.option) std::memcpy(g_settings.global_settings[c.option], "ON ", 3);
        g_utility.util_c_mode = static_cast<std::int16_t>(c.c_mode);
        EXPECT_EQ(first_new_limits_curve(g_typedb.loaded, c.group, 77), c.selected);
    }
    // A hidden channel falls through to the tests shown on it; the channel
    // the job processes (2) counts as shown.
    set_options("OFF");
    std::memcpy(g_settings.global_settings[25], "ON ", 3);
    // From here each check builds on the state before it. With channel B hidden, Min finds THD
    // displayed on channel 1 and gives 54. Restricting THD to its own panel leaves nothing, so 77
    // comes back, and a display value of 2 brings channel B's own min, 9.
    g_graph.display_select.ch_b = 1;
    g_typedb.loaded.setup.T_ON[0][0] = 1;
    g_typedb.loaded.setup.T_CH[0][0] = 1;
    EXPECT_EQ(first_new_limits_curve(g_typedb.loaded, 1, 77), 54);
    g_graph.thd_own_panel = 1;
    EXPECT_EQ(first_new_limits_curve(g_typedb.loaded, 1, 77), 77);
    g_graph.display_select.ch_b = 2;
    EXPECT_EQ(first_new_limits_curve(g_typedb.loaded, 1, 77), 9);
}

// Start can be set only before the marked end, and End only after the marked start. With the end
// at 20, Start is refused at 20 and allowed at 19. Reset is offered even without marks, but a
// reversed pair such as 20..10 offers nothing at all.
TEST_F(NewLimitsTest, MarkCommandsFollowTheCursor) {
    struct Case {
        int start, end, cursor;
        bool s, e, r;
    } cases[] = {
        {-1, -1, 5, true, true, true},   {10, -1, 10, true, false, true},
        {10, -1, 11, true, true, true},  {-1, 20, 20, false, true, true},
        {-1, 20, 19, true, true, true},  {10, 20, 15, true, true, true},
        {10, 20, 25, false, true, true}, {20, 10, 15, false, false, false},
    };
    for (const Case& c : cases) {
        mark(0, c.start, c.end);
        const MarkCommands m = mark_commands(0, c.cursor);
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " at " +
                     std::to_string(c.cursor));
        EXPECT_EQ(m.start, c.s);
        EXPECT_EQ(m.end, c.e);
        EXPECT_EQ(m.reset, c.r);
    }
}

// Limits from a collected spread: each point's mean plus and minus three
// sample standard deviations, computed here from the generated values.
TEST_F(NewLimitsTest, NewLimitsFromAKnownSpread) {
    // Keys 27 and 28 switch on the plus and minus deviation curves, and the first character of key
    // 29 is the number of deviations.
    std::memcpy(g_settings.global_settings[27], "ON ", 3);
    std::memcpy(g_settings.global_settings[28], "ON ", 3);
    g_settings.global_settings[29][0] = '3';
    const std::vector<int> base = {1000, 1040, 990, 1100, 1015, 960};
    FileBuilder f;
    for (std::size_t r = 0; r < base.size(); ++r) {
        Record rec;
        rec.points = kPoints;
        Curve c = channel(1, kPoints, 0);
        // The j % 5 term makes the spread differ from point to point, so a deviation computed for
        // one point and reused for others would be caught. Record 1 at point 7 holds 1040 + 70 + 2
        // = 1112.
        for (int j = 0; j < kPoints; ++j)
            c.values[j] = base[r] + 10 * j + static_cast<int>(r) * (j % 5);
        rec.curves = {c};
        f.add(rec);
    }
    write(kStat, f.str());
    ASSERT_TRUE(open_stat_selection(kStat, 0, 'A', ""));
    // The passes build on one another: collecting, then means, then sums, then the limit curves.
    // The Replace calls come last because they copy what the final pass left.
    ASSERT_TRUE(run_stat_batch(g_typedb.loaded));
    compute_stat_mean_curves(g_typedb.loaded);
    sum_stat_curves(g_typedb.loaded);
    compute_stat_limit_curves(g_typedb.loaded);
    mark(0, -1, -1);
    replace_limits_with_curve(g_typedb.loaded, 14, 0, 14);
    replace_limits_with_curve(g_typedb.loaded, 15, 0, 15);
    close_stat_selection(g_typedb.loaded);

    const double n = static_cast<double>(base.size());
    for (int j = 0; j < kPoints; ++j) {
        std::vector<int> v;
        for (std::size_t r = 0; r < base.size(); ++r)
            v.push_back(base[r] + 10 * j + static_cast<int>(r) * (j % 5));
        // The integer division is deliberate in the expected value. At point 0 the sum 6105 over 6
        // records gives 1017, not 1017.5, and the deviations are taken from that truncated mean.
        const int mean = std::accumulate(v.begin(), v.end(), 0) / static_cast<int>(v.size());
        double squares = 0;
        for (int x : v) squares += (x - mean) * (x - mean);
        const double sigma = std::sqrt(squares / (n - 1));
        SCOPED_TRACE(j);
        // The conversion truncates instead of rounding. At point 0 the squares add up to 11689, so
        // sigma is about 48.35 and the limits 1162.05 and 871.95 become 1162 and 871.
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[j], static_cast<int>(mean + 3 * sigma));
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[j], static_cast<int>(mean - 3 * sigma));
    }
}

}  // namespace
}  // namespace utility_test
