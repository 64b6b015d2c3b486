/*
 * Exercises the curve editing operations on short curves: code lookup, whole-curve shifts, moves
 * of marked parts and single points, lines, copies and differences. Many tests work on channel B's
 * upper limit and read one point past the end to see that nothing beyond POINT was written.
 * Several operations first put the old curve into gfx_old_x, which starts at -7 so that a missing
 * or unwanted copy shows. Argument order differs: the shifts and point edits take code then
 * channel, while the single-point, centring and line operations take channel then code.
 */
#include <gtest/gtest.h>

#include "curves/curve_codes.h"
#include "curves/edit.h"
#include "fixture.h"

namespace {

class EditTest : public CurvesTest {
  protected:
    static constexpr int N = 5;
    void SetUp() override {
        CurvesTest::SetUp();
        g_typedb.loaded.setup.POINT[0] = N;
        set_curve(g_typedb.loaded.curves.upper_limit_x + 500,
                  {100, 200, 300, 400, 500});  // channel B upper
        std::fill_n(g_typedb.loaded.curves.gfx_old_x, MAX_POINTS, std::int16_t{-7});
    }
    static std::int16_t* b_upper() { return g_typedb.loaded.curves.upper_limit_x + 500; }
    static std::vector<int> b_curve() { return get_curve(b_upper(), N + 1); }
};

// Pins down the storage layout. Limits have 500 points per curve: four channels make 2000 per
// system, the two bands start at 6000 and take 1000 per system, and the other families follow from
// 9000, 1500 apart. Measured groups lie 501 apart, so group 10 is at 5010. A channel above 3, a
// group above 10 or a code without a curve gives null.
TEST_F(EditTest, CurveCodesNameTheFirstSystemsCurves) {
    struct Case {
        int code, ch;
        std::int16_t* expected;
    } const cases[] = {
        {1, 3, g_typedb.loaded.curves.upper_limit_x + 1500},
        {2, 0, g_typedb.loaded.curves.lower_limit_x},
        {3, 10, g_typedb.loaded.curves.input_data + 5010},
        {6, 2, g_typedb.loaded.curves.input_data + 1002},
        {5, 0, g_typedb.loaded.curves.co_curve},
        {12, 0, g_typedb.loaded.curves.master_ref_curve},
        {19, 0, g_typedb.loaded.curves.best_fit_ref_curve},
        {34, 0, g_typedb.loaded.curves.master_ref_test},
        {20, 0, g_typedb.loaded.curves.upper_limit_x + 6000},
        {23, 0, g_typedb.loaded.curves.lower_limit_x + 6500},
        {35, 2, g_typedb.loaded.curves.upper_limit_x + 9000},
        {37, 2, g_typedb.loaded.curves.input_data + 2004},
        {44, 0, g_typedb.loaded.curves.lower_limit_x + 10500},
        {45, 0, g_typedb.loaded.curves.input_data + 2505},
        {52, 0, g_typedb.loaded.curves.lower_limit_x + 12000},
        {53, 0, g_typedb.loaded.curves.input_data + 3006},
        {60, 0, g_typedb.loaded.curves.upper_limit_x + 13500},
        {59, 0, g_typedb.loaded.curves.input_data + 3507},
        {61, 0, g_typedb.loaded.curves.upper_limit_x + 15000},
        {63, 0, g_typedb.loaded.curves.input_data + 4008},
        {71, 0, g_typedb.loaded.curves.lower_limit_x + 16500},
        {74, 0, g_typedb.loaded.curves.lower_limit_x + 18000},
        {75, 0, g_typedb.loaded.curves.input_data + 5010},
        {1, 4, nullptr},
        {6, 4, nullptr},
        {3, 11, nullptr},
        {4, 0, nullptr},
        {72, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(curve_of_code(g_typedb.loaded.curves, c.code, c.ch, 0), c.expected)
            << c.code << "/" << c.ch;
    // The last argument is the system: 2 x 2000 + 500 = 4500 for channel B of the third, while
    // band code 21 of the second is at 6000 + 1000.
    EXPECT_EQ(curve_of_code(g_typedb.loaded.curves, 1, 1, 2),
              g_typedb.loaded.curves.upper_limit_x + 4500);
    EXPECT_EQ(curve_of_code(g_typedb.loaded.curves, 21, 0, 1),
              g_typedb.loaded.curves.lower_limit_x + 7000);
    EXPECT_EQ(curve_of_code(g_typedb.loaded.curves, 5, 0, 2),
              g_typedb.loaded.curves.co_curve + 1000);
    EXPECT_EQ(curve_of_code(g_typedb.loaded.curves, 73, 0, 1),
              g_typedb.loaded.curves.upper_limit_x + 18500);
}

TEST_F(EditTest, WholeCurveShiftsClampAndKeepToTheirCodes) {
    set_curve(b_upper(), {4050, 30, 2000, 4095, 0});
    shift_curve_up(g_typedb.loaded, 1, 1, 100);
    // A clamped point loses its old distance: 4050 + 100 is held at 4095, and moving down by 100
    // then gives 3995.
    EXPECT_EQ(b_curve(), (std::vector<int>{4095, 130, 2100, 4095, 100, 0}));
    EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[0], 4050);  // the copy as it was displayed
    shift_curve_down(g_typedb.loaded, 1, 1, 100);
    EXPECT_EQ(b_curve(), (std::vector<int>{3995, 30, 2000, 3995, 0, 0}));
    shift_curve_down(g_typedb.loaded, 1, 1, -5);  // a negative count moves the other way
    EXPECT_EQ(b_upper()[1], 35);
    shift_curve_down(g_typedb.loaded, 1, 1, 4096);
    EXPECT_EQ(b_curve(), std::vector<int>(N + 1, 0));
    shift_curve_up(g_typedb.loaded, 2, 1, 4096);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.lower_limit_x + 500, N), std::vector<int>(N, 4095));

