/*
 * Checks the manager code file and the access code file down to their bytes, and the outcome of
 * comparing typed codes with stored ones. The fixture puts an installed manager file without a
 * code into the folder; each test then sets a manager code, because the stored access codes depend
 * on it, and the tests of the lists write their codes after that. check_access_code gives 2 for a
 * match, 0 for none and 1 when a file cannot be used. Several tests clear settings between writing
 * and reading, so that the values checked must come from the disk.
 */
#include <cstring>

#include "settings/access_codes.h"
#include "settings_fixture.h"

namespace {

std::string u16le(unsigned v) {
    // Low byte first: 11 gives the bytes 0b 00. Values must fit in 16 bits.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Z950.BIN as an installer provides it, with the code field given.
std::string manager_file(unsigned version, unsigned kind, unsigned length,
                         const unsigned char* code) {
    // Version at offset 0, kind at 4, length at 8 and the code field at 10, which with 24 code
    // bytes makes 34.
    return u16le(version) + u16le(0) + u16le(kind) + u16le(0) + u16le(length) +
           std::string(reinterpret_cast<const char*>(code), kMaxCodeLength);
}

class AccessCodesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // Has to be in place before a manager code can be stored, because write_manager_code
        // updates an existing file and does not create one.
        put(kManagerCodeFile, manager_file(11, 10, 0, kManagerCodeInitialPattern));
    }
    // Creates the manager code as the code manager does and stores it.
    void set_manager_code(const char* plain) {
        // Clearing first leaves zeros behind a code shorter than the previous one; memcpy copies
        // no terminator.
        std::memset(g_settings.manager_code, 0, sizeof g_settings.manager_code);
        std::memcpy(g_settings.manager_code, plain, std::strlen(plain));
        scramble_manager_code();
        // A failing ASSERT leaves this helper but not the test that called it, so the test goes on
        // and may report further failures.
        ASSERT_EQ(write_manager_code(home), 0);
    }
    void write_lists(const CodeLists& lists) {
        ASSERT_EQ(write_access_code_lists(home, lists), CodeListsWrite::Done);
    }
};

TEST_F(AccessCodesTest, InstalledManagerFileHoldsNoCodeYet) {
    // Reading succeeds although no code is set, so a result of 0 says nothing about whether one
    // exists.
    EXPECT_EQ(read_manager_code(home), 0);
    EXPECT_FALSE(is_manager_code_set());
    EXPECT_EQ(g_settings.manager_code_length, 0);
    set_manager_code("SECRET1");
    EXPECT_TRUE(is_manager_code_set());
    EXPECT_EQ(g_settings.manager_code_length, 7);
    // Only the length and the code field change.
    std::string bytes = get(kManagerCodeFile);
    ASSERT_EQ(bytes.size(), 34u);
    EXPECT_EQ(bytes.substr(0, 8), manager_file(11, 10, 0, kManagerCodeInitialPattern).substr(0, 8));
    EXPECT_EQ(bytes.substr(8, 2), u16le(7));
    EXPECT_EQ(std::memcmp(bytes.data() + 10, g_settings.manager_code, 24), 0);
    EXPECT_EQ(bytes.find("SECRET1"), std::string::npos);
    // The code has 7 characters, so positions 7 to 23 of the field must stay zero.
    for (int i = 7; i < 24; ++i) EXPECT_EQ(bytes[10 + i], 0) << i;
}

TEST_F(AccessCodesTest, TypedManagerCodeIsCheckedByItsScrambledForm) {
    set_manager_code("MASTER99");
    // Wiping the code in memory makes the comparison below rest on what read_manager_code loads
    // from the file.
    std::memset(g_settings.manager_code, 0, sizeof g_settings.manager_code);
    ASSERT_EQ(read_manager_code(home), 0);
    auto same = [](std::string typed) {
        int n = scramble_code_text(typed);
        // The length is compared first, so "MASTER" with 6 characters and "MASTER999" with 9 fail
        // against the stored 8 before any bytes are looked at.
        return n == g_settings.manager_code_length &&
               std::memcmp(typed.data(), g_settings.manager_code, n) == 0;
    };
    EXPECT_TRUE(same("MASTER99"));
    EXPECT_FALSE(same("master99"));
    EXPECT_FALSE(same("MASTER"));
    EXPECT_FALSE(same("MASTER999"));
}

