// The line look-up and the parsers of single values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_state.h"
#include "transfer/line_finder.h"
#include "typedb/setup_record.h"
#include "typedb/tests/fixture.h"
#include "typedb/typedb_state.h"

namespace {

const std::string kText =
    "\"Export Utility ver. 3.9\"\r\n"
    "\r\n"
    "\"Type:\";\"Mixed Case  \"\r\n"
    "\"Chain Type:\";\"Chain1\"\r\n"
    "\"Thd display:\",\"Ch B\"\r\n"
    "\"Thd display:\",\"Relative \"\r\n"
    "\"Filter A - type:\",\"TRK-BP  \"\r\n"
    "\"Sweep time:\",1.5,\"Sec\"\r\n"
    "\"Reference Upper A\",\"dB\",1.5,-800,20000,abc\r\n";

class LineFinder : public TypeDbState {};

TEST_F(LineFinder, LabelWordsCaseAndFields) {
    const struct {
        LineWords words;
        int value_length;
        bool found;
        const char* label;
        const char* value;
        const char* unit;
    } cases[] = {
        // The type line keeps its case and its 12 characters; "chain" excludes Chain Type.
        {{{"type", "", ""}, {"fil", "chain"}}, 12, true, "\"type:\"", "Mixed Case  ", ""},
        {{{"chain", "type", ""}, {}}, 12, true, "\"chain type:\"", "Chain1\"\r\n", ""},
        // Other values are lowercased and cut to their length.
        {{{"filter a", "type", ""}, {}}, 4, true, "\"filter a - type:\"", "trk-", ""},
        {{{"SWEEP", "Time", ""}, {}}, 4, true, "\"sweep time:\"", "1.5", "sec\"\r\n"},
        {{{"sweep", "format", ""}, {}}, 4, false, "", "", ""},
        // By label: the whole label, quotes, blanks and case aside, one of
        // the alternatives; the type line keeps its case this way too.
        {{{}, {}, "Type:"}, 12, true, "\"type:\"", "Mixed Case  ", ""},
        {{{}, {}, "Sweep Time|Sweep time:"}, 4, true, "\"sweep time:\"", "1.5", "sec\"\r\n"},
        {{{}, {}, "Filter A"}, 8, false, "", "", ""},
        {{{}, {}, "Reference Upper"}, 8, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SearchPlace place;
        FoundLine line;
        EXPECT_EQ(find_setup_line(kText, place, line, c.value_length, 18, c.words), c.found);
        if (!c.found) {
            EXPECT_EQ(place.pos, 0);
            continue;
        }
        EXPECT_EQ(line.label, c.label);
        EXPECT_EQ(line.value, c.value);
        EXPECT_EQ(line.unit, c.unit);
    }
}

// A quoted text holding the delimiter is one field, so that a description
// written with a comma comes back whole; its smoothing twin still splits.
TEST_F(LineFinder, AQuotedTextKeepsItsDelimiters) {
    const struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"\"Description:\",\"Demo, 20 units\"\r\n", {"\"Description:\"", "\"Demo, 20 units\"\r\n"}},
        {"\"Description:\";\"a;b\";\r\n", {"\"Description:\"", "\"a;b\"", "\r\n"}},
        {"\"Data smooth A:\",\"1/12\",\"Octave\"\r\n",
         {"\"Data smooth A:\"", "\"1/12\"", "\"Octave\"\r\n"}},
        {"\"Sweep time:\",1.5,\"Sec\"", {"\"Sweep time:\"", "1.5", "\"Sec\""}},
        // A quote that never closes before a delimiter: split as before.
        {"\"Memo:\",\"open, end\r\n", {"\"Memo:\"", "\"open", " end\r\n"}},
    };
    for (const auto& c : cases) {
        const auto f = line_fields(c.line);
        EXPECT_EQ(std::vector<std::string>(f.begin(), f.end()), c.fields) << c.line;
    }
}

TEST_F(LineFinder, TheLimitDecidesHowThePositionMoves) {
    const LineWords thd{{"thd", "display", ""}, {}};
    FoundLine line;
    SearchPlace walk{0, 0};
    ASSERT_TRUE(find_setup_line(kText, walk, line, 10, 0, thd));
    EXPECT_EQ(line.value, "ch b\"\r\n");
    ASSERT_TRUE(find_setup_line(kText, walk, line, 10, 0, thd));
    EXPECT_EQ(line.value, "relative \"");
    EXPECT_FALSE(find_setup_line(kText, walk, line, 10, 0, thd));

    // An end position: the same line twice, the position kept.
    SearchPlace bounded{0, static_cast<std::int64_t>(kText.size())};
    ASSERT_TRUE(find_setup_line(kText, bounded, line, 10, 0, thd));
    ASSERT_TRUE(find_setup_line(kText, bounded, line, 10, 0, thd));
    EXPECT_EQ(line.value, "ch b\"\r\n");
    EXPECT_EQ(bounded.pos, 0);
    // An end before the line: not found.
    SearchPlace short_reach{0, 20};
    EXPECT_FALSE(find_setup_line(kText, short_reach, line, 10, 0, thd));

    // -1 reads one line and stands on it.
    const std::int64_t type_at = static_cast<std::int64_t>(kText.find("\"Type:\""));
    SearchPlace probe{type_at, -1};
    ASSERT_TRUE(find_setup_line(kText, probe, line, 12, 0, {{"type", "", ""}, {"fil", "chain"}}));
    EXPECT_EQ(probe.pos, type_at);
    SearchPlace probe_next{type_at + 1, -1};
    EXPECT_FALSE(find_setup_line(kText, probe_next, line, 12, 0, {{"chain", "", ""}, {}}));
}

