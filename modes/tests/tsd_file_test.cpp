// The .tsd file: its byte layout, a save read back bit for bit, damaged
// files that change nothing, and the default file name.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/state_resets.h"
#include "modes/modes_state.h"
#include "modes/thiele_small.h"
#include "modes/tsd_file.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

// Save and load work on the global modes_state, so all state is reset both before and after a
// test. The temporary station keeps the files apart from real ones.
class TsdFile : public ::testing::Test {
  protected:
    sys::TempDir dir;
    void SetUp() override {
        dir.make_station();
        sys::make_dirs("C:\\TS");
        reset_all_state();
    }
    void TearDown() override { reset_all_state(); }

    // Gives the fields values 1.25 apart, from -25 upwards, so that two swapped fields would show;
    // the 1e-7 fills the low bits of the mantissa. Loading refuses some values, such as a negative
    // Re, so a change to the formula or to the order of kTsFields must keep the checked fields in
    // range.
    static void fill_record() {
        int i = 0;
        for (TsField f : kTsFields) modes_state.ts_params.*f = (i++ - 20) * 1.25 + 1e-7;
        std::strcpy(modes_state.ts_model, "WOOFER 8\" ÄÖ");
        // Writes 60 characters and no terminator; the zero behind them comes from the reset in
        // SetUp.
        std::memset(modes_state.ts_description, 'd', 60);
        // The mass flag stays 0, so the three flags read 1, 0, 1 and a shifted one would be
        // noticed.
        modes_state.ts_free_air_done = 1;
        modes_state.ts_box_done = 1;
    }
    static std::string file(const char* path) { return sys::read_all(path).value_or(""); }
};

// Builds the value from its bytes, lowest first, whatever the byte order of the machine. The bytes
// 00 00 00 00 00 00 F0 3F give 0x3FF0000000000000, which is 1.0. The cast to unsigned char keeps a
// byte of 0x80 or more from spreading its sign over the higher bits.
double double_at(const std::string& bytes, int offset) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return std::bit_cast<double>(bits);
}

TEST_F(TsdFile, SavedFileHasTheLayoutAndReadsBackBitForBit) {
    fill_record();
    std::strcpy(modes_state.ts_model, "LONGER MODEL TEXT");
    std::strcpy(modes_state.ts_model, "W8");  // leftovers after the terminator
    ASSERT_EQ(save_ts_record("C:\\TS\\unit.tsd"), "");
    const std::string bytes = file("C:\\TS\\unit.tsd");
    ASSERT_EQ(bytes.size(), 550u);
    EXPECT_EQ(double_at(bytes, 0), modes_state.ts_params.Fs);
    // Doubles take 8 bytes, so Re is number 30 counted from 0, and Rg at 408 is number 51, the
    // last before the texts begin at 416.
    EXPECT_EQ(double_at(bytes, 240), modes_state.ts_params.Re);
    EXPECT_EQ(double_at(bytes, 408), modes_state.ts_params.Rg);
    EXPECT_EQ(bytes.substr(416, 3), std::string("W8\0", 3));
    // The model field ends at 416 + 61 = 477. The buffer still holds "GER MODEL TEXT" behind the
    // terminator, and the file must have zeros there instead.
    EXPECT_EQ(bytes.substr(419, 58), std::string(58, '\0'));
    EXPECT_EQ(bytes.substr(477, 61), std::string(60, 'd') + '\0');
    // Three 4-byte flags, low byte first: free air 1, mass 0, box 1. The length is passed because
    // the string would otherwise end at its first zero.
    EXPECT_EQ(bytes.substr(538, 12), std::string("\1\0\0\0\0\0\0\0\1\0\0\0", 12));

    const ThieleSmallParams saved = modes_state.ts_params;
    // Empties the state, so that what is compared below can have come from the file alone.
    modes_state.reset();
    ASSERT_EQ(load_ts_record("C:\\TS\\unit.tsd"), "");
    // Compares bits, not values: == would take -0 for 0 and would fail for a NaN that came back
    // unchanged.
    for (TsField f : kTsFields)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(modes_state.ts_params.*f),
                  std::bit_cast<std::uint64_t>(saved.*f));
    EXPECT_STREQ(modes_state.ts_model, "W8");
    EXPECT_EQ(std::string(modes_state.ts_description), std::string(60, 'd'));
    EXPECT_EQ(modes_state.ts_free_air_done, 1);
    EXPECT_EQ(modes_state.ts_mass_done, 0);
    EXPECT_EQ(modes_state.ts_box_done, 1);
}

