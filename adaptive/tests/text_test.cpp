// The adaptive section of the type text, against files written by an
// independent writer of the format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "adaptive/engine.h"
#include "adaptive/text.h"
#include "adaptive_fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/testing/build_paths.h"

namespace {

// Binary mode keeps the CR LF line ends as they stand on disk, which a byte-for-byte comparison
// needs. A file that can't be opened gives an empty string, so a missing golden file shows up as a
// failed comparison and not as a crash.
std::string golden(const std::string& name) {
    std::FILE* f = std::fopen((std::string(Z950_TEST_DATA) + "/" + name).c_str(), "rb");
    std::string bytes;
    if (!f) return bytes;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

// The tests share the global g_typedb.loaded and work on system 0 of it. The import tests follow
// one order: write a file to `path`, name the type with set_type, fill system 0 with the marker 7
// by clear_system0, import, then compare. Without the marker, values left by an earlier import
// could pass for freshly read ones.
class Text : public AdaptiveTest {
  protected:
    // System 0 as the golden files' writer fills it for `seed`.
    static void load(int seed, const char* name, int points) {
        set_type(0, name, points);
        g_typedb.loaded.setup.AI_ON[0] = seed % 2;
        for (int k = 0; k < AI_KINDS; ++k) {
            // The two flags have opposite parity, so for any kind exactly one of them is on and a
            // mix-up of the two shows. With seed 1, kind 0 gets available 1 and limits 0, kind 1
            // the reverse.
            g_typedb.loaded.setup.ai_kind_available[0][k] = (k + seed) % 2;
            g_typedb.loaded.setup.ai_limits_on[0][k] = (k + seed + 1) % 2;
            g_typedb.loaded.setup.ai_count_x[0][k] = seed * 1000 + k;
            g_typedb.loaded.setup.ai_count_r[0][k] = seed * 2000 + k * 3;
            for (int i = 0; i < AI_POINTS; ++i) {
                // The remainder keeps the values within 0..4095, inside the range the import
                // accepts without a note. Seed 1, kind 8, point 12 gives 13 + 4000 + 84 = 4097,
                // stored as 1. Seed, kind and point all enter the sum, so data from a wrong
                // section, kind or position gives another number.
                ref_avg(0, k)[i] = static_cast<std::int16_t>((seed * 13 + k * 500 + i * 7) % 4096);
                run_avg(0, k)[i] = static_cast<std::int16_t>((seed * 29 + k * 300 + i * 11) % 4096);
            }
        }
    }
    static void clear_system0() {
        // 7 is neither 0 nor 1, so a flag that the import left alone can be told from one it
        // stored as off or on.
        g_typedb.loaded.setup.AI_ON[0] = 7;
        for (int k = 0; k < AI_KINDS; ++k)
            g_typedb.loaded.setup.ai_kind_available[0][k] =
                g_typedb.loaded.setup.ai_limits_on[0][k] = g_typedb.loaded.setup.ai_count_x[0][k] =
                    g_typedb.loaded.setup.ai_count_r[0][k] = 7;
        // The block is filled across all its 4500 values and not just up to POINT, because
        // expect_loaded also looks at the first value past the imported points.
        std::fill(g_typedb.loaded.curves.ai_ave_U_data[0],
                  g_typedb.loaded.curves.ai_ave_U_data[0] + 4500, std::int16_t{7});
        std::fill(g_typedb.loaded.curves.ai_ave_R_data[0],
                  g_typedb.loaded.curves.ai_ave_R_data[0] + 4500, std::int16_t{7});
    }
    // Whether system 0 holds what `load` put there for the first `points`.
    static void expect_loaded(int seed, int points) {
        // These formulas repeat those in load and must change together with them.
        EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], seed % 2);
        for (int k = 0; k < AI_KINDS; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][k], (k + seed) % 2);
            EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][k], (k + seed + 1) % 2);
            EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][k], seed * 1000 + k);
            EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][k], seed * 2000 + k * 3);
            // Point 125 is tested whatever the length, so `points` has to be at least 126; for 126
            // it is also the last point.
            for (int i : {0, 125, points - 1}) {
                EXPECT_EQ(ref_avg(0, k)[i], (seed * 13 + k * 500 + i * 7) % 4096) << i;
                EXPECT_EQ(run_avg(0, k)[i], (seed * 29 + k * 300 + i * 11) % 4096) << i;
            }
            // The import must stop at POINT, so the next value still holds the marker. This needs
            // `points` below AI_POINTS, or the index would leave the kind's own curve.
            EXPECT_EQ(ref_avg(0, k)[points], 7) << "past POINT";
        }
    }
    const std::string path = "C:\\HOME\\V7export.tai";
};