    // These codes must not fall through to the limit that channel 1 would select, so the upper
    // curve keeps its ones.
    for (int code : {4, 6, 7, 71, 76}) {
        set_curve(b_upper(), {1, 1, 1, 1, 1});
        shift_curve_up(g_typedb.loaded, code, 1, 10);
        EXPECT_EQ(b_upper()[0], 1) << code;
    }
    // Measured and reference curves move without a scaled copy.
    std::fill_n(g_typedb.loaded.curves.gfx_old_x, MAX_POINTS, std::int16_t{-7});
    const int unscaled[][2] = {{3, 9}, {5, 0}, {12, 0}, {19, 0}, {34, 0}};
    for (auto [code, ch] : unscaled) {
        shift_curve_up(g_typedb.loaded, code, ch, 10);
        EXPECT_EQ(curve_of_code(g_typedb.loaded.curves, code, ch, 0)[N - 1], 10) << code;
        EXPECT_EQ(curve_of_code(g_typedb.loaded.curves, code, ch, 0)[N], 0) << code;
    }
    EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[0], -7);
}

// Marks may come in either order and are cut to the curve: 2 and -1 move points 0 to 2, and 4 and
// 9 move point 4 alone. Two equal marks move nothing.
TEST_F(EditTest, MarkedPartsIncludeBothMarks) {
    struct Case {
        int m1, m2;
        std::vector<int> after;
    } const cases[] = {
        {3, 3, {100, 200, 300, 400, 500, 0}}, {3, 1, {100, 190, 290, 390, 500, 0}},
        {1, 3, {100, 190, 290, 390, 500, 0}}, {2, -1, {90, 190, 290, 400, 500, 0}},
        {0, 4, {90, 190, 290, 390, 490, 0}},  {4, 9, {100, 200, 300, 400, 490, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        move_marked_part_down(g_typedb.loaded, 1, 1, 10, c.m1, c.m2);
        EXPECT_EQ(b_curve(), c.after) << c.m1 << ".." << c.m2;
    }
    SetUp();
    move_marked_part_up(g_typedb.loaded, 1, 1, 4000, 0, 1);
    EXPECT_EQ(b_curve(), (std::vector<int>{4095, 4095, 300, 400, 500, 0}));
}

// The last argument is the number of steps to move the point, not a count of points: 100 + 8 = 108
// and 500 - 80 = 420.
TEST_F(EditTest, PointEditsAtBothEnds) {
    edit_points_up(g_typedb.loaded, 1, 1, 0, 8);
    edit_points_down(g_typedb.loaded, 1, 1, N - 1, 80);
    EXPECT_EQ(b_curve(), (std::vector<int>{108, 200, 300, 400, 420, 0}));
    edit_points_up(g_typedb.loaded, 1, 1, 2, 4000);
    EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[2], 300);  // the curve as it was displayed
    edit_points_down(g_typedb.loaded, 1, 1, 1, 4000);
    EXPECT_EQ(b_curve(), (std::vector<int>{108, 0, 4095, 400, 420, 0}));
    // Data codes and points off the curve change nothing.
    edit_points_up(g_typedb.loaded, 3, 1, 0, 8);
    edit_points_up(g_typedb.loaded, 1, 1, N, 8);
    edit_points_up(g_typedb.loaded, 1, 1, -1, 8);
    EXPECT_EQ(b_curve(), (std::vector<int>{108, 0, 4095, 400, 420, 0}));
    EXPECT_EQ(g_typedb.loaded.curves.input_data[INPUT_BLOCK], 0);
}

// The value at the point is copied over the next count points and the cursor lands on the last
// one: from point 1 with count 2, points 2 and 3 become 200 and the cursor is 3. If the count runs
// off the curve, nothing is copied and the cursor wraps to the opposite end. moved_point takes the
// starting point in either case.
TEST_F(EditTest, CopyingAPointSideways) {
    struct Case {
        bool right;
        int point, count, cursor;
        std::vector<int> after;
    } const cases[] = {
        {true, 0, 1, 1, {100, 100, 300, 400, 500, 0}},
        {true, 1, 2, 3, {100, 200, 200, 200, 500, 0}},
        {true, N - 2, 1, N - 1, {100, 200, 300, 400, 400, 0}},
        {true, N - 1, 1, 0, {100, 200, 300, 400, 500, 0}},
        {true, N - 3, 10, 0, {100, 200, 300, 400, 500, 0}},
        {false, N - 1, 1, N - 2, {100, 200, 300, 500, 500, 0}},
        {false, 3, 3, 0, {400, 400, 400, 400, 500, 0}},
        {false, 1, 1, 0, {200, 200, 300, 400, 500, 0}},
        {false, 0, 1, N - 1, {100, 200, 300, 400, 500, 0}},
        {false, 2, 10, N - 1, {100, 200, 300, 400, 500, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        const int cursor = c.right ? edit_points_right(g_typedb.loaded, 1, 1, c.point, c.count)
                                   : edit_points_left(g_typedb.loaded, 1, 1, c.point, c.count);
        EXPECT_EQ(cursor, c.cursor) << c.right << " " << c.point << " " << c.count;
        EXPECT_EQ(b_curve(), c.after) << c.right << " " << c.point << " " << c.count;
        EXPECT_EQ(g_curves.point_edit.moved_point, c.point);
    }
}

// A point that an earlier call has already moved is skipped, so overlapping calls add move_step
// once: point 2 lies in both ranges yet goes from 300 to 308, not 316. A start at the end of the
// curve includes the end point itself, unlike a start inside it, which leaves its own point alone.
TEST_F(EditTest, PartMovesCarryTheMoveStepOnce) {
    g_curves.point_edit.move_step = 8;
    move_part_right(g_typedb.loaded, 1, 1, 0, 2);  // points 1, 2
    move_part_right(g_typedb.loaded, 1, 1, 1, 2);  // points 2, 3: 2 already moved
    EXPECT_EQ(b_curve(), (std::vector<int>{100, 208, 308, 408, 500, 0}));
    EXPECT_EQ(g_curves.point_edit.moved_point, 1);

    SetUp();
    g_curves.point_edit.move_step = -150;
    move_part_right(g_typedb.loaded, 1, 1, N - 1, 3);  // at the end: points N-1, N-2, N-3
    EXPECT_EQ(b_curve(), (std::vector<int>{100, 200, 150, 250, 350, 0}));
    // The slot just past the last point must stay unmarked.
    EXPECT_EQ(g_curves.point_edit.point_marks[N], 0);

    SetUp();
    g_curves.point_edit.move_step = 10;
    move_part_left(g_typedb.loaded, 1, 1, 3, 2);  // points 1, 2
    move_part_left(g_typedb.loaded, 1, 1, 0, 2);  // at the start: points 0, 1
    EXPECT_EQ(b_curve(), (std::vector<int>{110, 210, 310, 400, 500, 0}));
    move_part_left(g_typedb.loaded, 3, 1, 4, 2);  // not a limit code
    EXPECT_EQ(g_typedb.loaded.curves.input_data[INPUT_BLOCK + 3], 0);
}

TEST_F(EditTest, OneLimitPoint) {
    // Measured data and Hi-2's code 71 give -1, which no curve value held to 0..4095 can equal, so
    // a caller can tell a refused code from a real point.
    EXPECT_EQ(get_limit_point(g_typedb.loaded, 1, 1, 4), 500);
    EXPECT_EQ(get_limit_point(g_typedb.loaded, 1, 3, 4), -1);   // data
    EXPECT_EQ(get_limit_point(g_typedb.loaded, 0, 71, 0), -1);  // Hi-2 only for lines
    set_limit_point(g_typedb.loaded, 1, 1, 0, -5);
    set_limit_point(g_typedb.loaded, 1, 1, 4, 5000);
    set_limit_point(g_typedb.loaded, 1, 6, 1, 7);
    set_limit_point(g_typedb.loaded, 0, 60, 1, 123);
    EXPECT_EQ(b_curve(), (std::vector<int>{0, 200, 300, 400, 4095, 0}));
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[LIMIT_NOISE + 1], 123);
    EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[0], -7);  // no scaled copy
}

TEST_F(EditTest, CentreLimits) {
    // The centre is 4095 / 2, cut to 2047. The third call uses a data code, so the buffer keeps
    // the copy made by the second.
    center_limit_curve(g_typedb.loaded, 1, 1);
    center_limit_curve(g_typedb.loaded, 1, 2);
    center_limit_curve(g_typedb.loaded, 1, 3);
    EXPECT_EQ(b_curve(), (std::vector<int>{2047, 2047, 2047, 2047, 2047, 0}));
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.lower_limit_x + 500, N), std::vector<int>(N, 2047));
    EXPECT_EQ(g_typedb.loaded.curves.gfx_old_x[0], 0);  // the lower curve as it was
}

