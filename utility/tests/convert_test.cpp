// The Convert Utility: the line and row formats against golden files, and
// the rules that decide what each record contributes.

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/sys/testing/build_paths.h"
#include "platform/sys/testing/file_size_limit.h"
#include "utility/convert.h"
#include "utility/stat_selection.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

class ConvertTest : public UtilityTest {
  protected:
    static constexpr const char* kOut = "C:\\V7\\V7DAT.txt";

    // A record of each kind the run and older stations wrote.
    static Record full_record(const char* stamp, int base) {
        Record r = production_record("TYPE1", stamp, 4, base);
        r.serial = Serial::digits;
        r.digits = "1234567812345678";
        r.verdicts = "01*000000000";
        r.result_fill = "  125.0 Hz    7.50 ohm";
        r.spl[0] = 1;
        r.curves.clear();
        Curve a = channel(1, 4, base, 0, 8);
        Curve b = channel(2, 4, base + 40, 0, 8);
        b.words[4] = 1;
        Curve c = channel(3, 4, base + 80, 1, 4);
        Curve c2 = channel(5, 4, base + 120, 0, 8);
        c2.level = 3.5;
        Curve ph = channel(6, 4, 2047 + base / 10);
        ph.words[2] = 3;
        Curve thd = channel(7, 4, base + 160, 0, 4);
        thd.words[7] = 1;  // 20 dB pad
        Curve bl = channel(9, 4, 2048 + base);
        Curve r23 = channel(11, 4, 3000 + base);
        r.curves = {a, b, c, c2, ph, thd, bl, r23};
        return r;
    }

    void check_golden(const std::string& name) {
        const std::string golden = std::string(Z950_TEST_DATA) + "/" + name;
        const std::string made = read(kOut);
        if (std::getenv("Z950_WRITE_GOLDEN")) {
            std::FILE* f = std::fopen(golden.c_str(), "wb");
            std::fwrite(made.data(), 1, made.size(), f);
            std::fclose(f);
        }
        std::FILE* f = std::fopen(golden.c_str(), "rb");
        ASSERT_TRUE(f) << golden;
        std::string want;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) want.append(buf, n);
        std::fclose(f);
        EXPECT_EQ(made, want);
    }
};

TEST_F(ConvertTest, TheLineFormat) {
    FileBuilder f;
    f.add(full_record("031524101530", 1000));
    f.add(production_record("OTHER", "031524101600", 4, 10));
    Record older = full_record("031524101700", 1100);
    older.kind = 30;
    older.curves.resize(3);
    older.curves[1].words[4] = 2;
    f.add(older, 3);
    Record legacy;
    legacy.kind = 0;
    legacy.stamp = "0315241018";
    legacy.points = 4;
    legacy.curves = {channel(1, 4, 900, 1, 5)};
    f.add(legacy);
    f.add(full_record("031624080000", 1200));  // after the date range
    StatInput& in = open(f.str());
    std::strcpy(g_utility.select_date[1], "0315241800");
    g_settings.mic_sensitivity[0] = 40;
    g_typedb.loaded.setup.spl_scale[0][0] = 1;
    ASSERT_TRUE(convert_to_lines(g_typedb.loaded, in, kOut, 0, 0, "TYPE1       "));
    check_golden("line_format.txt");
}

TEST_F(ConvertTest, AllTypesWithSemicolonsAndTheLimitedLineLength) {
    FileBuilder f;
    Record a = production_record("TYPE1", "031524101530", 130, 1000);
    f.add(a);
    f.add(production_record("OTHER", "031524101600", 3, 10));
    StatInput& in = open(f.str());
    char all[13] = "\x1bYPE1       ";
    ASSERT_TRUE(convert_to_lines(g_typedb.loaded, in, kOut, 1, 1, all));
    const std::string text = read(kOut);
    EXPECT_EQ(text.find(','), std::string::npos);
    EXPECT_NE(text.find("\r\n\"  \";\"# 126\";"), std::string::npos);
    EXPECT_NE(text.find("\"Type:\";\"OTHER       \""), std::string::npos);
    // A curve of 126 points or fewer is not broken.
    EXPECT_EQ(text.find("# 126", text.find("OTHER")), std::string::npos);
    // Every type is converted to lines, whatever format was asked.
    ASSERT_TRUE(convert_stat_records(g_typedb.loaded, in, kOut, 1, 1, 1, all));
    EXPECT_EQ(read(kOut), text);
}

