// The record description on a small record of its own: what every table
// built on it relies on.

#include <gtest/gtest.h>

#include <cstring>

#include "record_map.h"
#include "typedb/record.h"

namespace {

struct Sample {
    std::int16_t count[2];
    std::int32_t code[2];
    double level[2];
    double slope[2];
    char label[2][9];
    std::int16_t kept[2];
    std::int16_t base;
    std::int16_t bits[2];
};
Sample g_sample;

template <auto M>
Held at(const RecordPlace& p) {
    return Held(&(g_sample.*M)[p.s]);
}

long at_least_5(long v, const RecordPlace&) {
    return v < 5 ? 5 : v;
}
long plus_base(long v, const RecordPlace&) {
    return v + g_sample.base;
}
long never_zero(long v) {
    return v == 0 ? 1 : v;
}
std::string upper_first(std::string_view v) {
    std::string s(v.substr(0, v.find_last_not_of(' ') + 1));
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}
void split_bits(long v, const RecordPlace& p) {
    g_sample.bits[p.s] = static_cast<std::int16_t>(v & 3);
}
long joined_bits(const RecordPlace& p) {
    return g_sample.bits[p.s] + 4;
}
long ten_times_code(const RecordIn& r) {
    return r.number("CODE", false).value_or(0) * 10;
}

constexpr FieldDef kLayout[] = {
    text("LABEL", 8, at<&Sample::label>).cleaned(upper_first),
    num("COUNT", 3, at<&Sample::count>).rule(at_least_5).missing_as(2).upgrade_as(-1),
    num("CODE", 4, at<&Sample::code>).rule(plus_base).missing_held(),
    num("LEVEL", 7, at<&Sample::level>).scaled(100).on_write(never_zero),
    num("SLOPE", 8, at<&Sample::slope>).times(10).truncated().upgrade_from(ten_times_code),
    num("KEPT", 2, at<&Sample::kept>).missing_kept(),
    num("BITS", 1).hooks(split_bits, joined_bits).may_lack(),
    num("SPARE", 1),
};

class RecordTest : public ::testing::Test {
  protected:
    void SetUp() override { std::memset(&g_sample, 0, sizeof g_sample); }
};

TEST_F(RecordTest, ReadAppliesRulesScalesAndMissingValues) {
    RecordMap r(kLayout);
    r.set_text("LABEL", "probe");
    r.set_number("COUNT", 3);
    r.set_number("CODE", 40);
    r.set_number("LEVEL", 29);
    r.set_number("SLOPE", 3);
    r.set_number("BITS", 7);
    g_sample.base = 2;
    read_record(r, kLayout, {.s = 1});
    EXPECT_STREQ(g_sample.label[1], "Probe");
    EXPECT_EQ(g_sample.count[1], 5);
    EXPECT_EQ(g_sample.code[1], 42);
    EXPECT_EQ(g_sample.level[1], 29 / 100.0);  // divided, as designed
    EXPECT_EQ(g_sample.slope[1], 3 * 0.1);     // multiplied: not 0.3
    EXPECT_EQ(g_sample.bits[1], 3);
    EXPECT_EQ(g_sample.count[0], 0);

    // A table without the fields.
    RecordMap older(kLayout);
    for (const char* name : {"COUNT", "CODE", "KEPT", "LABEL"}) older.erase(name);
    g_sample.code[0] = 7;
    g_sample.kept[0] = 9;
    read_record(older, kLayout, {.s = 0});
    EXPECT_EQ(g_sample.count[0], 5);  // 2, then the rule
    EXPECT_EQ(g_sample.code[0], 9);   // held 7 through the rule
    EXPECT_EQ(g_sample.kept[0], 9);
    EXPECT_STREQ(g_sample.label[0], "");
}

TEST_F(RecordTest, WriteRoundsOrTruncatesAndSkipsWhatTheTableLacks) {
    std::strcpy(g_sample.label[0], "Mid");
    g_sample.count[0] = 12;
    g_sample.level[0] = 0.004;  // rounds to 0, written as 1
    g_sample.slope[0] = 1.29;   // truncated to 12
    g_sample.bits[0] = 2;
    RecordMap w(kLayout);
    w.erase("BITS");
    write_record(w, kLayout, {.s = 0});
    EXPECT_EQ(w.text("LABEL"), "Mid     ");
    EXPECT_EQ(w.number("COUNT"), 12);
    EXPECT_EQ(w.number("LEVEL"), 1);
    EXPECT_EQ(w.number("SLOPE"), 12);
    EXPECT_FALSE(w.has("BITS"));

    RecordMap with_bits(kLayout);
    g_sample.level[0] = -2.125;
    write_record(with_bits, kLayout, {.s = 0});
    EXPECT_EQ(with_bits.number("BITS"), 6);
    EXPECT_EQ(with_bits.number("LEVEL"), -213);  // halves away from zero
}

TEST_F(RecordTest, CopyKeepsStoredValuesAndFillsWhatAnOlderLayoutLacks) {
    RecordMap source;
    source.values["LABEL"] = std::string("old one");
    source.values["CODE"] = 31L;
    source.values["LEVEL"] = 999L;
    RecordMap target(kLayout);
    target.set_number("SPARE", 77);  // no upgrade value: left as the record has it
    copy_record(source, target, kLayout);
    EXPECT_EQ(target.text("LABEL"), "old one ");  // unconverted
    EXPECT_EQ(target.number("CODE"), 31);
    EXPECT_EQ(target.number("LEVEL"), 999);
    EXPECT_EQ(target.number("COUNT"), -1);
    EXPECT_EQ(target.number("SLOPE"), 310);
    EXPECT_EQ(target.number("SPARE"), 77);

    // A table's own fallback goes before the fields' values.
    copy_record(source, target, kLayout, [](const FieldDef&) {
        return Fallback{Fallback::Kind::value, 4};
    });
    EXPECT_EQ(target.number("COUNT"), 4);
    EXPECT_EQ(target.number("SLOPE"), 4);
}

}  // namespace