TEST_F(AccessCodesTest, ManagerFileOfOtherKindVersionOrShape) {
    set_manager_code("ORIGINAL");
    // One byte more than the 24 of the code field, so a read that spills over by one would show as
    // well.
    unsigned char kept[25];
    std::memcpy(kept, g_settings.manager_code, sizeof kept);
    struct Case {
        std::string bytes;
        int result;
    } cases[] = {
        {manager_file(11, 12, 3, kManagerCodeInitialPattern), 0},   // another kind
        {manager_file(12, 10, 6, kManagerCodeInitialPattern), 1},   // another version
        {manager_file(11, 10, 25, kManagerCodeInitialPattern), 1},  // length beyond the field
        {manager_file(11, 10, 6, kManagerCodeInitialPattern).substr(0, 20), 1},  // cut short
        {std::string("\x0b", 1), 1},
        {std::string(), 1},
    };
    // Every case must leave the loaded code and its length of 8 untouched, including the file of
    // another kind, whose result is 0 like that of a good read.
    for (const Case& c : cases) {
        put(kManagerCodeFile, c.bytes);
        EXPECT_EQ(read_manager_code(home), c.result);
        EXPECT_EQ(std::memcmp(g_settings.manager_code, kept, sizeof kept), 0);
        EXPECT_EQ(g_settings.manager_code_length, 8);
    }
    std::filesystem::remove(dir / kManagerCodeFile);
    EXPECT_EQ(read_manager_code(home), 1);
    EXPECT_EQ(write_manager_code(home), 1);  // never created by the program
    EXPECT_FALSE(exists(kManagerCodeFile));
}

TEST_F(AccessCodesTest, CodeFileLayoutIsExact) {
    set_manager_code("MGRCODE");
    g_settings.code_list_disabled[2] = 1;
    CodeLists lists;
    // The second code fills all 24 characters, the longest that a record holds, so its record has
    // no zero padding.
    lists[0] = {"abcd", "Z9 Z9 Z9 Z9 Z9 Z9 Z9 Z9 "};
    lists[2] = {"user"};
    write_lists(lists);
    std::string bytes = get(kAccessCodeFile);
    ASSERT_EQ(bytes.size(), 6u + 3 * 31);
    EXPECT_EQ(bytes.substr(0, 2), u16le(11));
    EXPECT_EQ(bytes.substr(2, 4), u16le(2 + 3 * 31) + u16le(0));  // file size - 4
    // A record takes 31 bytes: id 2, size 2, disable flag 1, code length 2 and code 24. The size
    // field counts what follows it, 1 + 2 + 24 = 27. The id is 11 plus the list index, so list 2
    // has id 13, and two codes of list 0 make two records with id 11.
    struct Rec {
        unsigned id, disabled, length;
    } recs[] = {{11, 0, 4}, {11, 0, 24}, {13, 1, 4}};
    for (int r = 0; r < 3; ++r) {
        std::string rec = bytes.substr(6 + 31 * r, 31);
        EXPECT_EQ(rec.substr(0, 2), u16le(recs[r].id)) << r;
        EXPECT_EQ(rec.substr(2, 2), u16le(27)) << r;
        EXPECT_EQ(static_cast<unsigned>(rec[4]), recs[r].disabled) << r;
        EXPECT_EQ(rec.substr(5, 2), u16le(recs[r].length)) << r;
        for (unsigned i = recs[r].length; i < 24; ++i) EXPECT_EQ(rec[7 + i], 0) << r;
    }
    EXPECT_EQ(bytes.find("abcd"), std::string::npos);
    EXPECT_EQ(bytes.find("user"), std::string::npos);

    CodeLists read;
    // Cleared so that the 1 expected below can come from the record and not from the earlier
    // assignment.
    g_settings.code_list_disabled[2] = 0;
    EXPECT_EQ(read_access_code_records(home, read), 0);
    EXPECT_EQ(read, lists);
    EXPECT_EQ(g_settings.code_list_disabled[2], 1);
}

