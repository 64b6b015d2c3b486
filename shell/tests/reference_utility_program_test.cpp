// The Reference Utility in the real program: the station's types copied to a
// media set, deleted from the reference tables, and copied back from the set.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

// The live records of a dBase table, read from its bytes: TYPE to the whole
// record as stored.
std::map<std::string, std::string> dbf_records(const std::string& bytes) {
    std::map<std::string, std::string> out;
    if (bytes.size() < 32) return out;
    auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = u16(4) | u16(6) << 16;
    const std::size_t header = u16(8), length = u16(10);
    std::size_t key_width = 0;
    if (header > 64) key_width = static_cast<unsigned char>(bytes[32 + 16]);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t start = header + r * length;
        if (start + length > bytes.size() || bytes[start] == '*') continue;
        out[bytes.substr(start + 1, key_width)] = bytes.substr(start + 1, length - 1);
    }
    return out;
}

TEST(ReferenceUtilityProgram, TypesGoToAMediaSetAndComeBackWhole) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string setup = "drives/c/V7/REF/V7SETUP.DBF";
    const std::string curves = "drives/c/V7/REF/V7CURVE.DBF";
    const auto setups_before = dbf_records(st.get(setup));
    const auto curves_before = dbf_records(st.get(curves));
    ASSERT_TRUE(setups_before.count("SPEAKER-DEMO"));

    const std::string script =
        steps::start(60) + steps::into_utility() + R"(click ids::utility_select::kCopyReference
wait "Reference Utility - Select "
click ids::util_copy::kToMedia
wait "Type list - Select Type to Copy"
type "*"
click ids::util_type_list2::kOk
wait "Save Seleted Types to File"
key Enter
wait "Reference Utility - Select "
click ids::util_copy::kDelete
wait "Divuva Devaruv"
key Enter
wait "Type list - Select Type to Delete"
type "*"
click ids::util_type_list2::kOk
wait "Delete Type"
click ui::IDYES
wait "Reference Utility - Select "
click ids::util_copy::kFromMedia
wait "Open DBS Data File"
type "DbsCopy.DBS"
key Enter
wait "Type list - Select Type to Copy"
type "*"
click ids::util_type_list2::kOk
wait "Reference Utility - Select "
key Escape
wait "Utility Select"
click ids::utility_select::kExit
)" + steps::exit_program();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;

    // The set holds every type; the tables hold them again, as they were.
    const auto set = dbf_records(st.get("DbsCopy.DBS"));
    EXPECT_EQ(set.size(), setups_before.size());
    EXPECT_TRUE(set.count("SPEAKER-DEMO"));
    EXPECT_EQ(dbf_records(st.get(setup)), setups_before);
    auto curves_after = dbf_records(st.get(curves));
    for (const auto& [key, record] : curves_after) {
        ASSERT_TRUE(curves_before.count(key)) << key;
        EXPECT_EQ(record, curves_before.at(key)) << key;
    }
    const std::string log = st.get("LOG/V7_LOG.TXT");
    EXPECT_NE(log.find("Current Type Deleted"), std::string::npos);
    EXPECT_NE(log.find("Current Type copy from a *.DBS file"), std::string::npos);
}

}  // namespace
