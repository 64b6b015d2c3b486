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

// The set under its default name, where the dialog opens: the program
// folder is on no drive, so at the root of C:.
const std::string kSet = "drives/c/DbsCopy.DBS";

// The operator's steps, each from the Reference Utility's menu back to it.
std::string into_reference_utility(bool first_entry) {
    return steps::start(60) + steps::into_reference_utility(first_entry);
}
std::string delete_every_type() {
    return R"(click ids::util_copy::kDelete
wait "Divuva Devaruv"
key Enter
wait "Type list - Select Type to Delete"
type "*"
click ids::util_type_list2::kOk
wait "Delete Type"
click ui::IDYES
wait "Reference Utility - Select "
)";
}

using steps::every_type_from_media;
using steps::every_type_to_media;
using steps::out_of_reference_utility;

TEST(ReferenceUtilityProgram, TypesGoToAMediaSetAndComeBackWhole) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string setup = "drives/c/V7/REF/V7SETUP.DBF";
    const std::string curves = "drives/c/V7/REF/V7CURVE.DBF";
    const auto setups_before = dbf_records(st.get(setup));
    const auto curves_before = dbf_records(st.get(curves));
    ASSERT_TRUE(setups_before.count("SPEAKER-DEMO"));

    const std::string script = into_reference_utility(true) + every_type_to_media() +
                               delete_every_type() + every_type_from_media() +
                               out_of_reference_utility();
    ProgramResult r = prog.run(script);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;

    // The set holds every type; the tables hold them again, as they were.
    const auto set = dbf_records(st.get(kSet));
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

// A table's bytes with its first record (or the one of the key `from`)
// appended again under `name`, with `value` in `field` (right-aligned, as
// numbers are stored).
std::string with_record_added(std::string bytes, const std::string& name, const std::string& field,
                              const std::string& value, const std::string& from = {}) {
    auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = u16(4) | u16(6) << 16;
    const std::size_t header = u16(8), length = u16(10);
    std::size_t at_record = header;
    const std::size_t key_width = static_cast<unsigned char>(bytes[32 + 16]);
    for (std::size_t r = 0; !from.empty() && r < count; ++r)
        if (bytes.substr(header + r * length + 1, key_width) == from)
            at_record = header + r * length;
    std::string record = bytes.substr(at_record, length);
    std::size_t offset = 1;
    for (std::size_t at = 32; at + 32 <= header && bytes[at] != '\r'; at += 32) {
        const std::size_t width = static_cast<unsigned char>(bytes[at + 16]);
        const std::string field_name = bytes.substr(at, 11).c_str();
        if (field_name == "TYPE")
            record.replace(offset, width, (name + std::string(width, ' ')).substr(0, width));
        if (field_name == field)
            record.replace(offset, width, std::string(width - value.size(), ' ') + value);
        offset += width;
    }
    bytes.insert(header + count * length, record);
    const std::size_t more = count + 1;
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(more >> (8 * i) & 0xff);
    return bytes;
}

// A set from elsewhere holding a type whose end frequency lies below its
// start, one stored with a start of 26000 Hz (beyond any start a type may
// have), beside the demo type cut to 250 points with its pulse window still
// ending at point 300, which every load takes: the copy from media leaves the
// first two out with a box and copies the rest.
TEST(ReferenceUtilityProgram, ATypeTheImportWouldRefuseIsLeftOutOfTheCopy) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string setup = "drives/c/V7/REF/V7SETUP.DBF";
    const auto setups_before = dbf_records(st.get(setup));
    ASSERT_EQ(setups_before.size(), 1u);

    const std::string to_media =
        into_reference_utility(true) + every_type_to_media() + out_of_reference_utility();
    ProgramResult r = prog.run(to_media);
    ASSERT_TRUE(r.finished) << r.errors;
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    st.put(kSet, with_record_added(st.get(kSet), "BAD-DEMO", "END_FREQ", "10"));
    st.put(kSet, with_record_added(st.get(kSet), "BAD-START", "START_FREQ", "26000"));
    st.put(kSet, with_record_added(st.get(kSet), "DEMO-250", "POINT", "250"));
    ASSERT_EQ(dbf_records(st.get(kSet)).size(), 4u);
    // The 250-point type's curves, as the demo's.
    const std::string set_curves = "drives/c/DbsCopy.DBC";
    for (const auto& [key, record] : dbf_records(st.get(set_curves)))
        st.put(set_curves,
               with_record_added(st.get(set_curves), key.substr(0, 2) + "DEMO-250", "", "", key));

    // The box that lists what was left out comes before the menu again; it
    // names the set by the program's path.
    const std::string from_media =
        into_reference_utility(false) + delete_every_type() +
        every_type_from_media(
            "wait \"Error\"\nwait-text \"These types of C:\\\\DbsCopy.DBS were "
            "not copied\"\nkey Enter\n") +
        out_of_reference_utility();
    r = prog.run(from_media);
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    const auto setups_after = dbf_records(st.get(setup));
    EXPECT_EQ(setups_after.size(), 2u);
    EXPECT_EQ(setups_after.at("SPEAKER-DEMO"), setups_before.at("SPEAKER-DEMO"));
    EXPECT_TRUE(setups_after.count("DEMO-250    "));
    const std::string log = st.get("LOG/V7_LOG.TXT");
    EXPECT_EQ(log.find("Type: BAD-DEMO"), std::string::npos);
    EXPECT_EQ(log.find("Type: BAD-START"), std::string::npos);
    EXPECT_NE(log.find("Type: DEMO-250"), std::string::npos);
}

// The type Z950-DEF.CFG names for the systems renamed, then taken by a
// pattern delete: the file follows the new name, padded as before, and then
// names it no longer, as no type stored nowhere is offered; a delete the
// operator declines leaves the file byte for byte.
TEST(ReferenceUtilityProgram, ADeletedDefaultTypeIsNamedNoLonger) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    const std::string defaults = st.get("Z950-DEF.CFG");
    ASSERT_EQ(defaults, "SPEAKER-DEMO\r\nSPEAKER-DEMO\r\nSPEAKER-DEMO\r\n");
    auto delete_pattern = [](const char* answer) {
        return std::string(R"(click ids::util_copy::kDelete
wait "Divuva Devaruv"
key Enter
wait "Type list - Select Type to Delete"
type "*-*"
click ids::util_type_list2::kOk
wait "Delete Type"
click )") + answer +
               "\nwait \"Reference Utility - Select \"\n";
    };
    ProgramResult r = prog.run(into_reference_utility(true) + delete_pattern("ui::IDNO") +
                               out_of_reference_utility());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("Z950-DEF.CFG"), defaults);

    r = prog.run(into_reference_utility(false) + R"(click ids::util_copy::kRename
wait "Divuva Devaruv"
key Enter
wait "Type list - Rename Type"
key Down
key Tab
type "DEMO-2"
click ui::IDOK
wait "Rename Type"
click ui::IDYES
wait "Reference Utility - Select "
)" + out_of_reference_utility());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(st.get("Z950-DEF.CFG"), "DEMO-2      \r\nDEMO-2      \r\nDEMO-2      \r\n");

    r = prog.run(into_reference_utility(false) + delete_pattern("ui::IDYES") +
                 out_of_reference_utility());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(dbf_records(st.get("drives/c/V7/REF/V7SETUP.DBF")).empty());
    EXPECT_EQ(st.get("Z950-DEF.CFG"), "\r\n\r\n\r\n");
}

}  // namespace