TEST_F(LineFinder, TwoHundredLinesAreTheReach) {
    std::string text;
    for (int i = 0; i < 199; ++i) text += "\"Filler:\",1\r\n";
    text += "\"Target:\",7\r\n\"Late:\",8\r\n";
    SearchPlace place;
    FoundLine line;
    EXPECT_TRUE(find_setup_line(text, place, line, 4, 0, {{"target", "", ""}, {}}));
    place = {};
    EXPECT_FALSE(find_setup_line(text, place, line, 4, 0, {{"late", "", ""}, {}}));
    // A long line is read in pieces, each counted as a line.
    const std::string long_line = "\"Long:\",\"" + std::string(600, 'x') + "\"\r\n\"After:\",1\r\n";
    place = {};
    EXPECT_TRUE(find_setup_line(long_line, place, line, 254, 0, {{"after", "", ""}, {}}));
}

TEST_F(LineFinder, CurveRowsAreBounded) {
    SearchPlace place;
    FoundLine line;
    EXPECT_EQ(read_curve_row(kText, place, line, 10, {{"reference", "upper", "a"}, {}}, "db"), 4);
    EXPECT_DOUBLE_EQ(g_transfer.import_row_buffer[0], 1.5);
    EXPECT_DOUBLE_EQ(g_transfer.import_row_buffer[1], -720);
    EXPECT_DOUBLE_EQ(g_transfer.import_row_buffer[2], 10000);
    EXPECT_DOUBLE_EQ(g_transfer.import_row_buffer[3], 0);
    place = {};
    EXPECT_EQ(read_curve_row(kText, place, line, 10, {{"reference", "upper", "a"}, {}}, "volt"), 0);
}

TEST(FindTextNocase, Offsets) {
    EXPECT_EQ(find_text_nocase("Relative%", "RELATIVE%"), 0u);
    EXPECT_EQ(find_text_nocase("abc", ""), 0u);
    EXPECT_EQ(find_text_nocase("ab", "abc"), std::nullopt);
    EXPECT_EQ(find_text_nocase("xxOnx", "on"), 2u);
}