TEST_F(Text, ExportWritesTheFormatByteForByte) {
    struct Case {
        const char* file;
        // Delimiter 0 separates by comma and 1 by semicolon, as the texts searched for in the
        // other tests show.
        int delimiter, line_length;
    } cases[] = {
        {"two_types_limited.tai", 1, 1},
        {"one_type_comma.tai", 0, 1},
        {"one_type_rows.tai", 2, 0},
    };
    // The section's file keeps the folder and base name of the type text; only the extension
    // changes from txt to tai.
    EXPECT_EQ(ai_text_path("C:\\HOME\\V7export.txt"), path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = c.file;
        // export_ai_text appends to the string it is given, so every case starts with an empty
        // one.
        std::string out;
        if (name == "two_types_limited.tai") {
            load(1, "ALPHA", 127);
            // The third argument is 1 for the first type put into a text and 0 for the one that
            // follows. System 0 is loaded anew between the calls, so each section has to be
            // complete when its call returns.
            export_ai_text(g_typedb.loaded, 1, out, c.delimiter, c.line_length);
            load(2, "BETA", 127);
            export_ai_text(g_typedb.loaded, 0, out, c.delimiter, c.line_length);
        } else if (name == "one_type_comma.tai") {
            load(3, "GAMMA", 126);
            export_ai_text(g_typedb.loaded, 1, out, c.delimiter, c.line_length);
        } else {
            load(4, "DELTA", 200);
            export_ai_text(g_typedb.loaded, 1, out, c.delimiter, c.line_length);
        }
        EXPECT_EQ(out, golden(c.file));
    }
}

TEST_F(Text, EachTypeOfAnExportCarriesItsOwnData) {
    open_new_group();
    // ALPHA has averages of channel A; BETA none at all.
    set_type(0, "ALPHA", 20);
    g_typedb.loaded.setup.ai_kind_available[0][0] = 1;
    g_typedb.loaded.setup.ai_count_r[0][0] = 5;
    // Different numbers for the two curve sets let the search below tell the run averages, 2222,
    // from the others.
    std::fill(g_typedb.loaded.curves.ai_ave_U_data[0],
              g_typedb.loaded.curves.ai_ave_U_data[0] + 4500, std::int16_t{1111});
    std::fill(g_typedb.loaded.curves.ai_ave_R_data[0],
              g_typedb.loaded.curves.ai_ave_R_data[0] + 4500, std::int16_t{2222});
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    // No setup record or curves are written for BETA, so loading it for export has nothing stored
    // to take.
    set_type(0, "BETA", 20);
    std::string text;
    for (const char* name : {"ALPHA", "BETA"}) {
        set_type(0, name, 20);
        // System 0 still holds ALPHA's counts and curves when BETA's turn comes. The load has to
        // replace them even though BETA has none, or they would be exported under BETA's name.
        load_ai_for_export(g_typedb.loaded, name);
        export_ai_text(g_typedb.loaded, std::string(name) == "ALPHA", text, 1, 1);
    }
    // The closing quote is left out of the search because the format pads the name with blanks.
    // BETA is the last type, so everything from this position on belongs to it.
    const std::size_t beta = text.find("\"Type:\";\"BETA");
    ASSERT_NE(beta, std::string::npos);
    // This shows that averages do reach the text; without it the absence checked next would prove
    // nothing.
    EXPECT_NE(text.find(";2222;2222", 0), std::string::npos);
    EXPECT_EQ(text.find(";2222", beta), std::string::npos) << "BETA shows no average of ALPHA";
    // ALPHA's count here was 5, so 0 shows that the counts were replaced as well as the curves.
    EXPECT_NE(text.find("\"ChA Run test:\";\"0\"", beta), std::string::npos);
}