TEST_F(EditTest, StraightLines) {
    g_typedb.loaded.setup.POINT[0] = 30;
    std::fill_n(b_upper(), 30, std::int16_t{0});
    b_upper()[10] = 1000;
    b_upper()[20] = 2000;
    // Started at 10 (value 1000), ended at the cursor 20.
    b_upper()[10] = 1500;  // moved since the start: goes back
    // The line runs from the start point with its remembered value to whatever the curve holds at
    // the cursor. The start's current 1500 is therefore replaced by 1000, and point 15 gets 1000 +
    // 1000 x 5 / 10 = 1500.
    interpolate_limit_line(g_typedb.loaded, 1, 1, 20, 10, 1000);
    EXPECT_EQ(b_upper()[10], 1000);
    EXPECT_EQ(b_upper()[15], 1500);
    EXPECT_EQ(b_upper()[19], 1900);
    EXPECT_EQ(b_upper()[20], 2000);
    EXPECT_EQ(b_upper()[21], 0);

    // Started at 20 (value 900), ended at the cursor 10 (value 1000).
    interpolate_limit_line(g_typedb.loaded, 1, 1, 10, 20, 900);
    EXPECT_EQ(b_upper()[10], 1000);
    // Falling lines work the same way: 1000 - 3 x 10 = 970, counted from the cursor end at 10.
    EXPECT_EQ(b_upper()[13], 970);
    EXPECT_EQ(b_upper()[20], 900);

    // Hi-2's lower limit takes lines too.
    g_typedb.loaded.curves.lower_limit_x[LIMIT_HI2 + 3] = 300;
    interpolate_limit_line(g_typedb.loaded, 5, 71, 3, 0, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.lower_limit_x + LIMIT_HI2, 4),
              (std::vector<int>{0, 100, 200, 300}));
}

