// The limit-curve table editor: its list and file lines, where a typed or
// read frequency lands, Replace over flagged and unflagged points, the text
// file written and read back, and frequency jitter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/state_resets.h"
#include "app/testing/box_script.h"
#include "curves/frequencies.h"
#include "curves/links.h"
#include "graph/graph_state.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "setupeditor/controls.h"
#include "setupeditor/curve_list.h"
#include "setupeditor/jitter.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

using namespace ids::curve_list;

namespace {

// Exercises the limit-curve table editor without a window: a ControlModel stands for the dialog,
// and the tests call the CurveList handlers that its events would call. Points get into the list
// by hand, by load() or by read_file(), and leave it through replace() into the curve buffers or
// write_file() into a text file. This array takes the place of the program's test-point
// frequencies, so each test decides where a frequency lands. The order is fixed: set POINT and the
// frequencies, select a curve, open(), then edit, because open() starts with an empty list. The
// jitter tests at the end work on the curve buffers directly.
float g_freqs[3][MAX_POINTS];

// Test points 20 Hz .. 20 kHz, log spaced.
void log_points(int n) {
    // The exponent runs from 0 to 1, giving 20 Hz at the first point and 20 * 1000 = 20000 Hz at
    // the last. n must be at least 2, or the division is by zero, and no more than MAX_POINTS.
    for (int i = 0; i < n; ++i)
        g_freqs[0][i] = static_cast<float>(20.0 * std::pow(1000.0, i / (n - 1.0)));
}

class CurveListTest : public ::testing::Test {
  protected:
    // The state is reset and the buffers allocated before anything is filled in, since the tests
    // write straight into the curves. The frequency pointer is saved before it is redirected, so
    // that TearDown can put it back.
    void SetUp() override {
        reset_all_state();
        set_setup_start_values();
        alloc_curve_buffers();
        std::memset(g_freqs, 0, sizeof g_freqs);
        saved_table_ = g_curve_links.point_frequency_table;
        g_curve_links.point_frequency_table = g_freqs;
        g_typedb.loaded.setup.channel_gain[0][0] = 8;  // 0 dBV at the top: -80..0 dB
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER1    ");
        std::strcpy(g_settings.curve_file_path, "C:\\DATA\\");
        select(1, 0);
    }
    void TearDown() override {
        g_curve_links.point_frequency_table = saved_table_;
        free_curve_buffers();
        reset_all_state();
        set_setup_start_values();
    }
    // A few test points around the cases that matter.
    static void few_points() {
        // Two close pairs make rounding visible: 1000 and 1013.9 meet halfway at 1006.95, 1234.04
        // and 1251.2 at 1242.62. 1234.04 also has more decimals than the one the list and the file
        // keep.
        const float f[] = {20.0f, 1000.0f, 1013.9f, 1234.04f, 1251.2f, 20000.0f};
        g_typedb.loaded.setup.POINT[0] = 6;
        std::copy(std::begin(f), std::end(f), g_freqs[0]);
    }
    // Sets only the view's selection. The fixture's open() reads it from there, so a change of
    // curve takes effect at the next open().
    static void select(int code, int group) {
        g_graph.view.selected_curve = static_cast<std::int16_t>(code);
        g_graph.view.selected_group = static_cast<std::int16_t>(group);
    }
    void open() { list.open(c, g_graph.view.selected_curve, g_graph.view.selected_group); }
    void type(int id, const std::string& keys) {
        // The handler runs after every character, as it would while someone types, and the next
        // character is added to what the handler left. Setting the whole text at once would not
        // test the filtering of single keys.
        for (char ch : keys) {
            c.set_text(id, c.text(id) + ch);
            if (id == kFrequency)
                list.frequency_changed(c);
            else
                list.value_changed(c);
        }
    }