TEST_F(ConvertTest, NothingToConvert) {
    StatInput& in = open("");
    ASSERT_TRUE(convert_to_lines(g_typedb.loaded, in, kOut, 0, 0, "TYPE1       "));
    EXPECT_EQ(read(kOut), "");
    FileBuilder f;
    f.add(production_record("OTHER", "031524101600", 3, 10));
    StatInput& in2 = open(f.str());
    ASSERT_TRUE(convert_to_lines(g_typedb.loaded, in2, kOut, 0, 0, "TYPE1       "));
    EXPECT_EQ(read(kOut), "\"Convert Utility ver. 3.3\"\r\n\r\n");
    ASSERT_TRUE(sort_convert_records(g_typedb.loaded, in2, "TYPE1       "));
    ASSERT_TRUE(convert_to_rows(g_typedb.loaded, kOut, 0));
    EXPECT_EQ(read(kOut), "");
}

// A record whose start frequency no type can hold is left out, as one whose
// point count cannot be true: its start would wrap in the type's member.
TEST_F(ConvertTest, ARecordWhoseStartNoTypeHoldsIsLeftOut) {
    FileBuilder f;
    Record odd = production_record("TYPE1", "031524101530", 4, 10);
    odd.start = 40000;
    odd.end = 45000;
    f.add(odd);
    f.add(production_record("TYPE1", "031524101600", 4, 20));
    StatInput& in = open(f.str());
    ASSERT_TRUE(convert_to_lines(g_typedb.loaded, in, kOut, 0, 0, "TYPE1       "));
    const std::string text = read(kOut);
    EXPECT_EQ(text.find("40000"), std::string::npos);
    EXPECT_NE(text.find("\"Start frequency:\",20\r\n"), std::string::npos) << text;
}

