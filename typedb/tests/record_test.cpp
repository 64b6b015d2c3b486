// The record description on a small record of its own: what every table
// built on it relies on.

#include <gtest/gtest.h>

#include <climits>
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
    std::int16_t limit[2];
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
long ten_times_code(const RecordIn& r, const RecordIn* own) {
    return r.number("CODE", false).value_or(0) * 10 + (own ? own->number("SPARE").value_or(0) : 0);
}

constexpr FieldDef kLayout[] = {
    text("LABEL", 8, at<&Sample::label>).cleaned(upper_first),
    num("COUNT", 3, at<&Sample::count>).rule(at_least_5, "below 5: 5").missing_as(2).upgrade_as(-1),
    num("CODE", 4, at<&Sample::code>).converted(plus_base).missing_held(),
    num("LEVEL", 7, at<&Sample::level>).scaled(100).on_write(never_zero),
    num("SLOPE", 8, at<&Sample::slope>).times(10).truncated().upgrade_from(ten_times_code),
    num("KEPT", 2, at<&Sample::kept>),
    num("BITS", 1).hooks(split_bits, joined_bits).may_lack(),
    num("SPARE", 1),
    num("LIMIT", 4, at<&Sample::limit>).within(0, 9000),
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
    EXPECT_EQ(g_sample.kept[0], 0);   // its missing value, not what was held
    EXPECT_STREQ(g_sample.label[0], "");
}

// A record the table does not hold reads as one without any field, except
// where a field keeps what the place holds (a table's preset).
TEST_F(RecordTest, AnAbsentRecordReadsAsOneWithoutItsFields) {
    std::memset(&g_sample, 0x5a, sizeof g_sample);
    g_sample.code[1] = 7;
    g_sample.base = 2;
    read_absent_record(kLayout, {.s = 1});
    EXPECT_STREQ(g_sample.label[1], "");
    EXPECT_EQ(g_sample.count[1], 5);  // 2, then the rule
    EXPECT_EQ(g_sample.code[1], 7);   // kept unread: not 7 + 2
    EXPECT_EQ(g_sample.level[1], 0.0);
    EXPECT_EQ(g_sample.kept[1], 0);
    EXPECT_EQ(g_sample.bits[1], 0);
    EXPECT_EQ(g_sample.count[0], 0x5a5a);  // another system untouched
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
    RecordMap own(kLayout);
    own.set_number("SPARE", 5);  // the record's type elsewhere
    copy_record(source, target, kLayout, nullptr, &own);
    EXPECT_EQ(target.text("LABEL"), "old one ");  // unconverted
    EXPECT_EQ(target.number("CODE"), 31);
    EXPECT_EQ(target.number("LEVEL"), 999);
    EXPECT_EQ(target.number("COUNT"), -1);
    EXPECT_EQ(target.number("SLOPE"), 315);
    EXPECT_EQ(target.number("SPARE"), 77);

    // A table's own fallback goes before the fields' values.
    copy_record(source, target, kLayout, [](const FieldDef&) {
        return Fallback{Fallback::Kind::value, 4};
    });
    EXPECT_EQ(target.number("COUNT"), 4);
    EXPECT_EQ(target.number("SLOPE"), 4);
}