    const float (*saved_table_)[MAX_POINTS] = nullptr;
    ControlModel c;
    CurveList list{g_typedb.loaded};
};

TEST_F(CurveListTest, ListAndFileLinesAreWrittenByteForByte) {
    few_points();
    struct Case {
        int lin_log, gain, raw, slope;
        const char* list_line;
        const char* file_line;
    };
    // Raw values run over 4096 steps. On the 80 dB scale 2048 gives -80 + 40 = -40.00 and 4000
    // gives -80 + 78.125, shown as -1.88. On a linear scale gain 9 makes 2048 half of 0.5 V, gain
    // 8 half of 1 V.
    const Case cases[] = {
        {0, 8, 2048, 1, "  2 S  1000.0     -40.00", " 1000.0;S;-40.00 \r\n"},
        {0, 8, 4000, 0, "  2    1000.0      -1.88", " 1000.0; ;-1.88  \r\n"},
        // Linear, 0.5 V range: millivolts in the list, volts in the file.
        {1, 9, 2048, 0, "  2    1000.0    250.000", " 1000.0; ;0.250000\r\n"},
        // Linear, 1 V range: volts.
        {1, 8, 2048, 1, "  2 S  1000.0      0.500", " 1000.0;S;0.500  \r\n"},
    };
    for (const Case& k : cases) {
        g_typedb.loaded.setup.lin_log[0][0] = static_cast<std::int16_t>(k.lin_log);
        g_typedb.loaded.setup.channel_gain[0][0] = static_cast<std::int16_t>(k.gain);
        open();
        // Filled in after open(), which would have cleared it. The index counts from 0 and the
        // list line from 1, so point 1 is printed as 2.
        list.point_index[1] = 1;
        list.point_value[1] = k.raw;
        list.point_slope[1] = k.slope;
        EXPECT_EQ(list.list_line(1), k.list_line);
        EXPECT_EQ(list.file_line(1), k.file_line);
    }
}

TEST_F(CurveListTest, FrequencyGoesToTheNearestTestPoint) {
    few_points();
    open();
    // The pairs around 1006.95 and 1242.62 check both sides of each midpoint. Values beyond the
    // ends go to the first or last point, an empty text goes to point 0, and a comma counts as a
    // decimal point.
    const std::pair<const char*, int> cases[] = {
        {"10", 0},     {"", 0},         {"1000", 1},   {"1006.9", 1}, {"1007", 2},
        {"1013.8", 2}, {"1013.9", 2},   {"1000,5", 1}, {"1234.0", 3}, {"1242.6", 3},
        {"1242.7", 4}, {"  1251.2", 4}, {"20000", 5},  {"99999", 5},
    };
    for (const auto& [text, point] : cases) EXPECT_EQ(list.frequency_to_point(text), point) << text;
}

TEST_F(CurveListTest, OpeningSetsTitleHeadingAndTarget) {
    struct Case {
        int code, group, lin_log;
        const char* title;
        const char* unit;
        int target;
    };
    // The unit comes from the curve as well as the channel: only channel A's row is set to linear
    // and shows Volt, while phase shows degrees and Bl per cent.
    const Case cases[] = {
        {1, 1, 0, "Ch B - Upper Limit", "Val.   dB", 1},
        {2, 0, 1, "Ch A - Lower Limit", "Val. Volt", 2},
        {36, 4, 0, "Ch C2 - Lower Limit", "Val.   dB", 8},
        {43, 5, 0, "Phase - Upper Limit", "Val.  deg", 9},
        {60, 7, 0, "Noise - Upper Limit", "Val.   dB", 13},
        {62, 2, 0, "Bl - Lower Limit", "Val.    %", 15},
        {73, 10, 0, "R-23 - Upper Limit", "Val.   dB", 16},
        // THD is not edited on channel A's panel.
        {51, 0, 0, "", "", 0},
    };
    for (const Case& k : cases) {
        // Fresh controls show that open() fills in every text itself. The list object is reused on
        // purpose: the last row follows target 16 and must come back to 0, so an earlier target
        // may not survive a curve that cannot be edited.
        ControlModel fresh;
        g_typedb.loaded.setup.lin_log[0][0] = static_cast<std::int16_t>(k.lin_log);
        list.open(fresh, k.code, k.group);
        EXPECT_EQ(fresh.text(kTitle), k.title) << k.code;
        EXPECT_EQ(fresh.text(kUnit), k.unit) << k.code;
        EXPECT_EQ(list.target_curve(), k.target) << k.code;
        EXPECT_FALSE(fresh.enabled(kDelete));
        EXPECT_FALSE(fresh.enabled(kWriteFile));
    }
}

TEST_F(CurveListTest, ReplaceHoldsOrDrawsLinesBetweenListedPoints) {
    g_typedb.loaded.setup.POINT[0] = 40;
    log_points(40);
    struct Listed {
        int point, value, slope;
    };
    // Every run refills the curve with 3000 + i, so a point that replace() left alone can be told
    // from one it wrote. open() drops the points listed by the run before.
    auto run = [&](const std::vector<Listed>& listed) {
        for (int i = 0; i < 40; ++i)
            g_typedb.loaded.curves.upper_limit_x[i] = static_cast<std::int16_t>(3000 + i);
        open();
        for (const Listed& l : listed) {
            list.point_index[l.point] = l.point;
            list.point_value[l.point] = l.value;
            list.point_slope[l.point] = l.slope;
        }
        list.replace();
        return std::vector<int>(g_typedb.loaded.curves.upper_limit_x,
                                g_typedb.loaded.curves.upper_limit_x + 40);
    };
    auto expect_range = [](const std::vector<int>& got, int from, int to, auto value) {
        for (int i = from; i <= to; ++i) EXPECT_EQ(got[i], value(i)) << "point " << i;
    };
    auto own = [](int i) { return 3000 + i; };

    // A Slope flag draws lines through the following gaps too.
    auto got = run({{10, 1000, 1}, {20, 1105, 0}, {30, 1200, 0}});
    expect_range(got, 0, 9, own);
    // The step is a whole number: (1105 - 1000) / 10 is cut from 10.5 to 10, so point 19 gets 1090
    // and point 20 its own 1105. The next gap has step 9, cut from 9.5, although point 20 carries
    // no flag.
    expect_range(got, 10, 19, [](int i) { return 1000 + 10 * (i - 10); });
    expect_range(got, 20, 29, [](int i) { return 1105 + 9 * (i - 20); });
    expect_range(got, 30, 30, [](int) { return 1200; });
    expect_range(got, 31, 39, own);

    // Two adjacent listed points end the line.
    got = run({{10, 1000, 1}, {20, 1105, 0}, {21, 1200, 0}});
    expect_range(got, 10, 19, [](int i) { return 1000 + 10 * (i - 10); });
    // Points 20 and 21 leave no gap to draw in, so each keeps its listed value, and nothing after
    // 21 is written.
    expect_range(got, 20, 20, [](int) { return 1105; });
    expect_range(got, 21, 21, [](int) { return 1200; });
    expect_range(got, 22, 39, own);

    // Without flags: a staircase, and the last listed point is written too.
    got = run({{5, 700, 0}, {15, 900, 0}});
    expect_range(got, 0, 4, own);
    expect_range(got, 5, 14, [](int) { return 700; });
    expect_range(got, 15, 15, [](int) { return 900; });
    expect_range(got, 16, 39, own);

    // Every point listed, one flag: every point keeps its listed value.
    std::vector<Listed> all;
    // With no gaps at all the single flag has nothing to draw. A line started at point 5 must not
    // overwrite the listed values behind it.
    for (int i = 0; i < 40; ++i) all.push_back({i, 100 + 7 * i, i == 5 ? 1 : 0});
    got = run(all);
    expect_range(got, 0, 39, [](int i) { return 100 + 7 * i; });
}

TEST_F(CurveListTest, LoadThenReplaceLeavesTheCurve) {
    g_typedb.loaded.setup.POINT[0] = 200;
    log_points(200);
    // Code 2 is the lower limit. Each group owns 500 entries, so group 3 starts at 3 * 500 = 1500.
    select(2, 3);
    for (int i = 0; i < 500; ++i)
        g_typedb.loaded.curves.lower_limit_x[1500 + i] = static_cast<std::int16_t>((i * 37) % 4096);
    // Keeps the whole block of 500 though only 200 points are used, so a write past the last test
    // point shows up as well.
    const std::vector<std::int16_t> before(g_typedb.loaded.curves.lower_limit_x + 1500,
                                           g_typedb.loaded.curves.lower_limit_x + 2000);
    open();
    list.load(c);
    EXPECT_EQ(c.row_count(kList), 200);
    EXPECT_TRUE(c.enabled(kWriteFile));
    list.replace();
    EXPECT_EQ(std::vector<std::int16_t>(g_typedb.loaded.curves.lower_limit_x + 1500,
                                        g_typedb.loaded.curves.lower_limit_x + 2000),
              before);
}

TEST_F(CurveListTest, EditsFilterWhatIsTyped) {
    few_points();
    open();
    type(kFrequency, "12S");
    EXPECT_EQ(c.text(kFrequency), "12");
    EXPECT_EQ(list.slope_pending, 1);
    EXPECT_TRUE(c.checked(kSlope));
    // The x is dropped, the first dot is taken and the second refused, because the text then
    // already holds one. The lone dot typed below is refused because no digit stands before it.
    type(kFrequency, "x.5.");
    EXPECT_EQ(c.text(kFrequency), "12.5");
    c.set_text(kFrequency, "");
    type(kFrequency, ".");
    EXPECT_EQ(c.text(kFrequency), "");

    // A minus is taken only as the first character and a dot only once; letters are dropped.
    const std::pair<const char*, const char*> values[] = {
        {"5-", "5"}, {"-5", "-5"}, {"-5.2.", "-5.2"}, {"--", "-"}, {"3a", "3"}};
    for (const auto& [typed, kept] : values) {
        c.set_text(kValue, "");
        type(kValue, typed);
        EXPECT_EQ(c.text(kValue), kept) << typed;
    }
}

TEST_F(CurveListTest, EnterListsThePointAndRefusesAValueThatIsNoNumber) {
    few_points();
    g_typedb.loaded.setup.lin_log[0][0] = 1;
    // Gain 9 on a linear channel means 0.5 V full scale with values typed in millivolts, so 250
    // has to become 0.25 / 0.5 * 4096 = 2048.
    g_typedb.loaded.setup.channel_gain[0][0] = 9;  // 0.5 V full scale, typed in mV
    open();
    c.set_text(kFrequency, "1013.9");
    c.set_text(kValue, "250");
    // Setting the box in the model does not run the click handler, so the test calls it itself.
    // enter() takes the flag with the point and clears the box, so it does not carry over to the
    // next one.
    c.set_checked(kSlope, true);
    list.slope_clicked(c);
    list.enter(c);
    EXPECT_EQ(list.point_index[2], 2);
    EXPECT_EQ(list.point_value[2], 2048);  // 0.25 V
    EXPECT_EQ(list.point_slope[2], 1);
    EXPECT_FALSE(c.checked(kSlope));
    EXPECT_TRUE(c.enabled(kWriteFile));
    ASSERT_EQ(c.row_count(kList), 1);
    EXPECT_EQ(c.row_text(kList, 0), "  3 S  1013.9    250.000");

    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    c.set_text(kFrequency, "1000");
    c.set_text(kValue, "");
    list.enter(c);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
    // -1 marks a point that is not listed. The refused value must leave the point unlisted, not
    // enter it as 0.
    EXPECT_EQ(list.point_index[1], -1);
    EXPECT_EQ(c.row_count(kList), 1);
}

TEST_F(CurveListTest, DoubleClickDeleteAndResetAll) {
    few_points();
    open();
    list.load(c);
    c.set_text(kFrequency, "1234");
    c.set_text(kValue, "-20");
    list.slope_clicked(c);
    list.enter(c);
    // After load() all six points are listed, so row 3 is also point 3. Once points are missing,
    // rows and point numbers part.
    list.double_click(c, 3);
    EXPECT_EQ(c.text(kFrequency), " 1234.0");
    EXPECT_EQ(c.text(kValue), "-20.00 ");

    c.select(kList, 3);
    list.selection_changed(c);
    EXPECT_TRUE(c.enabled(kDelete));
    list.remove(c);
    EXPECT_EQ(list.point_index[3], -1);
    EXPECT_EQ(c.row_count(kList), 5);
    EXPECT_FALSE(c.enabled(kDelete));

    BoxScript boxes;
    // One script answers both questions in order: No has to leave the five points, Yes empties the
    // list and switches Write File off again.
    boxes.answer(BoxAnswer::No).answer(BoxAnswer::Yes);
    list.reset_all(c, nullptr);
    EXPECT_EQ(list.listed_count(), 5);
    list.reset_all(c, nullptr);
    EXPECT_EQ(list.listed_count(), 0);
    EXPECT_EQ(c.row_count(kList), 0);
    EXPECT_FALSE(c.enabled(kWriteFile));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want reset whole list?");
    EXPECT_EQ(boxes.shown()[0].caption, "Reset Data");
}

// The data folder of the settings is proposed when the folder rule takes it;
// the type name without the blanks that fill it to 12 characters.
TEST_F(CurveListTest, ProposedFileNameStaysInItsFolder) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
    open();
    EXPECT_EQ(list.proposed_file_name(), "C:\\DATA\\SPEAKER1_ChA_up.txt");
    // A network folder is not proposed, and neither is the bare "DATA" below; in both cases only
    // the file name is left.
    std::strcpy(g_settings.curve_file_path, "\\\\srv\\DATA\\");
    EXPECT_EQ(list.proposed_file_name(), "SPEAKER1_ChA_up.txt");
    // Backslash, slash and colon in a type name each turn into an underscore. Left in, they would
    // make the proposed name point to another folder.
    std::strcpy(g_typedb.loaded.type_name[0], "..\\A/B:C    ");
    std::strcpy(g_settings.curve_file_path, "DATA");
    select(74, 10);
    open();
    EXPECT_EQ(list.proposed_file_name(), ".._A_B_C_R23_low.txt");
}