TEST_F(Text, ImportReadsTheSectionOfItsTypeWhereverItStands) {
    struct Case {
        const char* file;
        const char* type;
        int seed, points;
    } cases[] = {
        {"two_types_limited.tai", "ALPHA", 1, 127},
        {"two_types_limited.tai", "BETA", 2, 127},  // the second section of an export
        {"one_type_comma.tai", "GAMMA", 3, 126},
        {"one_type_rows.tai", "DELTA", 4, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(sys::write_all(path, golden(c.file)));
        // The import picks the section by the type name set here, which is how the same file
        // yields seed 1 for ALPHA and seed 2 for BETA.
        set_type(0, c.type, c.points);
        clear_system0();
        const AiTextRead read = import_ai_text(g_typedb.loaded, path, 1);
        EXPECT_TRUE(read.found);
        EXPECT_TRUE(read.refusal.empty() && read.notes.empty()) << read.refusal;
        expect_loaded(c.seed, c.points);
    }
}

TEST_F(Text, AnImportWithoutItsSectionReadsNothing) {
    ASSERT_TRUE(sys::write_all(path, golden("two_types_limited.tai")));
    set_type(0, "GAMMA", 127);
    clear_system0();
    // The file holds only ALPHA and BETA.
    EXPECT_FALSE(import_ai_text(g_typedb.loaded, path, 1).found);
    EXPECT_FALSE(import_ai_text(g_typedb.loaded, "C:\\HOME\\missing.tai", 1).found);
    // ALPHA does stand in the file, so the last argument, 0, is the only reason left for finding
    // nothing.
    set_type(0, "ALPHA", 127);
    EXPECT_FALSE(import_ai_text(g_typedb.loaded, path, 0).found) << "no type imported";
    // The marker was set before the three imports, so this one check covers them all.
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 7);
    EXPECT_EQ(ref_avg(0, 0)[0], 7);
}

TEST_F(Text, ImportTakesWhatItFindsAndLeavesTheRest) {
    // An older section: no R-23 rows, a flag text without "off", curve values
    // out of range and a row shorter than POINT.
    const std::string text =
        "\"Ai-Export Utility ver. 1.0\"\r\n\r\n"
        "\"Type:\";\"ALPHA       \"\r\n"
        "\"Ai mode:\";\"\"\r\n"
        "\"ChA Util active:\";\"OFF\"\r\n"
        "\"ChA Run active:\";\"ON \"\r\n"
        "\"ChA Util test:\";\"  12\"\r\n"
        "\"ChA Run test:\";\"345\"\r\n"
        "\r\n\"ChA Util Ave \";\"     \";5000;-3;x;17\r\n"
        "\"ChA Run Ave \";\"     \";1;2;3;4;5\r\n\r\n\r\n";
    ASSERT_TRUE(sys::write_all(path, text));
    // POINT is 5 while the Util row has four values and the Run row five, so only the Util curve
    // is left with an unread point.
    set_type(0, "ALPHA", 5);
    clear_system0();
    const AiTextRead read = import_ai_text(g_typedb.loaded, path, 1);
    EXPECT_TRUE(read.found);
    // A flag text that is neither word is on, with a line. A value reads as
    // the number it begins with (0 where none), limited to 0..4096; each
    // with a line.
    EXPECT_EQ(
        read.notes,
        (std::vector<std::string>{
            "Line 4 \"Ai mode:\": stored as ON\n",
            "Line 10 \"ChA Util Ave \": 1 value not a whole number, read as the number it "
            "begins with (0: none)\n",
            "Line 10 \"ChA Util Ave \": 2 values outside 0..4096, read as the nearer end\n"}));
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 1);
    // The "Util active" row sets ai_kind_available and the "Run active" row ai_limits_on. The
    // blank after ON, like the blanks before 12 in the count row, is accepted without a note.
    EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][0], 12);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][0], 345);
    EXPECT_EQ(ref_avg(0, 0)[0], 4096);
    EXPECT_EQ(ref_avg(0, 0)[1], 0);
    EXPECT_EQ(ref_avg(0, 0)[2], 0);
    EXPECT_EQ(ref_avg(0, 0)[3], 17);
    EXPECT_EQ(ref_avg(0, 0)[4], 7) << "a short row leaves the rest";
    EXPECT_EQ(run_avg(0, 0)[4], 5);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][8], 7) << "R-23 not in the file";
    EXPECT_EQ(run_avg(0, 8)[0], 7);
}