// Converting onto the statistics file itself, however the target is named,
// is refused before the target is created: the file keeps every byte.
TEST_F(ConvertTest, TheStatisticsFileIsNeverTheTarget) {
    FileBuilder f;
    f.add(full_record("031524101530", 1000)).add(full_record("031524101600", 1100));
    const std::string bytes = f.str();
    write(kStat, bytes);
    ASSERT_TRUE(std::filesystem::create_directories(dir / "drives/c/OTHER"));
    std::filesystem::create_hard_link(dir / "drives/c/V7/V7M_STAT.DAT",
                                      dir / "drives/c/OTHER/LINK.DAT");
    std::filesystem::create_symlink(dir / "drives/c/V7/V7M_STAT.DAT",
                                    dir / "drives/c/OTHER/SYM.txt");
    struct Case {
        const char* target;
        int format;
    } cases[] = {{kStat, 0},
                 {"c:\\v7\\v7m_stat.dat", 1},
                 {"C:\\OTHER\\LINK.DAT", 0},
                 {"C:\\OTHER\\SYM.txt", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        StatInput& in = open(bytes);
        const std::size_t shown = boxes.shown().size();
        EXPECT_FALSE(
            convert_stat_records(g_typedb.loaded, in, c.target, c.format, 0, 0, "TYPE1       "));
        EXPECT_FALSE(convert_to_lines(g_typedb.loaded, in, c.target, 0, 0, "TYPE1       "));
        EXPECT_EQ(read(kStat), bytes);
        ASSERT_EQ(boxes.shown().size(), shown + 2);
        EXPECT_NE(boxes.shown().back().text.find("cannot be the statistical data file"),
                  std::string::npos);
    }
}

// A target that cannot be created or written is named with the system's
// reason, in the line and the row format alike.
TEST_F(ConvertTest, ATargetThatCannotBeWrittenIsNamedWithTheReason) {
    ASSERT_TRUE(std::filesystem::create_directories(dir / "drives/c/V7/FOLDER.txt"));
    struct Case {
        const char* target;
        const char* reason;
    } cases[] = {{"C:\\NO\\SUCH\\V7DAT.txt", "No such file or directory"},
                 {"C:\\V7\\FOLDER.txt", "Is a directory"}};
    FileBuilder f;
    f.add(full_record("031524101530", 1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        for (int format : {0, 1}) {
            StatInput& in = open(f.str());
            const std::size_t shown = boxes.shown().size();
            EXPECT_FALSE(
                convert_stat_records(g_typedb.loaded, in, c.target, format, 0, 0, "TYPE1       "));
            ASSERT_EQ(boxes.shown().size(), shown + 1);
            EXPECT_EQ(boxes.shown().back().text,
                      std::string("Error in Open File\n") + c.target + "\n" + c.reason);
        }
    }
}

// A conversion that does not fit on the disk leaves the file that was there,
// whole, in either format, and says why.
TEST_F(ConvertTest, AConversionThatDoesNotFitLeavesTheFileThatWasThere) {
    FileBuilder f;
    for (int i = 0; i < 20; ++i) f.add(full_record("031524101530", 1000 + i));
    for (int format : {0, 1}) {
        SCOPED_TRACE(format);
        // What the text takes, and the sort file of the row format before it.
        ASSERT_TRUE(convert_stat_records(g_typedb.loaded, open(f.str()), kOut, format, 0, 0,
                                         "TYPE1       "));
        const std::size_t text = read(kOut).size();
        const std::size_t sort =
            format == 1 ? sys::file_size(stat_work_path(kSortFileName)).value_or(0) : 0;
        ASSERT_LT(sort, text);
        write(kOut, "an earlier conversion");
        StatInput& in = open(f.str());
        const std::size_t shown = boxes.shown().size();
        {
            sys::testing::FileSizeLimit full((sort + text) / 2);
            EXPECT_FALSE(
                convert_stat_records(g_typedb.loaded, in, kOut, format, 0, 0, "TYPE1       "));
        }
        ASSERT_EQ(boxes.shown().size(), shown + 1);
        EXPECT_EQ(boxes.shown().back().text,
                  std::string("Error in Write File: ") + kOut + "\nFile too large");
        EXPECT_EQ(read(kOut), "an earlier conversion");
        EXPECT_FALSE(sys::file_exists(std::string(kOut) + "~"));
    }
}

// Columns of records of kinds 32 and 31 by curve id; a record of another
// point count is left out, the records after it still appear.
TEST_F(ConvertTest, TheRowFormat) {
    FileBuilder f;
    f.add(full_record("031524101530", 1000));
    Record other_points = production_record("TYPE1", "031524101540", 5, 10);
    f.add(other_points);
    Record reordered = full_record("031524101550", 1100);
    reordered.kind = 31;
    std::swap(reordered.curves[0], reordered.curves[7]);
    std::swap(reordered.curves[1], reordered.curves[4]);
    f.add(reordered, 2);
    Record c_flag = full_record("031524101600", 1200);
    c_flag.spl[2] = 1;  // channel C's flag is not compared
    f.add(c_flag);
    Record a_flag = full_record("031524101610", 1300);
    a_flag.spl[0] = 0;
    f.add(a_flag);
    StatInput& in = open(f.str());
    g_settings.mic_sensitivity[0] = 40;
    g_typedb.loaded.setup.spl_scale[0][0] = 1;
    ASSERT_TRUE(sort_convert_records(g_typedb.loaded, in, "TYPE1       "));
    // Three records of 8 curves of 4 points in the sort file.
    EXPECT_EQ(read(stat_work_path(kSortFileName)).size(), 58u + 3 * 8 * (20 + 8));
    ASSERT_TRUE(convert_to_rows(g_typedb.loaded, kOut, 0));
    check_golden("row_format.txt");
}

TEST_F(ConvertTest, PointAndBlockTexts) {
    std::memset(g_utility.stat_result_text, 0, sizeof g_utility.stat_result_text);
    g_utility.stat_result_text[11] = '0';
    g_utility.stat_result_text[12] = '1';
    g_utility.stat_result_text[13] = '*';
    EXPECT_STREQ(convert_verdict_word(11), "Ok ");
    EXPECT_STREQ(convert_verdict_word(12), "Rej");
    EXPECT_STREQ(convert_verdict_word(13), "N/A");
    EXPECT_DOUBLE_EQ(raw_to_rel_level(4096, 1), 0.0);
    EXPECT_DOUBLE_EQ(raw_to_rel_level(0, 1), -80.0);
    EXPECT_DOUBLE_EQ(raw_to_rel_level(3072, 2), 100 * std::pow(10.0, -20.0 / 20));
    EXPECT_DOUBLE_EQ(adjust_level_by_scale(4096, 3.5), 3.5);
    g_settings.mic_sensitivity[1] = 38.08;
    EXPECT_EQ(spl_range_text(1, 8), "140");  // 38.08 + 94 + 0 rounded up to tens
    EXPECT_EQ(spl_range_text(1, 0), "180");
    EXPECT_EQ(spl_range_text(1, 17), "90");
}

}  // namespace
}  // namespace utility_test