class CurveFileTest : public CurveListTest {
  protected:
    // The base set-up has to run first, as it resets all state; the station folders are made
    // afterwards.
    void SetUp() override {
        CurveListTest::SetUp();
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\DATA"));
    }
    // Reads `text` as a file into the opened list.
    bool read(const std::string& text) {
        // Overwrites the same file each time and does not open the list, so points listed since
        // the last open() stay in it. That lets a test see whether a failed read changed them.
        EXPECT_TRUE(sys::write_all("C:\\DATA\\in.txt", text));
        return list.read_file(c, "C:\\DATA\\in.txt");
    }
    sys::TempDir dir;
};

TEST_F(CurveFileTest, EveryPointComesBackFromItsFile) {
    g_typedb.loaded.setup.POINT[0] = 500;
    log_points(500);
    struct Case {
        int code, group;
    };
    g_typedb.loaded.setup.P_ON[0][0] = 1;
    const Case cases[] = {{1, 0}, {2, 0}, {43, 5}, {61, 8}, {73, 10}, {60, 7}};
    // A fixed seed gives the same values in each run, so a failing point can be reproduced.
    std::mt19937 random(7);
    for (const Case& k : cases) {
        select(k.code, k.group);
        open();
        // On an 80 dB scale one raw step is 80 / 4096, about 0.0195 dB. Two decimals are off by
        // 0.005 at most, less than half a step, so rounding finds the same raw value again. The
        // frequencies are at least 0.28 Hz apart and survive one decimal.
        for (int i = 0; i < 500; ++i) {
            list.point_index[i] = i;
            list.point_value[i] = static_cast<int>(random() % 4096);
            list.point_slope[i] = static_cast<int>(random() % 2);
        }
        // The copy is taken before writing, so the comparison rests on the points as listed and
        // not on what the list holds afterwards.
        const CurveList written = list;
        ASSERT_TRUE(list.write_file(c, "C:\\DATA\\curve.txt"));
        const auto bytes = sys::read_all("C:\\DATA\\curve.txt");
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->substr(0, written.file_line(0).size()), written.file_line(0));

        // Reads into a second list with its own controls, so every point found there must have
        // come from the file.
        CurveList back{g_typedb.loaded};
        ControlModel fresh;
        back.open(fresh, k.code, k.group);
        ASSERT_TRUE(back.read_file(fresh, "C:\\DATA\\curve.txt"));
        for (int i = 0; i < 500; ++i) {
            ASSERT_EQ(back.point_index[i], i) << k.code << " point " << i;
            ASSERT_EQ(back.point_value[i], written.point_value[i]) << k.code << " point " << i;
            ASSERT_EQ(back.point_slope[i], written.point_slope[i]) << k.code << " point " << i;
        }
        EXPECT_EQ(fresh.row_count(kList), 500);
        EXPECT_TRUE(fresh.enabled(kWriteFile));
    }
}