// A count is the number of units the program counted: every count up to
// its maximum comes back exactly, one it never keeps refuses the section
// and leaves system 0 as it was.
TEST_F(Text, CountsComeBackExactlyOrRefuseTheSection) {
    set_type(0, "ALPHA", 10);
    for (int k = 0; k < AI_KINDS; ++k) {
        // Kind 0 takes both ends of the range, the maximum and 0. The others get values that
        // differ by kind, such as 108642 for kind 2, which 16 bits could not hold.
        g_typedb.loaded.setup.ai_count_x[0][k] = k == 0 ? AI_COUNT_MAX : k * 54321;
        g_typedb.loaded.setup.ai_count_r[0][k] = k == 0 ? 0 : AI_COUNT_MAX - k;
    }
    std::string good;
    export_ai_text(g_typedb.loaded, 1, good, 0, 0);
    ASSERT_TRUE(sys::write_all(path, good));
    clear_system0();
    ASSERT_TRUE(import_ai_text(g_typedb.loaded, path, 1).refusal.empty());
    for (int k = 0; k < AI_KINDS; ++k) {
        EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][k], k == 0 ? AI_COUNT_MAX : k * 54321);
        EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][k], k == 0 ? 0 : AI_COUNT_MAX - k);
    }

    const std::string line = "\"ChB Run test:\",\"" + std::to_string(AI_COUNT_MAX - 1) + "\"";
    // The cases below cut the text at this line, so a miss must end the test here; the pieces
    // would otherwise be cut in the wrong places.
    ASSERT_NE(good.find(line), std::string::npos);
    const std::string outside = "the count lies outside 0.." + std::to_string(AI_COUNT_MAX);
    const struct {
        std::string written;
        const char* why;
        std::string said;
    } cases[] = {
        {"3000000000", "held by no 32-bit count", outside},
        {"12345678901", "longer than the ten characters of the format", outside},
        {std::to_string(AI_COUNT_MAX + 1), "the program's maximum plus one", outside},
    };
    for (const auto& c : cases) {
        // Just this one value is exchanged. The rest of the section is known to import, so a
        // refusal can come from this row alone.
        const std::string text = good.substr(0, good.find(line)) + "\"ChB Run test:\",\"" +
                                 c.written + "\"" + good.substr(good.find(line) + line.size());
        ASSERT_TRUE(sys::write_all(path, text));
        clear_system0();
        const AiTextRead read = import_ai_text(g_typedb.loaded, path, 1);
        // The expected line number is one more than the line feeds before the label, so it stays
        // right if rows are added above.
        const std::size_t n =
            1 + std::count(text.begin(), text.begin() + text.find("\"ChB Run test"), '\n');
        EXPECT_EQ(read.refusal,
                  "Line " + std::to_string(n) + ", \"ChB Run test:\" " + c.written + ": " + c.said)
            << c.why;
        // The section holds good values for these fields, so finding 7 in them shows that a
        // refusal stores nothing, not even what was readable.
        EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 7) << c.why;
        EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[0][0], 7) << c.why;
        EXPECT_EQ(ref_avg(0, 0)[0], 7) << c.why;
    }

    // A count reads up to its first other character, 0 where no digit starts
    // it, and a negative one (-1294967296: as a 32-bit count would wrap one)
    // as 0, as the table reads it; each with a line.
    const struct {
        // 3000000000 - 4294967296 = -1294967296, so the last case is the refused 3000000000 above
        // as a wrapped 32-bit number. Written with its sign it is merely negative and reads as 0.
        const char* written;
        int count;
        // An empty note means that none is expected: a count left blank becomes 0 silently.
        std::string note;  // after the line's label and value
    } counts[] = {
        {"12x", 12, "read as 12, the number it begins with"},
        {"12abc", 12, "read as 12, the number it begins with"},
        {"****", 0, "read as 0, the number it begins with"},
        {"", 0, ""},
        {"-5", 0, "AI_NR1 -5 is read as 0"},
        {"-1294967296", 0, "AI_NR1 -1294967296 is read as 0"},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.written);
        const std::string text = good.substr(0, good.find(line)) + "\"ChB Run test:\",\"" +
                                 c.written + "\"" + good.substr(good.find(line) + line.size());
        ASSERT_TRUE(sys::write_all(path, text));
        clear_system0();
        const AiTextRead read = import_ai_text(g_typedb.loaded, path, 1);
        EXPECT_TRUE(read.refusal.empty()) << read.refusal;
        EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][1], c.count);
        const std::size_t n =
            1 + std::count(text.begin(), text.begin() + text.find("\"ChB Run test"), '\n');
        // A note has no comma after the line number and ends with a line feed, unlike the refusal
        // text above.
        const std::vector<std::string> named{"Line " + std::to_string(n) + " \"ChB Run test:\" " +
                                             c.written + ": " + c.note + "\n"};
        EXPECT_EQ(read.notes, c.note.empty() ? std::vector<std::string>{} : named);
    }
}