// Installed stations keep their code files: the stored forms must never
// change. The manager code's bytes above 127 make the key byte depend on
// summing them as unsigned values.
TEST_F(AccessCodesTest, StoredFormsOfTheCodesAreFixed) {
    auto hex = [](const std::string& bytes) {
        std::string out;
        char buf[3];
        // The bytes are taken as unsigned; a negative char would be widened with leading ff digits
        // and not fit the two places in buf.
        for (unsigned char b : bytes) {
            std::snprintf(buf, sizeof buf, "%02x", b);
            out += buf;
        }
        return out;
    };
    set_manager_code("Zq~ 9MasterCode!_xyz{|}0");
    std::string manager = get(kManagerCodeFile);
    // From offset 8 on: the length 24 as 1800, then the 24 code bytes.
    EXPECT_EQ(hex(manager.substr(8)), "1800e20820d2a0409c58b8e87eda0a1422f27e36c4cac40402cc");

    CodeLists lists;
    // The same text goes into every list, so the differing rows below show that the list number
    // takes part in the scrambling.
    for (auto& list : lists) list = {"~}|{zyxwvutsrqponmlkjih!"};
    write_lists(lists);
    const char* const stored[kCodeListCount] = {
        "3ce4a6b481192ce58e17ba0dfcc349e3f33642718740d6bb",
        "7a0590d9e72ece7c8fcc798b24d94c3cf67bebf21462e80e",
        "776dc0423a6ebd65ed0c3cbe690d5ea4b79af2927177f479",
        "5cf541a5b5fdcec6f2a6f81e34576446ef62255ac8536cc8",
        "d00cb58703e9e0f25badfb072799261c1b2da55d8a9d0c23",
        "af9252e5bede4a198759977e92455a3f0d6ffb4a09f78e7f",
        "9758bec7f3cdc5faa31cf2ea005670e88b12c3d23c2647c8",
        "c0b9f5372580936986f44389a9b22597967906a8097935a6",
    };
    std::string bytes = get(kAccessCodeFile);
    ASSERT_EQ(bytes.size(), 6u + kCodeListCount * 31);
    for (int list = 0; list < kCodeListCount; ++list)
        EXPECT_EQ(hex(bytes.substr(6 + 31 * list + 7, 24)), stored[list]) << list;
}