TEST_F(CurveFileTest, ReadingStopsAtTheFirstLineItCannotUse) {
    few_points();
    // The closing newline is added in the case below. The line is too long to be used, so the
    // 1251.2 after it is not listed.
    const std::string long_line = std::string(47, ' ') + "1;\r";  // 49 characters before CR
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> listed;  // points listed afterwards
    };
    // Three kinds of line end are accepted, even mixed in one file, and a byte-order mark is
    // skipped. A line without separators ends the reading, but the points before it stay and the
    // read counts as a success. A last line without a line end is not taken.
    const Case cases[] = {
        {"comma decimals", " 1000,5;s;-3,25\r\n", {1}},
        {"plain LF", "20.0; ;-1\n1013.9;S;-2\n", {0, 2}},
        {"CR alone", "20.0; ;-1\r1013.9;S;-2\r", {0, 2}},
        {"mixed line ends", "20.0; ;-1\r1013.9;S;-2\n1251.2; ;-3\r\n", {0, 2, 4}},
        {"byte-order mark", "\xEF\xBB\xBF 1000.0; ;-2\r\n1251.2; ;-3\r\n", {1, 4}},
        {"short line", "1013.9; ;-2\r\n1000.0;S\r\n1251.2; ;-3\r\n", {1, 2}},
        {"no separator", "1013.9; ;-2\r\nrubbish\r\n1251.2; ;-3\r\n", {2}},
        {"long line", "1013.9; ;-2\r\n" + long_line + "\n1251.2; ;-3\r\n", {2}},
        {"last line without a line end", "1013.9; ;-2\r\n1251.2; ;-3", {2}},
        {"a later line wins", "1234.0; ;-2\r\n1234.04;S;-3\r\n", {3}},
    };
    for (const Case& k : cases) {
        open();
        EXPECT_TRUE(read(k.text)) << k.name;
        std::vector<int> listed;
        for (int i = 0; i < 6; ++i)
            if (list.point_index[i] >= 0) listed.push_back(i);
        EXPECT_EQ(listed, k.listed) << k.name;
    }
    open();
    read(" 1000,5;s;-3,25\r\n");
    EXPECT_EQ(list.point_slope[1], 1);
    // (80 - 3.25) / 80 * 4096 = 3929.6, which is rounded up to 3930.
    EXPECT_EQ(list.point_value[1], 3930);  // -3.25 dB below 0 dBV
    open();
    read("1234.0; ;-2\r\n1234.04;S;-3\r\n");
    EXPECT_EQ(list.point_slope[3], 1);
    // 1234.0 and 1234.04 both land on point 3, and the second line replaces the first, flag
    // included. -3 dB is 77 / 80 * 4096 = 3942.4, rounded to 3942.
    EXPECT_EQ(list.point_value[3], 3942);  // -3 dB
}