TEST_F(TsdFile, DamagedFilesAreRefusedAndChangeNothing) {
    fill_record();
    ASSERT_EQ(save_ts_record("C:\\TS\\good.tsd"), "");
    const std::string good = file("C:\\TS\\good.tsd");
    // The sizes 549 and 551 sit directly on either side of the valid 550, so the size must match
    // exactly.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short", good.substr(0, 549)},
        {"half", good.substr(0, 300)},
        {"long", good + 'x'},
    };
    const ThieleSmallParams before = modes_state.ts_params;
    for (const auto& c : cases) {
        ASSERT_TRUE(sys::write_all("C:\\TS\\bad.tsd", c.bytes)) << c.what;
        EXPECT_EQ(load_ts_record("C:\\TS\\bad.tsd"),
                  "-tsd 2, ERROR C:\\TS\\bad.tsd is not a Thiele Small data file !!!")
            << c.what;
        EXPECT_EQ(modes_state.ts_params, before) << c.what;
        EXPECT_EQ(modes_state.ts_box_done, 1) << c.what;
    }
    // A file that cannot be read has its own message number, 1, while 2 stands for content that is
    // not a record.
    EXPECT_EQ(load_ts_record("C:\\TS\\missing.tsd"),
              "-tsd 1, ERROR in read C:\\TS\\missing.tsd file !!!");
    EXPECT_EQ(modes_state.ts_params, before);
}

// What the methods may leave in the record (Zc equal to Re divides by zero
// in Qec) is saved and read back like any value.
TEST_F(TsdFile, WhatTheMethodsWriteReadsBack) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto at = [](double fres, std::optional<double> z_res, double q) {
        TsMeasurement m;
        m.fres = fres;
        m.z_res = z_res;
        m.q = q;
        return m;
    };
    ThieleSmallParams box;
    // The three methods run in this order because the later ones read the record: the box method
    // uses Fs and Qes from free air, and Sd2 from the mass method.
    ts_free_air(box, 6, at(50, 40, 3.0));
    box.diameter = 200;
    box.delta_mass = 10;
    // This method takes nothing but the resonance from the measurement, so the impedance may be
    // empty and q may be 0.
    ts_mass_method(box, at(40, std::nullopt, 0));
    box.box_volume = 20;
    // Zc and Re are both 6, so Qec = 4 / (6 / 6 - 1) = 4 / 0, which is infinity. It carries on
    // into Vas_box and Cms_box, while Mms_box becomes 1000 / infinity = 0.
    ts_volume_method(box, at(80, 6, 4.0));  // Zc = Re
    // Makes sure the record really holds an infinity; otherwise the first case would be an
    // ordinary round trip.
    ASSERT_TRUE(std::isinf(box.Qec));
    const struct {
        const char* what;
        ThieleSmallParams params;
    } cases[] = {
        {"box method with Zc = Re", box},
        {"infinities",
         [&] {
             ThieleSmallParams p;
             // The odd values go into computed fields, which loading accepts as they are. In the
             // typed fields, such as Re or the diameter, an infinity would refuse the file.
             p.Fs = inf;
             p.Vas_box = -inf;
             return p;
         }()},
        {"not a number and -0",
         [&] {
             ThieleSmallParams p;
             p.Qec = nan;
             p.Zc = -0.0;
             // The smallest double above 0, which would be lost if saving rounded or flushed tiny
             // values.
             p.Rg = std::numeric_limits<double>::denorm_min();
             return p;
         }()},
    };
    for (const auto& c : cases) {
        modes_state.reset();
        modes_state.ts_params = c.params;
        modes_state.ts_box_done = 1;
        ASSERT_EQ(save_ts_record("C:\\TS\\odd.tsd"), "") << c.what;
        modes_state.reset();
        ASSERT_EQ(load_ts_record("C:\\TS\\odd.tsd"), "") << c.what;
        for (TsField f : kTsFields)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(modes_state.ts_params.*f),
                      std::bit_cast<std::uint64_t>(c.params.*f))
                << c.what;
        EXPECT_EQ(modes_state.ts_box_done, 1) << c.what;
    }
}

TEST_F(TsdFile, UnterminatedTextsReadSafely) {
    std::string bytes(550, '\0');
    // Fills all 61 bytes, leaving no room for a terminator. Loading must keep 60 characters and
    // end the text itself.
    std::memset(&bytes[416], 'M', 61);
    std::memset(&bytes[477], 'D', 61);
    // The low byte of the first flag, so free air alone reads as done.
    bytes[538] = 1;
    ASSERT_TRUE(sys::write_all("C:\\TS\\odd.tsd", bytes));
    ASSERT_EQ(load_ts_record("C:\\TS\\odd.tsd"), "");
    EXPECT_EQ(std::string(modes_state.ts_model), std::string(60, 'M'));
    EXPECT_EQ(std::string(modes_state.ts_description), std::string(60, 'D'));
    EXPECT_EQ(modes_state.ts_free_air_done, 1);
    EXPECT_EQ(modes_state.ts_mass_done, 0);
    EXPECT_EQ(modes_state.ts_box_done, 0);
}