// A curve row's values read as the section's reader reads them: each the
// number it begins with, limited to 0..4096, the ends of the averages' scale
// and one past it, with a line; none refuses the section.
TEST_F(Text, CurveValuesAreLimitedToTheAveragesScale) {
    set_type(0, "ALPHA", 5);
    const auto section = [](const std::string& values) {
        return "\"Ai-Export Utility ver. 1.0\"\r\n\r\n"
               "\"Type:\";\"ALPHA       \"\r\n"
               "\r\n\"ChA Util Ave \";\"     \";" +
               values + "\r\n\r\n\r\n";
    };
    const std::string limited =
        "Line 5 \"ChA Util Ave \": 1 value outside 0..4096, read as the "
        "nearer end\n";
    const struct {
        const char* values;
        // Points 0 and 2 are compared, so a limited value is seen both at the start of a row and
        // inside it. In "1;2;-1000;3;4" the first stays 1 and the third becomes 0.
        std::int16_t first, third;
        std::vector<std::string> notes;
    } cases[] = {
        {"4095;1;2;3;4", 4095, 2, {}},
        {"4096;1;2;3;4", 4096, 2, {}},
        {"-1;1;2;3;4", 0, 2, {limited}},
        {"5000;1;2;3;4", 4096, 2, {limited}},
        {"9999;1;2;3;4", 4096, 2, {limited}},
        {"1;2;-1000;3;4", 1, 0, {limited}},
        {"12ab;2;3;4;5",
         12,
         3,
         {"Line 5 \"ChA Util Ave \": 1 value not a whole number, read as the number it begins "
          "with (0: none)\n"}},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(sys::write_all(path, section(k.values)));
        // None of the expected values is 7, so a row that was not stored would fail the
        // comparison.
        clear_system0();
        const AiTextRead read = import_ai_text(g_typedb.loaded, path, 1);
        EXPECT_TRUE(read.refusal.empty()) << k.values << ": " << read.refusal;
        EXPECT_EQ(read.notes, k.notes) << k.values;
        EXPECT_EQ(ref_avg(0, 0)[0], k.first) << k.values;
        EXPECT_EQ(ref_avg(0, 0)[2], k.third) << k.values;
    }
}

}  // namespace