// A file from which no point can be read says so and changes no point.
TEST_F(CurveFileTest, AFileWithNoUsableLineSaysSo) {
    few_points();
    std::string binary;
    // 37 and 256 share no factor, so 400 steps pass through all byte values, zero, CR and LF among
    // them.
    for (int i = 0; i < 400; ++i) binary += static_cast<char>((i * 37) % 256);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"binary", binary},
        {"only a line without its end", "1013.9; ;-2"},
        {"no separators", "1013.9 -2\r\n1251.2 -3\r\n"},
        {"one separator only", "1013.9;-2\r\n"},
        {"a first line too long", std::string(60, ' ') + "1013.9; ;-2\r\n"},
    };
    for (const auto& [what, text] : cases) {
        open();
        // A point listed beforehand shows that a read without result leaves the list as it was.
        list.point_index[4] = 4;
        list.point_value[4] = 1234;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_FALSE(read(text)) << what;
        ASSERT_EQ(boxes.shown().size(), 1u) << what;
        EXPECT_EQ(boxes.shown()[0].text,
                  "-ecl 4, ERROR in read C:\\DATA\\in.txt, no line of the file holds a point "
                  "(frequency;flag;value) !!!")
            << what;
        EXPECT_EQ(list.point_value[4], 1234) << what;
    }
}

