/*
 * Tests the text form of a curve, in which a point takes four characters and a field holds up to
 * fifty points, and the addressing that ties a curve index to a key tag and to a place in the
 * curve buffers. Encoding and decoding are checked on plain arrays and strings. The index tests
 * compare pointers only, so they need distinct buffers but no curve values: CurveIndexTest
 * allocates those of the loaded type, while one test supplies its own vectors.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "fixture.h"
#include "typedb/curve_text.h"

namespace {

TEST(CurveText, PointsAreFourCharactersFiftyToAField) {
    std::vector<std::int16_t> points(120);
    for (int i = 0; i < 120; ++i) points[i] = static_cast<std::int16_t>(i * 37);
    points[0] = 0;
    points[1] = 7;
    points[2] = 12;
    points[3] = 4095;
    points[119] = 47;

    std::vector<std::string> fields = encode_curve_text(points.data(), 120);
    // 120 points split into 50, 50 and 20, which gives 200, 200 and 80 characters.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].size(), 200u);
    EXPECT_EQ(fields[1].size(), 200u);
    EXPECT_EQ(fields[2].size(), 80u);
    // The fifth point is 4 * 37 = 148, and a shorter number is filled with blanks on the right.
    EXPECT_EQ(fields[0].substr(0, 20), "0   7   12  4095148 ");
    EXPECT_EQ(fields[1].substr(0, 8), "18501887");  // points 50 and 51
    // Field 2 starts at point 100, so point 119 is at (119 - 100) * 4 = 76.
    EXPECT_EQ(fields[2].substr(76, 4), "47  ");
}

// A point off the code scale is written as it is held, as far as its four
// characters hold it; every point keeps its place.
TEST(CurveText, ValuesBeyondTheScaleKeepTheLayout) {
    const std::int16_t points[5] = {-1, 5000, 10, 12000, -2047};
    std::vector<std::string> fields = encode_curve_text(points, 5);
    // 12000 becomes 9999 and -2047 becomes -999: a value too long for four characters is limited,
    // not cut to its leading characters, which would give 1200 and -204.
    EXPECT_EQ(fields[0], "-1  500010  9999-999");
}

// A null pointer is allowed when the count is 0, and the result is one empty field rather than an
// empty list.
TEST(CurveText, EmptyCurveStillWritesFirstField) {
    std::vector<std::string> fields = encode_curve_text(nullptr, 0);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], "");
}

TEST(CurveText, PointReading) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"7   ", 7},
                 {"    ", 0},
                 {"  12", 12},
                 {"4095", 4095},
                 {"+5  ", 5},
                 // The check refuses these before a read: no leading digits are
                 // taken for the number, and a sign reads as it says.
                 {"12x4", 0},
                 {"-1  ", -1},
                 // Past the scale a point is stored as read; four digits fit 16 bits.
                 {"9999", 9999}};
    for (const Case& c : cases) EXPECT_EQ(decode_point_text(c.text), c.value) << c.text;
    // A field shorter than the point's place reads as blanks.
    EXPECT_EQ(point_from_field("1   2   ", 1), 2);
    // Point 5 would start at character 20 of an 8-character field.
    EXPECT_EQ(point_from_field("1   2   ", 5), 0);
    // The index counts over the whole curve: 51 is place 1 of its field, characters 4 to 7.
    EXPECT_EQ(point_from_field("1   2   ", 51), 2);
}

TEST(CurveText, KeysAreTagAndPaddedName) {
    // The name part is 12 characters wide: DEMO0 gets seven blanks, and the 13 characters of
    // SPEAKER-12XYZ lose the last.
    EXPECT_EQ(curve_key("xa", "DEMO0"), "xaDEMO0       ");
    EXPECT_EQ(curve_key("ua", "SPEAKER-12XYZ"), "uaSPEAKER-12XY");
    EXPECT_STREQ(curve_tag(20), "dc");
    EXPECT_STREQ(curve_tag(40), "xa");
    // An index without a curve has no tag, which the caller sees as null.
    EXPECT_EQ(curve_tag(25), nullptr);
    EXPECT_EQ(curve_tag(43), nullptr);
}

class CurveIndexTest : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        // Without buffers the expected and the returned addresses would be mere offsets from null.
        alloc_curve_buffers();
    }
};

TEST_F(CurveIndexTest, ReadTargetsAndWriteSources) {
    struct Case {
        int index;
        std::int16_t* read;   // for system 2
        std::int16_t* write;  // channel 1, active system 1
    };
    // A curve takes 500 points. Reading goes by the given system: index 0 reads co_curve at 2 *
    // 500, and index 4 reads the limits at 2 * 4 * 500 = 4000, as four channels belong to a
    // system. Writing from the limits does not add the active system's 2000: index 4 writes from
    // 500. Null marks an index that has no place on that side.
    const Case cases[] = {
        {0, g_typedb.loaded.curves.co_curve + 1000, g_typedb.loaded.curves.upper_limit_x + 500},
        {1, g_typedb.loaded.curves.co_out_curve + 1000, g_typedb.loaded.curves.co_out_curve},
        {2, g_typedb.loaded.curves.upper_tol, g_typedb.loaded.curves.upper_limit_x + 500},
        {3, g_typedb.loaded.curves.lower_tol, g_typedb.loaded.curves.lower_limit_x + 500},
        {4, g_typedb.loaded.curves.upper_limit_x + 4000,
         g_typedb.loaded.curves.upper_limit_x + 500},
        {9, g_typedb.loaded.curves.lower_limit_x + 5000,
         g_typedb.loaded.curves.lower_limit_x + 500},
        {11, g_typedb.loaded.curves.lower_limit_x + 5500,
         g_typedb.loaded.curves.lower_limit_x + 500},
        {13, nullptr, g_typedb.loaded.curves.demo_data + 500},
        {17, g_typedb.loaded.curves.master_ref_curve, g_typedb.loaded.curves.upper_limit_x + 500},
        {18, g_typedb.loaded.curves.master_ref_test, g_typedb.loaded.curves.master_ref_test},
        {19, g_typedb.loaded.curves.master_co_curve + 1000, g_typedb.loaded.curves.master_co_curve},
        {20, g_typedb.loaded.curves.co_curve + 1000, g_typedb.loaded.curves.co_curve + 500},
        {21, g_typedb.loaded.curves.master_ref_curve, g_typedb.loaded.curves.master_ref_curve},
        {22, g_typedb.loaded.curves.best_fit_ref_curve, g_typedb.loaded.curves.upper_limit_x + 500},
        {24, nullptr, nullptr},
        {28, g_typedb.loaded.curves.upper_limit_x + 8000,
         g_typedb.loaded.curves.upper_limit_x + 6000},
        {31, g_typedb.loaded.curves.lower_limit_x + 8500,
         g_typedb.loaded.curves.lower_limit_x + 6500},
        {33, g_typedb.loaded.curves.lower_limit_x + 10000,
         g_typedb.loaded.curves.lower_limit_x + 9000},
        {34, nullptr, g_typedb.loaded.curves.demo_data + 2500},
        {36, nullptr, g_typedb.loaded.curves.demo_data + 3500},
        {40, nullptr, g_typedb.loaded.curves.demo_data + 5500},
        {41, g_typedb.loaded.curves.upper_limit_x + 17500,
         g_typedb.loaded.curves.upper_limit_x + 16500},
        {42, g_typedb.loaded.curves.lower_limit_x + 17500,
         g_typedb.loaded.curves.lower_limit_x + 16500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(curve_read_target(g_typedb.loaded.curves, c.index, 2), c.read);
        EXPECT_EQ(curve_write_source(g_typedb.loaded.curves, c.index, 1, 1, false), c.write);
    }
    // Demo curves of the groups taken from their upper limits.
    EXPECT_EQ(curve_write_source(g_typedb.loaded.curves, 34, 0, 1, true),
              g_typedb.loaded.curves.upper_limit_x + 9000);
    EXPECT_EQ(curve_write_source(g_typedb.loaded.curves, 36, 0, 1, true),
              g_typedb.loaded.curves.upper_limit_x + 12500);
    // 39 stays on demo_data although the flag is set.
    EXPECT_EQ(curve_write_source(g_typedb.loaded.curves, 39, 0, 1, true),
              g_typedb.loaded.curves.demo_data + 5000);
    // Channel 4 starts at 4 * 500.
    EXPECT_EQ(curve_write_source(g_typedb.loaded.curves, 12, 4, 0, false),
              g_typedb.loaded.curves.demo_data + 2000);
}

// The addressing reads the buffers and setup it is handed, never the loaded
// type's (null here).
TEST_F(TypeDbState, CurveAddressesComeFromTheGivenBuffers) {
    // The vectors must cover the offsets used below: co holds three systems of 500 points, and
    // system 2 starts at 1000.
    std::vector<std::int16_t> upper(LIMIT_BUFFER_POINTS), lower(LIMIT_BUFFER_POINTS), co(1500);
    CurveBuffers given;
    given.upper_limit_x = upper.data();
    given.lower_limit_x = lower.data();
    given.co_curve = co.data();
    EXPECT_EQ(curve_read_target(given, 0, 2), co.data() + 1000);
    EXPECT_EQ(curve_read_target(given, 42, 2), lower.data() + 17500);
    EXPECT_EQ(curve_write_source(given, 34, 0, 1, true), upper.data() + 9000);
    EXPECT_EQ(curve_write_source(given, 41, 0, 1, false), upper.data() + 16500);
    EXPECT_EQ(ph_curve_block(given, 6), lower.data() + 15000);
    EXPECT_EQ(ph_curve_block(given, 4), upper.data() + 13500);

    TypeSetup setup{};
    setup.POINT[1] = 200;
    setup.POINT[2] = 900;
    EXPECT_EQ(curve_points_of(setup, 1), 200);
    // 900 is above the limit and comes back as MAX_POINTS.
    EXPECT_EQ(curve_points_of(setup, 2), MAX_POINTS);
}

TEST_F(CurveIndexTest, PhaseFamilyBlocks) {
    EXPECT_STREQ(ph_curve_tag(6), "bl");
    // Block 6 starts at 15000, and system 2 lies 1000 further.
    EXPECT_EQ(ph_curve_block(g_typedb.loaded.curves, 6) + 2 * 500,
              g_typedb.loaded.curves.lower_limit_x + 16000);
    EXPECT_EQ(ph_curve_block(g_typedb.loaded.curves, 4),
              g_typedb.loaded.curves.upper_limit_x + 13500);
    EXPECT_EQ(ph_curve_block(g_typedb.loaded.curves, 7),
              g_typedb.loaded.curves.upper_limit_x + 18000);
    // A number without a block gives null.
    EXPECT_EQ(ph_curve_block(g_typedb.loaded.curves, 9), nullptr);
}

}  // namespace