// A stored number its member cannot hold, or outside the range the field
// takes, refuses the whole record: nothing of it is stored, the fields read
// before the number included.
TEST_F(RecordTest, ANumberOutOfReachRefusesTheRecordAndStoresNothing) {
    struct Case {
        const char* field;
        long stored;
        long lowest, highest;
    };
    const Case cases[] = {
        {"COUNT", 40000, INT16_MIN, INT16_MAX},  // would be held as -25536
        {"COUNT", 65556, INT16_MIN, INT16_MAX},  // would be held as 20
        {"COUNT", 32768, INT16_MIN, INT16_MAX},
        {"CODE", 2147483647, INT32_MIN, INT32_MAX},  // the rule adds 2 to it
        {"CODE", 3000000000L, INT32_MIN, INT32_MAX},
        {"LIMIT", 9001, 0, 9000},
        {"LIMIT", -1, 0, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.stored));
        std::memset(&g_sample, 0x5a, sizeof g_sample);
        g_sample.base = 2;
        const Sample before = g_sample;
        RecordMap r(kLayout);
        r.set_text("LABEL", "probe");
        r.set_number("KEPT", 3);
        r.set_number(c.field, c.stored);
        const auto refused = read_record(r, kLayout, {.s = 1});
        ASSERT_TRUE(refused.has_value());
        EXPECT_STREQ(refused->field, c.field);
        EXPECT_EQ(refused->value, c.stored);
        EXPECT_EQ(refused->lowest, c.lowest);
        EXPECT_EQ(refused->highest, c.highest);
        EXPECT_EQ(std::memcmp(&g_sample, &before, sizeof before), 0);
    }
    RecordMap edge(kLayout);
    edge.set_number("COUNT", 32767);
    edge.set_number("LIMIT", 9000);
    EXPECT_FALSE(read_record(edge, kLayout, {.s = 0}).has_value());
    EXPECT_EQ(g_sample.count[0], 32767);
    EXPECT_EQ(g_sample.limit[0], 9000);
}

// A number stored as characters the engine would read as another number is
// refused with its characters, the asterisks of a number that did not fit
// included; blanks and a sign read as they say.
TEST_F(RecordTest, CharactersThatAreNoNumberRefuseTheRecord) {
    const struct {
        const char* stored;
        const char* refused;  // empty: read
    } cases[] = {
        {"5abc", "5abc"}, {"1.5", "1.5"}, {"- 5", "- 5"}, {"abcd", "abcd"}, {" 12 ", ""},
        {"-12", ""},      {"+7", ""},     {"   ", ""},    {"****", "****"}, {"12*", "12*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::memset(&g_sample, 0x5a, sizeof g_sample);
        const Sample before = g_sample;
        RecordMap r(kLayout);
        r.values["KEPT"] = std::string(c.stored);
        const auto refused = read_record(r, kLayout, {.s = 0});
        EXPECT_EQ(refused.has_value(), *c.refused != '\0');
        if (!refused) continue;
        EXPECT_EQ(describe(*refused),
                  std::string("KEPT holds \"") + c.refused + "\", which is not a number");
        EXPECT_EQ(std::memcmp(&g_sample, &before, sizeof before), 0);
    }
}

TEST_F(RecordTest, TheCheckNamesRefusalsAndRepairsButNotConversions) {
    RecordMap r(kLayout);
    r.set_number("COUNT", 3);
    r.set_number("CODE", 40);  // held as 42: a code, not a repair
    r.set_number("LIMIT", 9500);
    g_sample.base = 2;
    const auto found = check_record(r, kLayout, {.s = 0});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(describe(found[0]), "COUNT 3 is read as 5");
    EXPECT_EQ(describe(found[1]), "LIMIT holds 9500, outside 0..9000");
    EXPECT_EQ(g_sample.count[0], 0);
}

// What a write would lose: a held number outside the field's range, or too
// wide for the field (the engine would store asterisks, read back as 0).
TEST_F(RecordTest, HeldNumbersOutsideTheRangeOrTheFieldWidthAreFound) {
    g_sample.count[0] = 1000;  // three places hold -99..999
    g_sample.limit[0] = 9500;
    g_sample.level[0] = 99999.995;  // 10000000 hundredths in seven places
    g_sample.code[0] = -999;
    std::vector<std::string> found;
    for (const FieldValue& v : held_faults(kLayout, {.s = 0})) found.push_back(describe(v));
    EXPECT_EQ(found, (std::vector<std::string>{
                         "COUNT holds 1000, which does not fit its field (-99..999)",
                         "LEVEL holds 10000000, which does not fit its field (-999999..9999999)",
                         "LIMIT holds 9500, outside 0..9000"}));
    g_sample.count[0] = 5;
    g_sample.limit[0] = 0;
    g_sample.level[0] = -9999.99;
    EXPECT_TRUE(held_faults(kLayout, {.s = 0}).empty());
}

}  // namespace