// Test points closer than the file's 0.1 Hz cannot come back apart: Write
// File says how many do, and that many do.
TEST_F(CurveFileTest, WriteFileSaysWhenPointsWillMerge) {
    g_typedb.loaded.setup.POINT[0] = 500;
    // From 10 to 100 Hz neighbouring points differ by about 0.46 per cent, 0.046 Hz at the low
    // end, so some share one written frequency. From 20 to 20000 Hz the smallest gap is about 0.28
    // Hz and none do.
    for (const auto& [low, high] : {std::pair{10.0, 100.0}, std::pair{20.0, 20000.0}}) {
        SCOPED_TRACE(low);
        for (int i = 0; i < 500; ++i)
            g_freqs[0][i] = static_cast<float>(low * std::pow(high / low, i / 499.0));
        open();
        for (int i = 0; i < 500; ++i) {
            list.point_index[i] = i;
            list.point_value[i] = 2000 + i;
        }
        // The forecast is made before the file exists and is later compared with a count from a
        // real read, so the number in the warning is proven and not just repeated.
        const int back = list.points_read_back();
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        ASSERT_TRUE(list.write_file(c, "C:\\DATA\\curve.txt"));
        CurveList again{g_typedb.loaded};
        ControlModel fresh;
        again.open(fresh, 1, 0);
        ASSERT_TRUE(again.read_file(fresh, "C:\\DATA\\curve.txt"));
        // Counts a point only when it holds its own value again. All values differ, so where
        // several points fall together only the one whose line was kept is counted.
        int same = 0;
        for (int i = 0; i < 500; ++i)
            if (again.point_index[i] == i && again.point_value[i] == 2000 + i) ++same;
        EXPECT_EQ(back, same);
        if (low == 10.0) {
            EXPECT_LT(back, 500);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
            EXPECT_EQ(boxes.shown()[0].text,
                      "Only " + std::to_string(back) +
                          " of the 500 points come back from C:\\DATA\\curve.txt:\ntest points "
                          "closer than 0.1 Hz are written with one frequency and read back as one "
                          "point.");
        } else {
            EXPECT_EQ(back, 500);
            EXPECT_TRUE(boxes.shown().empty());
        }
    }
}