TEST_F(EditTest, LinesFromEndToEnd) {
    // Started at point 0 (value 100 then), ended at the last point.
    b_upper()[0] = 150;
    // 999 lies strictly inside the line and is overwritten with 300; the first point is reset from
    // 150 to the remembered 100.
    b_upper()[2] = 999;
    interpolate_limit_line(g_typedb.loaded, 1, 1, N - 1, 0, 100);
    EXPECT_EQ(b_curve(), (std::vector<int>{100, 200, 300, 400, 500, 0}));

    // Started at the last point (value 50 then), ended at point 0: 100 - 12.5 j, truncated.
    interpolate_limit_line(g_typedb.loaded, 1, 1, 0, N - 1, 50);
    EXPECT_EQ(b_curve(), (std::vector<int>{100, 87, 75, 62, 50, 0}));
}

// Four lines that must be dropped: a start value of -1 from a data curve, start and end at the
// same point, a data code, and a cursor at N, one past the curve.
TEST_F(EditTest, LinesThatDoNothing) {
    const std::vector<int> before = b_curve();
    interpolate_limit_line(g_typedb.loaded, 1, 1, 4, 0,
                           get_limit_point(g_typedb.loaded, 1, 3, 0));  // started on a data curve
    interpolate_limit_line(g_typedb.loaded, 1, 1, 2, 2, 100);
    interpolate_limit_line(g_typedb.loaded, 1, 3, 4, 0, 100);
    interpolate_limit_line(g_typedb.loaded, 1, 1, N, 0, 100);
    EXPECT_EQ(b_curve(), before);
}