TEST_F(LineFinder, ValueParsers) {
    TypeSetup& t = g_typedb.loaded.setup;
    parse_channel_unit(g_typedb.loaded, 0, "6", "dB SPL");
    EXPECT_EQ(t.group_enabled[0][0], 1);
    EXPECT_EQ(t.spl_scale[0][0], 1);
    EXPECT_EQ(t.channel_gain[0][0], 9);
    parse_channel_unit(g_typedb.loaded, 1, "0.5", "Volt");
    EXPECT_EQ(t.lin_log[0][1], 1);
    EXPECT_EQ(t.channel_gain[0][1], 9);
    parse_channel_unit(g_typedb.loaded, 1, "500", "mV");
    EXPECT_EQ(t.channel_gain[0][1], 9);
    parse_channel_unit(g_typedb.loaded, 2, "500", "ohm");
    EXPECT_EQ(t.lin_log[0][2], 1);
    EXPECT_EQ(t.channel_gain[0][2], 3);
    parse_channel_unit(g_typedb.loaded, 3, "0", "OFF");
    EXPECT_EQ(t.group_enabled[0][3], 0);

    parse_input_mux(g_typedb.loaded, 0, "0");
    EXPECT_EQ(t.channel_options.MUX[0][0], 11);
    parse_input_mux(g_typedb.loaded, 0, "7");
    EXPECT_EQ(t.channel_options.MUX[0][0], 23);

    const struct {
        const char* value;
        int index;  // -1: unchanged
    } scales[] = {{"125", 24}, {"150", 22}, {"100", 3}, {"-50", 18}, {"181", -1}};
    for (const auto& c : scales) {
        t.spl_gain[0][0] = 77;
        parse_relative_scale(g_typedb.loaded, 0, c.value);
        EXPECT_EQ(t.spl_gain[0][0], c.index == -1 ? 77 : c.index) << c.value;
    }

    const struct {
        const char* value;
        int type;
    } filters[] = {
        {"trk-hp++", 4}, {"mod-hp  ", 8}, {"fix-bp", 0}, {"fix-hp~ ", 6}, {"trk-bp  ", 1}};
    for (const auto& c : filters) {
        parse_filter_type(g_typedb.loaded, 0, c.value);
        EXPECT_EQ(t.filter_type[0][0], c.type) << c.value;
    }
    const struct {
        const char* value;
        int har;
    } harmonics[] = {{"0", 1}, {"15", 12}, {"off", 0}, {"x", 1}, {" 3", 3}};
    for (const auto& c : harmonics) {
        parse_filter_harmonic(g_typedb.loaded, 0, c.value);
        EXPECT_EQ(t.filter_har[0][0], c.har) << c.value;
    }
    // The relative gain comes back to the count of steps the export wrote.
    t.lin_log[0][3] = 0;
    t.spl_gain[0][3] = 3;
    t.channel_gain[0][3] = 4;
    parse_relative_gain(g_typedb.loaded, 3, " 121.95");
    EXPECT_EQ(t.channel_options.SPL_OLD[0][3], 100);
    parse_relative_gain(g_typedb.loaded, 3, "900");
    EXPECT_EQ(t.channel_options.SPL_OLD[0][3], 511);
    parse_relative_gain(g_typedb.loaded, 3, "OFF");
    EXPECT_EQ(t.channel_options.SPL_OLD[0][3], 0);

    parse_data_smoothing(g_typedb.loaded, GROUP_THD, "1/12");
    parse_ref_smoothing(g_typedb.loaded, GROUP_THD, "off");
    EXPECT_EQ(t.smooth_d[0][0][GROUP_THD], 3);
    EXPECT_EQ(t.smooth_r[0][0][GROUP_THD], 0);
}

// The multiplexer lines number the inputs 1 to 6, the two banks changing
// places while the inputs are swapped: the number written is the number read
// back, a code of no input is written 0, and a number past the inputs is read
// as the nearer end (the parser says so, for the change log).
TEST_F(LineFinder, TheMultiplexLinesNumberTheInputsEitherBankFirst) {
    const struct {
        std::int16_t code;
        long input, swapped;
    } written[] = {{11, 1, 4}, {12, 2, 5}, {13, 3, 6}, {21, 4, 1}, {22, 5, 2},
                   {23, 6, 3}, {14, 0, 0}, {10, 0, 0}, {0, 0, 0}};
    TypeSetup& t = g_typedb.loaded.setup;
    for (const auto& w : written)
        for (const bool swap : {false, true}) {
            SCOPED_TRACE(std::to_string(w.code) + (swap ? " swapped" : ""));
            g_settings.swap_inputs = swap ? 1 : 0;
            const long input = swap ? w.swapped : w.input;
            EXPECT_EQ(mux_input_number(w.code, swap), input);
            if (input == 0) continue;
            EXPECT_FALSE(parse_input_mux(g_typedb.loaded, 1, " " + std::to_string(input)));
            EXPECT_EQ(t.channel_options.MUX[0][1], w.code);
        }
    const struct {
        const char* value;
        bool swap;
        std::int16_t code;
    } beyond[] = {{"0", false, 11}, {"-5", false, 11}, {"7", false, 23}, {"99999999999", false, 23},
                  {"0", true, 21},  {"7", true, 13},   {"-40", true, 21}};
    for (const auto& b : beyond) {
        g_settings.swap_inputs = b.swap ? 1 : 0;
        EXPECT_TRUE(parse_input_mux(g_typedb.loaded, 3, b.value)) << b.value;
        EXPECT_EQ(t.channel_options.MUX[0][3], b.code) << b.value << (b.swap ? " swapped" : "");
    }
    g_settings.swap_inputs = 0;
}

// Channel C's line writes the top of its range: the first range of each top
// is read back, and a value that is no top leaves the first range.
TEST_F(LineFinder, ChannelCIsReadByTheTopsItsLineWrites) {
    const struct {
        const char* value;
        const char* unit;
        int gain;
    } cases[] = {{"50", "dB", 0},   {"60.0", "dB", 3},  {"70.4", "dB", 6}, {"80", "dB", 0},
                 {"500", "Ohm", 3}, {"5000", "Ohm", 6}, {"55", "Ohm", 0},  {"-50", "dB", 0}};
    for (const auto& c : cases) {
        g_typedb.loaded.setup.channel_gain[0][2] = 8;
        parse_channel_unit(g_typedb.loaded, 2, c.value, c.unit);
        EXPECT_EQ(g_typedb.loaded.setup.channel_gain[0][2], c.gain) << c.value << " " << c.unit;
    }
}

}  // namespace