TEST_F(CurveFileTest, FailuresAreReportedAndNothingIsTakenAsZero) {
    few_points();
    open();
    list.point_index[1] = 1;
    list.point_value[1] = 1234;
    BoxScript boxes;
    // Four failures follow, each with one box. They share a script, so the boxes can be checked by
    // position and done() confirms that no answer was left over.
    boxes.answer(BoxAnswer::Ok).answer(BoxAnswer::Ok).answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
    EXPECT_FALSE(read("1013.9; ;-2\r\n1000.0; ;abc\r\n1251.2; ;-3\r\n"));
    EXPECT_EQ(list.point_value[1], 1234);
    EXPECT_EQ(list.point_index[2], 2);
    EXPECT_EQ(list.point_index[4], -1);
    EXPECT_FALSE(read("x; ;-2\r\n"));
    EXPECT_FALSE(list.read_file(c, "C:\\DATA\\missing.txt"));
    EXPECT_FALSE(list.write_file(c, "C:\\NOPE\\out.txt"));
    ASSERT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.shown()[0].text,
              "-ecl 3, ERROR in read C:\\DATA\\in.txt line 2, the value is not a number !!!");
    EXPECT_EQ(boxes.shown()[2].text,
              "-ecl 2, ERROR in open C:\\DATA\\missing.txt !!!\nNo such file or directory");
    EXPECT_EQ(boxes.shown()[3].text,
              "-ecl 1, ERROR in write C:\\NOPE\\out.txt !!!\nNo such file or directory");
    EXPECT_TRUE(boxes.done());
}