// The values typed into the dialogs and the flags come back only within
// what the program writes; anything else refuses the file whole.
TEST_F(TsdFile, ValuesTheProgramCannotHaveWrittenRefuseTheFile) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Makes a file of zeros, which loading accepts, with one value at the given offset, so a
    // refusal can have no other cause. The type of v decides how many bytes are written: 8 for a
    // double, 4 for a flag.
    auto with = [](int offset, auto v) {
        std::string bytes(550, '\0');
        std::memcpy(&bytes[offset], &v, sizeof v);
        return bytes;
    };
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {with(240, -1.0), "Its Re (Ohm) is -1, where the program takes 0 or more."},
        {with(240, nan), "Its Re (Ohm) is nan, where the program takes 0 or more."},
        {with(240, inf), "Its Re (Ohm) is inf, where the program takes 0 or more."},
        {with(368, 1000.5), "Its Diameter (mm) is 1000.5, where the program takes 0 to 1000."},
        {with(368, -inf), "Its Diameter (mm) is -inf, where the program takes 0 to 1000."},
        {with(360, 4e9), "Its Mass (g) is 4e+09, where the program takes 0 to 1000."},
        {with(376, nan), "Its Box Volume (L) is nan, where the program takes 0 to 1000."},
        {with(538, std::uint32_t{2}),
         "Its free-air method flag is 2, where the program writes 0 or 1."},
        {with(542, std::uint32_t{0x80000000}),
         "Its mass method flag is 2147483648, where the program writes 0 or 1."},
        {with(546, std::int32_t{-1}),
         "Its box-volume method flag is 4294967295, where the program writes 0 or 1."},
    };
    // The record starts out filled, so a load that stored part of the zeros before refusing would
    // show up in the checks below.
    fill_record();
    const ThieleSmallParams before = modes_state.ts_params;
    for (const auto& c : cases) {
        ASSERT_TRUE(sys::write_all("C:\\TS\\bad.tsd", c.bytes)) << c.why;
        // The first line is the one a file of the wrong size gets; the reason follows after a line
        // break. Flags are reported unsigned, so -1 appears as 4294967295.
        EXPECT_EQ(load_ts_record("C:\\TS\\bad.tsd"),
                  std::string("-tsd 2, ERROR C:\\TS\\bad.tsd is not a Thiele Small data file "
                              "!!!\n") +
                      c.why);
        EXPECT_EQ(modes_state.ts_params, before) << c.why;
        EXPECT_EQ(modes_state.ts_free_air_done, 1) << c.why;
        EXPECT_EQ(modes_state.ts_mass_done, 0) << c.why;
        EXPECT_STREQ(modes_state.ts_model, "WOOFER 8\" ÄÖ") << c.why;
    }
    // The limits themselves are what the dialogs take.
    std::string edge = with(368, 1000.0);
    const double re = 250;  // a measured Re above the typed limit of 100
    std::memcpy(&edge[240], &re, sizeof re);
    ASSERT_TRUE(sys::write_all("C:\\TS\\edge.tsd", edge));
    ASSERT_EQ(load_ts_record("C:\\TS\\edge.tsd"), "");
    EXPECT_EQ(modes_state.ts_params.diameter, 1000.0);
    EXPECT_EQ(modes_state.ts_params.Re, 250.0);
}

TEST_F(TsdFile, SaveThatCannotBeWrittenSaysSo) {
    // The failure comes back as text, like those of loading; an empty text means success.
    EXPECT_EQ(save_ts_record("C:\\NOFOLDER\\unit.tsd"),
              "-tsd 3, ERROR in write C:\\NOFOLDER\\unit.tsd file !!!");
}

// The stored name without the blanks that fill it to 12 characters, a blank
// inside it kept.
TEST_F(TsdFile, DefaultNameFollowsTheCurveFolder) {
    // Both buffers are global, so they are copied whole here and put back at the end of the test.
    char saved_path[sizeof g_settings.curve_file_path];
    std::memcpy(saved_path, g_settings.curve_file_path, sizeof saved_path);
    char saved_name[sizeof g_typedb.loaded.type_name[0]];
    std::memcpy(saved_name, g_typedb.loaded.type_name[0], sizeof saved_name);
    // The folder "c:" gains a backslash, blanks are cut at the end of the name only, and a name
    // that fills all 12 characters is kept complete.
    const struct {
        const char* folder;
        const char* stored;
        const char* name;
    } cases[] = {
        {"C:\\DATA\\", "SPEAKER-1   ", "C:\\DATA\\SPEAKER-1.tsd"},
        {"c:", "SPK1        ", "c:\\SPK1.tsd"},
        {"c:", "SPK 1 A     ", "c:\\SPK 1 A.tsd"},
        {"c:", "TWELVE-CHARS", "c:\\TWELVE-CHARS.tsd"},
        // A folder the rule refuses proposes none.
        {"\\\\srv\\DATA\\", "SPEAKER-1   ", "SPEAKER-1.tsd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(g_typedb.loaded.type_name[0], c.stored);
        std::strcpy(g_settings.curve_file_path, c.folder);
        // An EXPECT, so that a failing case still goes on to the lines that restore the globals;
        // an ASSERT would return before them.
        EXPECT_EQ(default_ts_file_name(g_typedb.loaded), c.name);
    }
    std::memcpy(g_settings.curve_file_path, saved_path, sizeof saved_path);
    std::memcpy(g_typedb.loaded.type_name[0], saved_name, sizeof saved_name);
}

}  // namespace