TEST_F(AccessCodesTest, CodesMatchExactlyPerList) {
    set_manager_code("MGRCODE");
    CodeLists lists;
    lists[0] = {"Setup1", "Other2"};
    lists[5] = {"GLOBAL"};
    // A full-length code checks that matching does not count on a zero after the last character.
    lists[7] = {std::string(24, 'x')};
    write_lists(lists);
    struct Case {
        const char* code;
        int list;
        int result;
    } cases[] = {
        {"Setup1", 0, 2},  {"Other2", 0, 2},
        {"setup1", 0, 0},  // case matters
        {"Setup12", 0, 0}, {"Setup", 0, 0},
        {"", 0, 0},        {"Setup1", 1, 0},  // the ID list has no codes
        {"GLOBAL", 0, 0},                     // another list's code
        {"GLOBAL", 5, 2},  {"xxxxxxxxxxxxxxxxxxxxxxxx", 7, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_access_code(home, c.code, c.list), c.result) << c.code << " " << c.list;
}

TEST_F(AccessCodesTest, NewManagerCodeInvalidatesStoredCodesUntilWrittenAgain) {
    set_manager_code("FIRSTCODE");
    CodeLists lists;
    lists[0] = {"Setup1"};
    write_lists(lists);
    ASSERT_EQ(check_access_code(home, "Setup1", 0), 2);
    // This rewrites the manager file and leaves the access code file as it was, so its codes are
    // now read under a different manager code and no longer match.
    set_manager_code("SECONDCODE");
    EXPECT_EQ(check_access_code(home, "Setup1", 0), 0);
    write_lists(lists);
    EXPECT_EQ(check_access_code(home, "Setup1", 0), 2);
}

TEST_F(AccessCodesTest, CheckTakesTheDisableFlagOfTheListFromItsRecords) {
    set_manager_code("MGRCODE");
    g_settings.code_list_disabled[0] = 1;
    CodeLists lists;
    lists[0] = {"Setup1"};
    write_lists(lists);
    // Cleared in memory, so the 1 expected after the check has to come from the record in the
    // file.
    g_settings.code_list_disabled[0] = 0;
    g_settings.code_list_disabled[3] = 1;  // no records: kept as it is in memory
    // The code does not match, yet the flag is taken over, so loading the flag does not depend on
    // a match.
    EXPECT_EQ(check_access_code(home, "nope", 0), 0);
    EXPECT_EQ(g_settings.code_list_disabled[0], 1);
    EXPECT_EQ(check_access_code(home, "nope", 3), 0);
    EXPECT_EQ(g_settings.code_list_disabled[3], 1);
}

TEST_F(AccessCodesTest, MissingOrForeignFilesMatchNothing) {
    set_manager_code("MGRCODE");
    EXPECT_EQ(check_access_code(home, "x", 0), 1);  // no Z950-X.BIN
    CodeLists lists;
    lists[0] = {"Setup1"};
    write_lists(lists);
    std::string good = get(kAccessCodeFile);
    // Replaces the version 11 in the first two bytes with 10 and leaves the rest intact, so the
    // version alone causes the refusal.
    put(kAccessCodeFile, u16le(10) + good.substr(2));
    EXPECT_EQ(check_access_code(home, "Setup1", 0), 1);
    CodeLists read;
    EXPECT_EQ(read_access_code_records(home, read), 1);
    put(kAccessCodeFile, good);
    // The manager code is still in memory, but the check needs its file as well.
    std::filesystem::remove(dir / kManagerCodeFile);
    EXPECT_EQ(check_access_code(home, "Setup1", 0), 1);
}

TEST_F(AccessCodesTest, GarbledCodeFilesNeverCrashOrHang) {
    set_manager_code("MGRCODE");
    CodeLists lists;
    lists[0] = {"Setup1"};
    lists[3] = {"Master"};
    write_lists(lists);
    const std::string good = get(kAccessCodeFile);
    std::string huge_count = good;
    // Overwrites the size field at offset 2. Both codes are still expected to match, so the reader
    // must not rely on this number to find the end.
    huge_count.replace(2, 4, std::string("\xff\xff\xff\xff", 4));
    std::string long_code = good;
    // Offset 11 is the length field of the first record. That record no longer matches, but the
    // next one does, because the step to it follows the record size and not the code length.
    long_code.replace(6 + 5, 2, u16le(300));  // first record's code length
    // A record with an unknown id and a size of 60000 goes in front. Skipping it leads past the
    // end, so neither code is found.
    std::string foreign = good.substr(0, 6) + u16le(99) + u16le(60000) + good.substr(6);
    // Two records of size 0 go in front. Their 4 header bytes must still be stepped over, or the
    // reader would stay on the same spot forever.
    std::string zero_length =
        good.substr(0, 6) + u16le(5) + u16le(0) + u16le(5) + u16le(0) + good.substr(6);
    struct Case {
        std::string bytes;
        int setup, master;
    } cases[] = {
        {good.substr(0, 20), 0, 0},  // cut inside the first record
        {good.substr(0, 4), 1, 1},   // cut inside the header
        {huge_count, 2, 2},         {long_code, 0, 2}, {foreign, 0, 0},  // skipped past the end
        {zero_length, 2, 2},
    };
    for (const Case& c : cases) {
        put(kAccessCodeFile, c.bytes);
        EXPECT_EQ(check_access_code(home, "Setup1", 0), c.setup);
        EXPECT_EQ(check_access_code(home, "Master", 3), c.master);
        CodeLists read;
        // The result differs between the cases and is not checked; what counts is that no code
        // comes back longer than its 24-byte field.
        read_access_code_records(home, read);
        for (const auto& list : read)
            for (const auto& code : list) EXPECT_LE(code.size(), 24u);
    }
}

TEST_F(AccessCodesTest, FailedRewriteKeepsTheOldFile) {
    set_manager_code("MGRCODE");
    CodeLists lists;
    lists[0] = {"Setup1"};
    write_lists(lists);
    const std::string old = get(kAccessCodeFile);
    // A directory of this name stands where the writer wants to create its new file, so the write
    // fails before the old file is touched.
    std::filesystem::create_directory(dir / "Z950-X.BIN~");
    lists[0] = {"Other1"};
    EXPECT_EQ(write_access_code_lists(home, lists), CodeListsWrite::NotCreated);
    EXPECT_EQ(get(kAccessCodeFile), old);
    std::filesystem::remove(dir / "Z950-X.BIN~");
    EXPECT_EQ(write_access_code_lists(home + "/missing", lists), CodeListsWrite::NotCreated);
}

TEST_F(AccessCodesTest, ScrambledCodesAreReversibleUnderTheSameManagerCode) {
    set_manager_code("KEYCODE");
    for (int list = 0; list < kCodeListCount; ++list) {
        std::string code = "Ab 09@z";
        scramble_code(code, list);
        // Without this check a scramble_code that did nothing would pass the round trip.
        EXPECT_NE(code, "Ab 09@z");
        descramble_code(reinterpret_cast<unsigned char*>(code.data()), 7, list);
        EXPECT_EQ(code, "Ab 09@z") << list;
    }
}

}  // namespace