// --- Frequency jitter

class JitterTest : public CurveListTest {};

TEST_F(JitterTest, BlocksTakeTheExtremeOfTheirNeighbours) {
    struct Case {
        std::vector<std::int16_t> in;
        bool upper;
        int times;
        std::vector<std::int16_t> out;
    };
    // Each point takes the largest or smallest of itself and its two neighbours, all as they were
    // before the pass. In the fourth row the 100 reaches one point to each side; using values
    // already changed would carry it on to the end. A second pass widens by one more point, as the
    // last row shows.
    const Case cases[] = {
        {{10, 50, 20, 20, 90}, true, 1, {50, 50, 50, 90, 90}},
        {{10, 50, 20, 20, 90}, false, 1, {10, 10, 20, 20, 20}},
        {{10, 50, 20, 20, 90, 30, 30, 30}, true, 2, {50, 50, 90, 90, 90, 90, 90, 30}},
        {{3000, 3000, 100, 3000, 3000}, false, 1, {3000, 100, 100, 100, 3000}},
        {{3000, 3000, 100, 3000, 3000}, false, 2, {100, 100, 100, 100, 100}},
    };
    for (const Case& k : cases) {
        std::vector<std::int16_t> v = k.in;
        v.push_back(4000);  // beyond n: untouched
        for (int i = 0; i < k.times; ++i)
            (k.upper ? jitter_upper_block : jitter_lower_block)(v.data(),
                                                                static_cast<int>(k.in.size()));
        std::vector<std::int16_t> want = k.out;
        want.push_back(4000);
        EXPECT_EQ(v, want);
    }
}

TEST_F(JitterTest, SelectionNamesTheFamilyThatIsWidened) {
    g_typedb.loaded.setup.POINT[0] = 5;
    // The ends are chosen for the check below: widening lifts the first upper point from 10 to 50
    // and lowers the last lower point from 90 to 20, so one look at each curve tells whether a
    // block changed.
    const std::int16_t shape[5] = {10, 50, 20, 20, 90};
    auto fill = [&] {
        for (int b : {0, 500, 6000, 6500, 9000, 13500, 15000})
            for (int i = 0; i < 5; ++i)
                g_typedb.loaded.curves.upper_limit_x[b + i] =
                    g_typedb.loaded.curves.lower_limit_x[b + i] = shape[i];
    };
    auto widened = [](int block) {
        return g_typedb.loaded.curves.upper_limit_x[block] == 50 &&
               g_typedb.loaded.curves.lower_limit_x[block + 4] == 20;
    };
    struct Case {
        int code, group;
        int block;  // the one block that changes, -1 none
    };
    g_typedb.loaded.setup.B_ON[0][0] = 1;
    g_typedb.loaded.setup.B_CH[0][0] = 1;
    // A block starts at a multiple of 500. Codes 61 and 62 lead to the same block at 15000 from
    // different groups, and 69 widens none of the checked blocks.
    const Case cases[] = {
        {3, 0, 0},     {1, 1, 500},    {22, 0, 6500},  {21, 0, 6000},
        {37, 4, 9000}, {61, 8, 15000}, {62, 1, 15000}, {69, 0, -1},
    };
    for (const Case& k : cases) {
        // All blocks are restored for every row, because a block widened by the row before would
        // otherwise count as changed again.
        fill();
        select(k.code, k.group);
        jitter_limit_curves(g_typedb.loaded);
        for (int b : {0, 500, 6000, 6500, 9000, 15000})
            EXPECT_EQ(widened(b), b == k.block) << k.code << " block " << b;
    }
    // A hidden channel is not widened.
    fill();
    // Group 1 uses the block at 500, which the row {1, 1, 500} widened before ch_b was set. The
    // same block staying unchanged now is therefore due to the display selection.
    g_graph.display_select.ch_b = 1;
    select(2, 1);
    jitter_limit_curves(g_typedb.loaded);
    EXPECT_FALSE(widened(500));
}

}  // namespace