namespace {

// The bounds the record's own LIMIT gives the KEPT field.
std::optional<std::pair<long, long>> up_to_limit(const RecordIn& r, const RecordPlace&) {
    const std::optional<long> limit = r.number("LIMIT", false);
    if (!limit) return std::nullopt;
    return std::pair{0L, *limit};
}
constexpr long kCodes[] = {0, 1, 3};
constexpr FieldDef kDomains[] = {
    num("LIMIT", 4, at<&Sample::limit>).within(0, 9000),
    num("KEPT", 2, at<&Sample::kept>).bounded_by(up_to_limit, "0..LIMIT", true),
    num("BASE", 1, at<&Sample::code>).one_of(kCodes),
    num("COUNT", 3, at<&Sample::count>).or_else<10, 500, 42>(),
};

}  // namespace

// A domain is a range, a list of values, or bounds the record's other values
// give; a value outside is refused, or read as the field's repair says, named
// with what the field held (blanks included).
TEST_F(RecordTest, EachValueIsJudgedByItsFieldsDomain) {
    struct Case {
        const char* field;
        RecordMap::Value stored;
        const char* said;  // empty: read as stored
    } cases[] = {
        {"BASE", 3L, ""},
        {"BASE", 2L, "BASE holds 2, not one of 0, 1, 3"},
        {"KEPT", 40L, ""},
        {"KEPT", 60L, "KEPT 60 is read as 50"},
        {"KEPT", -1L, "KEPT -1 is read as 0"},
        {"COUNT", 9L, "COUNT 9 is read as 42"},
        {"COUNT", std::string("   "), "COUNT blank is read as 42"},
        {"COUNT", std::string("***"), "COUNT holds \"***\", which is not a number"},
        {"LIMIT", std::string("  50"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        RecordMap r(kDomains);
        r.set_number("LIMIT", 50);
        r.set_number("COUNT", 100);
        r.values[c.field] = c.stored;
        const std::vector<FieldValue> found = check_record(r, kDomains, {.s = 0});
        ASSERT_EQ(found.size(), *c.said ? 1u : 0u);
        if (!found.empty()) {
            EXPECT_EQ(describe(found[0]), c.said);
        }
    }
    EXPECT_EQ(describe_domain(kDomains[1]), "0..LIMIT");
    EXPECT_EQ(describe_domain(kDomains[2]), "one of 0, 1, 3");
    EXPECT_EQ(describe_repair(kDomains[3]), "outside: 42");
    EXPECT_EQ(describe_repair(kDomains[2]), "refused");
    EXPECT_EQ(describe_repair(kDomains[1]), "outside: the nearer bound");
}

// A held value whose copy the read would repair is found with its repair, as
// one it would refuse is.
TEST_F(RecordTest, AHeldValueTheReadWouldChangeIsFound) {
    g_sample.limit[0] = 50;
    g_sample.kept[0] = 70;
    g_sample.code[0] = 2;
    g_sample.count[0] = 3;
    std::vector<std::string> found;
    for (const FieldValue& v : held_faults(kDomains, {.s = 0})) found.push_back(describe(v));
    EXPECT_EQ(found,
              (std::vector<std::string>{"KEPT 70 is read as 50", "BASE holds 2, not one of 0, 1, 3",
                                        "COUNT 3 is read as 42"}));
}

namespace {

// A table declared on the stack: called twice, both tables lie at one place.
std::vector<std::string> faults_of_table_on_stack(bool limit_last) {
    const FieldDef limit = num("LIMIT", 4, at<&Sample::limit>).within(0, 9000);
    const FieldDef kept =
        num("KEPT", 2, at<&Sample::kept>).bounded_by(up_to_limit, "0..LIMIT", true);
    const FieldDef fields[] = {limit_last ? kept : limit, limit_last ? limit : kept};
    std::vector<std::string> found;
    for (const FieldValue& v : held_faults(fields, {.s = 0})) found.push_back(describe(v));
    return found;
}

}  // namespace

// Each table's fields are found by their own names, whatever table was
// judged before at the same place.
TEST_F(RecordTest, ATableJudgedWhereAnotherWasFindsItsOwnFields) {
    g_sample.limit[0] = 50;
    g_sample.kept[0] = 70;
    for (const bool limit_last : {false, true, false}) {
        SCOPED_TRACE(limit_last);
        EXPECT_EQ(faults_of_table_on_stack(limit_last),
                  std::vector<std::string>{"KEPT 70 is read as 50"});
    }
}