// The code has to name the curve that is written, which is why the last row, with an upper-limit
// code for a write to data, changes nothing. Differences are centred on 2047 so that both signs
// fit: 2000 - 4000 + 2047 = 47, and 10 - 2000 + 2047 = 57. Both differences replace the data and
// leave the limits alone.
TEST_F(EditTest, CopiesAndDifferences) {
    struct Case {
        const char* name;
        void (*op)(LoadedType&, int, int);
        int code;
        std::vector<int> data, upper, lower;
    } const cases[] = {
        {"upper to data",
         copy_upper_to_data,
         6,
         {4000, 100, 3000},
         {4000, 100, 3000},
         {10, 20, 30}},
        {"lower to data", copy_lower_to_data, 6, {10, 20, 30}, {4000, 100, 3000}, {10, 20, 30}},
        {"data to upper",
         copy_data_to_upper,
         1,
         {2000, 2001, 2002},
         {2000, 2001, 2002},
         {10, 20, 30}},
        {"data to lower",
         copy_data_to_lower,
         2,
         {2000, 2001, 2002},
         {4000, 100, 3000},
         {2000, 2001, 2002}},
        {"data - upper",
         subtract_upper_from_data,
         6,
         {47, 3948, 1049},
         {4000, 100, 3000},
         {10, 20, 30}},
        {"lower - data",
         subtract_data_from_lower,
         6,
         {57, 66, 75},
         {4000, 100, 3000},
         {10, 20, 30}},
        {"wrong code", copy_upper_to_data, 1, {2000, 2001, 2002}, {4000, 100, 3000}, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SetUp();
        g_typedb.loaded.setup.POINT[0] = 3;
        set_curve(g_typedb.loaded.curves.input_data + 2 * INPUT_BLOCK,
                  {2000, 2001, 2002});  // channel C
        set_curve(g_typedb.loaded.curves.upper_limit_x + 1000, {4000, 100, 3000});
        set_curve(g_typedb.loaded.curves.lower_limit_x + 1000, {10, 20, 30});
        c.op(g_typedb.loaded, c.code, 2);
        EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data + 2 * INPUT_BLOCK, 3), c.data)
            << c.name;
        EXPECT_EQ(get_curve(g_typedb.loaded.curves.upper_limit_x + 1000, 3), c.upper) << c.name;
        EXPECT_EQ(get_curve(g_typedb.loaded.curves.lower_limit_x + 1000, 3), c.lower) << c.name;
    }
}

TEST_F(EditTest, DifferencesOfOtherFamilies) {
    g_typedb.loaded.setup.POINT[0] = 2;
    set_curve(g_typedb.loaded.curves.input_data + 6 * INPUT_BLOCK, {1500, 4000});
    set_curve(g_typedb.loaded.curves.upper_limit_x + LIMIT_THD, {1500, 100});
    // Equal curves give the centre 2047; 4000 - 100 + 2047 = 5947 is held at 4095.
    subtract_upper_from_data(g_typedb.loaded, 53, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.input_data + 6 * INPUT_BLOCK, 2),
              (std::vector<int>{2047, 4095}));
    set_curve(g_typedb.loaded.curves.input_data + 10 * INPUT_BLOCK, {5, 6});
    // Code 74 is the lower R-23 limit, so the source must be found as group 10, not from the
    // channel argument 0.
    copy_data_to_lower(g_typedb.loaded, 74, 0);
    EXPECT_EQ(get_curve(g_typedb.loaded.curves.lower_limit_x + LIMIT_R23, 2),
              (std::vector<int>{5, 6}));
    copy_upper_to_data(g_typedb.loaded, 59, 0);  // no item for the noise check
    EXPECT_EQ(g_typedb.loaded.curves.input_data[7 * INPUT_BLOCK], 0);
}

}  // namespace
