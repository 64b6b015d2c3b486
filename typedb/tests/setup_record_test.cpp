/*
 * Checks the conversion between a stored setup record and the loaded type in g_typedb.loaded.
 * decode_setup_record takes a field map and fills one system and one step of the loaded type;
 * encode_setup_record takes system 0, step 0 and fills a map from it. The read tests put a few
 * fields into a RecordMap, decode it and look at the members that should have changed. The write
 * tests set members by hand, encode them and look at the fields. The tests on the SetupRecordTest
 * fixture work on the one global g_typedb, so values left in it matter to the next read; the last
 * test checks type_folder on a temporary station instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "record_map.h"
#include "sample_records.h"
#include "typedb/setup_record.h"
#include "typedb/text_fields.h"

namespace {

using Value = RecordMap::Value;

// The read context of most tests here. An END_FREQ of 60000 read with it becomes 50000, while
// 45000 is kept. The second member is the one TheSystemSelectSettingIsTheTypesOwn varies as
// per_type.
const SetupReadContext k192{50000, true};

// Adds nothing to TypeDbState; it gives these tests a suite name of their own.
class SetupRecordTest : public TypeDbState {};

// Sample record to loaded type to new record, compared field by field through the table's own
// field list, so a field added to setup_fields() is covered without a change here.
TEST_F(SetupRecordTest, ReadThenWriteKeepsEveryField) {
    RecordMap stored = full_setup_record();
    // The results of the two calls have opposite senses: decode gives false for this good record,
    // the encode below gives true.
    EXPECT_FALSE(decode_setup_record(g_typedb.loaded, stored, 0, 0, k192));
    // A new map instead of the sample, so that a field the writer leaves out keeps the map's
    // initial value and differs from the sample.
    RecordMap written(setup_fields());
    // The writer takes no system or step. It encodes system 0, step 0, which is why the read above
    // went to 0, 0.
    EXPECT_TRUE(encode_setup_record(g_typedb.loaded, written));
    for (const FieldDef& f : setup_fields()) {
        if (std::string_view(f.name) == "CUR_GAIN") continue;  // never written
        EXPECT_EQ(written.values[f.name], stored.values[f.name]) << f.name;
    }
}

TEST_F(SetupRecordTest, ReadFillsRowOfItsStepAndSlotOfItsSystem) {
    RecordMap stored = full_setup_record();
    // The arguments are the system, then the step, but step members are indexed [step][system]:
    // system 2, step 3 lands in SEN_FREQ[3][2], and per-system members in slot 2.
    EXPECT_FALSE(decode_setup_record(g_typedb.loaded, stored, 2, 3, k192));
    EXPECT_EQ(g_typedb.loaded.setup.SEN_FREQ[3][2], 1250);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[2], 321);
    // The other steps of the same system must still hold their values from before the read, which
    // are 0 for SEN_FREQ but -1 for RES_START.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_typedb.loaded.setup.SEN_FREQ[k][2], 0);
        EXPECT_EQ(g_typedb.loaded.setup.RES_START[k][2], -1);
    }
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 0);
    // Type names keep their blanks: "ROUNDTRIP" has 9 characters and is held with 3 blanks, the
    // full 12 of the TYPE field. CHAIN names a type too and is held the same way.
    EXPECT_STREQ(g_typedb.loaded.type_name[2], "ROUNDTRIP   ");
    EXPECT_STREQ(g_typedb.loaded.setup.CHAIN[2], "NEXT TYPE   ");
}

// Row (k, s) of a step member, or slot s of a per-system member, compared
// with the same place before a read: only the place read into may change, and
// it must.
template <class T, std::size_t K, std::size_t S, std::size_t N>
void expect_only_row(const char* name, const T (&now)[K][S][N], const T (&before)[K][S][N], int k,
                     int s) {
    // i runs over the steps and j over the systems. The N values behind them are compared as one
    // block of bytes, so a change in one of them marks the whole row as changed.
    for (std::size_t i = 0; i < K; ++i) {
        for (std::size_t j = 0; j < S; ++j) {
            const bool same = std::memcmp(now[i][j], before[i][j], sizeof now[i][j]) == 0;
            // Compares two truths instead of testing for a change, so both errors fail: another
            // row that changed and a target row that did not. With k = 3 and s = 2, false is
            // expected at [3][2] alone.
            EXPECT_EQ(same, int(i) != k || int(j) != s) << name << " [" << i << "][" << j << "]";
        }
    }
}
// For members with one value per step and system. A member with a third dimension fits this
// template too, with T an array, but the compiler prefers the more specialized one above.
template <class T, std::size_t K, std::size_t S>
void expect_only_row(const char* name, const T (&now)[K][S], const T (&before)[K][S], int k,
                     int s) {
    for (std::size_t i = 0; i < K; ++i) {
        for (std::size_t j = 0; j < S; ++j) {
            const bool same = std::memcmp(&now[i][j], &before[i][j], sizeof(T)) == 0;
            EXPECT_EQ(same, int(i) != k || int(j) != s) << name << " [" << i << "][" << j << "]";
        }
    }
}
// For members indexed by the system first. T may itself be an array, as with group_enabled, whose
// slot is a row of channels; sizeof(T) then covers the whole row.
template <class T, std::size_t S>
void expect_only_slot(const char* name, const T (&now)[S], const T (&before)[S], int s) {
    for (std::size_t j = 0; j < S; ++j) {
        const bool same = std::memcmp(&now[j], &before[j], sizeof(T)) == 0;
        EXPECT_EQ(same, int(j) != s) << name << " [" << j << "]";
    }
}

TEST_F(SetupRecordTest, StepMembersFillTheRowOfTheirStepOnly) {
    // Fills the setup with a pattern the read should not produce, so that writing a 0 or 1 shows
    // as a change; on a zeroed setup a written 0 would look like no write. This works only while
    // TypeSetup is plain data: a member such as std::string would be destroyed by the fill.
    std::memset(&g_typedb.loaded.setup, 0x5A, sizeof g_typedb.loaded.setup);
    // Taken after the fill and before the read; the comparisons below all refer to it.
    const TypeSetup before = g_typedb.loaded.setup;
    EXPECT_FALSE(decode_setup_record(g_typedb.loaded, full_setup_record(), 2, 3, k192));
    const auto& t = g_typedb.loaded.setup;
    const auto& b = before;
// The 3 and 2 are the step and system of the decode call above, in the order of the array indices,
// and must change together with it. The list is kept by hand: a step member not named in it is not
// checked.
#define STEP(m) expect_only_row(#m, t.m, b.m, 3, 2)
    STEP(PULS_ON);
    STEP(PULS_FREQ);
    STEP(PULS_PP);
    STEP(PULS_POS);
    STEP(smooth_d);
    STEP(smooth_r);
    STEP(FREQ_MOVE);
    STEP(SEN_FREQ);
    STEP(RES_START);
    STEP(RES_END);
    STEP(F_VALUE);
    STEP(F_TOL);
    STEP(LOUDNESS);
    STEP(LOUD_REF);
    STEP(LOUD_TEST);
    STEP(PULS_START);
    STEP(PULS_END);
    STEP(FAVE_START);
    STEP(FAVE_END);
    STEP(FAVE_REF);
    STEP(F2_GAIN);
    STEP(F3_GAIN);
    STEP(F4_GAIN);
    STEP(Q_HIGH);
    STEP(Q_LOW);
    STEP(Q_TYPE);
    STEP(Q_RE);
    STEP(F_HIGH);
    STEP(F_LOW);
    STEP(AVE_HIGH);
    STEP(AVE_LOW);
    STEP(EBP_HIGH);
    STEP(EBP_LOW);
    STEP(EBP_TYPE);
    // No stored field has this name. The read derives it; the case "measured Re by EBP_TYPE" below
    // shows it set by EBP_TYPE 2 while Q_TYPE is 0.
    STEP(uses_measured_re);
#undef STEP
    // The smoothing of the phase-family groups is not this table's.
    for (int g = GROUP_PHASE; g < GROUP_COUNT; ++g) {
        // The STEP check of smooth_d is content when one group of the row changes, so it cannot
        // tell which ones did. The groups from GROUP_PHASE on must still hold the fill; PH_SETUP
        // has smoothing fields of its own for them.
        EXPECT_EQ(t.smooth_d[3][2][g], b.smooth_d[3][2][g]) << g;
        EXPECT_EQ(t.smooth_r[3][2][g], b.smooth_r[3][2][g]) << g;
    }
// The 2 is the system of the decode call; the step plays no part in these members.
#define SYS(m) expect_only_slot(#m, t.m, b.m, 2)
    SYS(MEMO);
    SYS(POINT);
    SYS(START_FREQ);
    SYS(END_FREQ);
    SYS(SWEEP_TIME);
    SYS(DELAY_TIME);
    SYS(OUT_LEVEL2);
    SYS(OUT_CH);
    SYS(group_enabled);
    SYS(channel_gain);
    SYS(lin_log);
    SYS(spl_scale);
    SYS(spl_gain);
    SYS(channel_options.THAU);
    SYS(channel_options.PRIM_SEC);
    SYS(channel_options.FILTER);
    SYS(channel_options.MUX);
    SYS(channel_options.MOVE_CUR);
    SYS(channel_options.SPL_OLD);
    SYS(display_range);
    SYS(display_offset);
    SYS(filter_type);
    SYS(filter_har);
    SYS(filter_fbw);
    SYS(CHAIN);
    SYS(C_REF_CH);
    SYS(F2_DISP);
    SYS(F3_DISP);
    SYS(F4_DISP);
    SYS(F_LIMIT);
    SYS(IO_8_15);
    SYS(HELP_FILE);
    SYS(SAVE);
    SYS(DAT_PATH);
    SYS(STAT_PATH);
    SYS(SWEEP_REV);
    SYS(P_DELAY);
    SYS(S_DELAY);
    SYS(OUT_MUTE);
    // From here the list holds members that share a stored field: tone_burst comes out of
    // PULS_POS, sweep_slow and process_output out of SWEEPSLOW, was_sound and the two output flags
    // out of OUT_MUTE.
    SYS(tone_burst);
    SYS(sweep_slow);
    SYS(process_output);
    SYS(was_sound);
    SYS(left_out_on);
    SYS(right_out_on);
#undef SYS
}

// One read rule. The fields in stored are set and the others keep what a new RecordMap holds;
// after the read into system 0, step 0, check looks at the result.
struct ReadCase {
    const char* what;
    std::vector<std::pair<std::string, Value>> stored;
    SetupReadContext context;
    std::function<void()> check;
};

TEST_F(SetupRecordTest, ReadRulesRepairStoredValues) {
    // The other context of the table. An END_FREQ above its limit is replaced and not just cut to
    // 40000: 45000 reads as 30000. F_LIMIT is recoded as well, 0x10 to 0x01, where k192 keeps a
    // stored 0x19 as it is.
    const SetupReadContext k96{40000, false};
    // The checks hold this reference into the global, not a copy, so they see what each decode
    // leaves although the table is built before the first one runs.
    auto& t = g_typedb.loaded.setup;
    // The rules take several shapes. Some limit a value: POINT 9 reads as 10 and 501 as 500. Some
    // replace one that is out of range: SWEEP_TIME 0 reads as 42, F2_HAR 13 and -1 both as 5.
    // Others split or recode a stored number, as A_MUX 3 becomes 13 and 4 becomes 21.
    const std::vector<ReadCase> cases = {
        {"POINT 0", {{"POINT", 0L}}, k192, [&] { EXPECT_EQ(t.POINT[0], 10); }},
        {"POINT 9", {{"POINT", 9L}}, k192, [&] { EXPECT_EQ(t.POINT[0], 10); }},
        {"POINT 501", {{"POINT", 501L}}, k192, [&] { EXPECT_EQ(t.POINT[0], 500); }},
        {"START_FREQ 4", {{"START_FREQ", 4L}}, k192, [&] { EXPECT_EQ(t.START_FREQ[0], 5); }},
        {"END_FREQ 45000 at 192k",
         {{"END_FREQ", 45000L}},
         k192,
         [&] { EXPECT_EQ(t.END_FREQ[0], 45000); }},
        {"END_FREQ 45000 at 96k",
         {{"END_FREQ", 45000L}},
         k96,
         [&] { EXPECT_EQ(t.END_FREQ[0], 30000); }},
        {"END_FREQ 60000 at 192k",
         {{"END_FREQ", 60000L}},
         k192,
         [&] { EXPECT_EQ(t.END_FREQ[0], 50000); }},
        {"SWEEP_TIME 0", {{"SWEEP_TIME", 0L}}, k192, [&] { EXPECT_EQ(t.SWEEP_TIME[0], 42); }},
        {"F2_HAR 13", {{"F2_HAR", 13L}}, k192, [&] { EXPECT_EQ(t.filter_har[0][1], 5); }},
        {"F2_HAR -1", {{"F2_HAR", -1L}}, k192, [&] { EXPECT_EQ(t.filter_har[0][1], 5); }},
        {"F2_TYPE 6", {{"F2_TYPE", 6L}}, k192, [&] { EXPECT_EQ(t.filter_type[0][1], 3); }},
        {"F4_TYPE 7",
         {{"F4_TYPE", 7L}, {"F4_HAR", 4L}},
         k192,
         [&] {
             // F4 is index 3, since the arrays count the filters from 0. The type is replaced, but
             // the harmonic 4 stays. The replacement depends on the filter: an F2_TYPE of 6 reads
             // as 3, this 7 as 2.
             EXPECT_EQ(t.filter_type[0][3], 2);
             EXPECT_EQ(t.filter_har[0][3], 4);
         }},
        {"F2_TYPE 2 harmonic 1",
         {{"F2_TYPE", 2L}, {"F2_HAR", 1L}},
         k192,
         [&] { EXPECT_EQ(t.filter_har[0][1], 2); }},
        {"F1_TYPE 6 stays",
         {{"F1_TYPE", 6L}, {"F1_HAR", 1L}},
         k192,
         [&] {
             // The limits differ per filter: the same 6 in F2_TYPE is replaced by 3. Harmonic 1 is
             // kept here too, while F2 with type 2 has it raised to 2.
             EXPECT_EQ(t.filter_type[0][0], 6);
             EXPECT_EQ(t.filter_har[0][0], 1);
         }},
        {"F_LIMIT 34k of B at 96k",
         {{"F_LIMIT", 0x10L}},
         k96,
         [&] { EXPECT_EQ(t.F_LIMIT[0], 0x01); }},
        {"F_LIMIT 52k of B at 96k", {{"F_LIMIT", 0x08L}}, k96, [&] { EXPECT_EQ(t.F_LIMIT[0], 0); }},
        {"F_LIMIT 22k+52k at 96k", {{"F_LIMIT", 0x09L}}, k96, [&] { EXPECT_EQ(t.F_LIMIT[0], 0); }},
        {"F_LIMIT C and D at 96k",
         {{"F_LIMIT", 0x100L | 0x02L | 0x20L}},
         k96,
         [&] { EXPECT_EQ(t.F_LIMIT[0], 0x04); }},
        {"F_LIMIT at 192k", {{"F_LIMIT", 0x19L}}, k192, [&] { EXPECT_EQ(t.F_LIMIT[0], 0x19); }},
        // One bit per filter below 192 kHz: no bit of none is kept, a
        // negative value's neither.
        {"F_LIMIT with a bit of no filter at 96k",
         {{"F_LIMIT", 0x200L | 0x10L}},
         k96,
         [&] { EXPECT_EQ(t.F_LIMIT[0], 0x01); }},
        {"F_LIMIT -99 at 96k", {{"F_LIMIT", -99L}}, k96, [&] { EXPECT_EQ(t.F_LIMIT[0], 0x05); }},
        {"F_LIMIT -99 at 192k", {{"F_LIMIT", -99L}}, k192, [&] { EXPECT_EQ(t.F_LIMIT[0], -99); }},
        {"A_LIN_LOG 2",
         {{"A_LIN_LOG", 2L}},
         k192,
         [&] {
             // One stored code, two members: 2 means the SPL scale, held as lin_log 0 with
             // spl_scale 1. WriteRulesEncodeHeldValues checks the way back for channel B.
             EXPECT_EQ(t.lin_log[0][0], 0);
             EXPECT_EQ(t.spl_scale[0][0], 1);
         }},
        {"A_MUX 3", {{"A_MUX", 3L}}, k192, [&] { EXPECT_EQ(t.channel_options.MUX[0][0], 13); }},
        {"A_MUX 4", {{"A_MUX", 4L}}, k192, [&] { EXPECT_EQ(t.channel_options.MUX[0][0], 21); }},
        {"PULS_POS 2",
         {{"PULS_POS", 2L}},
         k192,
         [&] {
             // The field is a sum: 1 is the position and 2 the tone burst, so a stored 2 leaves
             // the position at 0.
             EXPECT_EQ(t.PULS_POS[0][0], 0);
             EXPECT_EQ(t.tone_burst[0], 1);
         }},
        {"Q_RE 0", {{"Q_RE", 0L}}, k192, [&] { EXPECT_DOUBLE_EQ(t.Q_RE[0][0], 0.01); }},
        {"F1_FBW 7", {{"F1_FBW", 7L}}, k192, [&] { EXPECT_DOUBLE_EQ(t.filter_fbw[0][0], 0.07); }},
        {"SAVE 8", {{"SAVE", 8L}}, k192, [&] { EXPECT_EQ(t.SAVE[0], 0); }},
        {"SAVE -1", {{"SAVE", -1L}}, k192, [&] { EXPECT_EQ(t.SAVE[0], 0); }},
        {"SWEEPSLOW 1",
         {{"SWEEPSLOW", 1L}},
         k192,
         [&] {
             // A sum again, 1 for the slow sweep and 2 for the process output; this case and the
             // next check that neither part sets the other.
             EXPECT_EQ(t.sweep_slow[0], 1);
             EXPECT_EQ(t.process_output[0], 0);
         }},
        // Process output alone, as the writer stores it, is kept.
        {"SWEEPSLOW 2",
         {{"SWEEPSLOW", 2L}},
         k192,
         [&] {
             EXPECT_EQ(t.sweep_slow[0], 0);
             EXPECT_EQ(t.process_output[0], 1);
         }},
        {"OUT_MUTE 26 monitor on",
         {{"OUT_MUTE", 26L}},
         k192,
         [&] {
             // 26 is 16 + 8 + 2. The 8 turns the left output on and the 16 the right one; the
             // remaining 2 is no sound bit, so the was_sound of 1 planted before the read must
             // become 0.
             EXPECT_EQ(t.OUT_MUTE[0], 26);
             EXPECT_EQ(t.was_sound[0], 0);
             EXPECT_EQ(t.left_out_on[0], 1);
             EXPECT_EQ(t.right_out_on[0], 1);
         }},
        {"OUT_MUTE 0",
         {{"OUT_MUTE", 0L}},
         k96,
         [&] {
             // A word with neither 8 nor 16 does not mean that both outputs are off: it reads as
             // the left one on.
             EXPECT_EQ(t.left_out_on[0], 1);
             EXPECT_EQ(t.right_out_on[0], 0);
         }},
        {"OUT_MUTE 17",
         {{"OUT_MUTE", 17L}},
         k96,
         [&] {
             // 17 is 16 + 1: the right output alone, and the 1 sets was_sound.
             EXPECT_EQ(t.OUT_MUTE[0], 17);
             EXPECT_EQ(t.was_sound[0], 1);
             EXPECT_EQ(t.left_out_on[0], 0);
             EXPECT_EQ(t.right_out_on[0], 1);
         }},
        {"OUT_MUTE 2 keeps its mute",
         {{"OUT_MUTE", 2L}},
         k96,
         [&] {
             EXPECT_EQ(t.OUT_MUTE[0], 2);
             EXPECT_EQ(t.was_sound[0], 0);
             EXPECT_EQ(t.left_out_on[0], 1);
         }},
        {"IO_8_15 whoever selects the outputs",
         {{"IO_8_15", 3L}},
         k96,
         [&] { EXPECT_EQ(t.IO_8_15[0], 3); }},
        {"C2 measured",
         {{"F3_TYPE", 1L}, {"C_LIN_LOG", 0L}, {"C_VALID", 1L}},
         k192,
         [&] { EXPECT_EQ(g_typedb.loaded.c2_available[0], 1); }},
        {"C2 not on linear C",
         {{"F3_TYPE", 1L}, {"C_LIN_LOG", 1L}, {"C_VALID", 1L}},
         k192,
         [&] { EXPECT_EQ(g_typedb.loaded.c2_available[0], 0); }},
        {"measured Re by EBP_TYPE",
         {{"EBP_TYPE", 2L}, {"Q_TYPE", 0L}},
         k192,
         [&] { EXPECT_EQ(t.uses_measured_re[0][0], 1); }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the fixture's state again, so a value repaired in one case cannot
        // satisfy the next. The stale values are planted after it and before the read.
        reset();
        // What the type read before left, which no read may keep.
        g_typedb.loaded.setup.OUT_MUTE[0] = 5;
        g_typedb.loaded.setup.was_sound[0] = 1;
        g_typedb.loaded.setup.IO_8_15[0] = 7;
        g_typedb.loaded.setup.spl_scale[0][2] = 1;
        RecordMap r(setup_fields());
        for (const auto& [name, v] : c.stored) {
            // A Value holds either a number or a text, and std::get throws when asked for the
            // other one, so the kind is tested first.
            if (std::holds_alternative<long>(v))
                r.set_number(name, std::get<long>(v));
            else
                r.set_text(name, std::get<std::string>(v));
        }
        EXPECT_FALSE(decode_setup_record(g_typedb.loaded, r, 0, 0, c.context));
        c.check();
    }
}

// The system-select setting is the type's own whether or not the hardware
// takes it from the type (a save stores it back); a table without the
// field reads it as 0.
TEST_F(SetupRecordTest, TheSystemSelectSettingIsTheTypesOwn) {
    RecordMap r(setup_fields());
    r.set_number("IO_8_15", 3);
    for (bool per_type : {false, true}) {
        // Set back to 2 in both passes; without it, the 3 read in the first pass would hide a
        // second read that does nothing.
        g_typedb.loaded.setup.IO_8_15[1] = 2;
        EXPECT_FALSE(decode_setup_record(g_typedb.loaded, r, 1, 0, {40000, per_type}));
        EXPECT_EQ(g_typedb.loaded.setup.IO_8_15[1], 3);
    }
    // Slot 1 still holds the 3 from the loop, so the 0 expected below has to be written by the
    // read itself.
    r.erase("IO_8_15");
    EXPECT_FALSE(decode_setup_record(g_typedb.loaded, r, 1, 0, {40000, true}));
    EXPECT_EQ(g_typedb.loaded.setup.IO_8_15[1], 0);
}

TEST_F(SetupRecordTest, OlderLayoutGetsTheDefaultsOfMissingFields) {
    RecordMap r(setup_fields());
    for (const char* name :
         {"PULS_START", "PULS_END", "FAVE_START", "FAVE_END", "FAVE_REF", "Q_RE", "HELP_FILE",
          "DAT_PATH", "STAT_PATH", "OUT_MUTE", "SAVE", "AVE_HIGH"}) {
        // Takes the field out of the record altogether, as in a table whose layout never had it.
        // That is another case than a field present with 0: a missing Q_RE reads as 1.0, a stored
        // 0 as 0.01.
        r.erase(name);
    }
    // System 0, step 1: the step members are checked at [1][0], the paths and output flags at [0].
    EXPECT_FALSE(decode_setup_record(g_typedb.loaded, r, 0, 1, {40000, false}));
    EXPECT_EQ(g_typedb.loaded.setup.PULS_START[1][0], -1);
    EXPECT_EQ(g_typedb.loaded.setup.FAVE_REF[1][0], -1);
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.Q_RE[1][0], 1.0);
    EXPECT_STREQ(g_typedb.loaded.setup.HELP_FILE[0], "");
    EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[0], "C:");
    EXPECT_STREQ(g_typedb.loaded.setup.STAT_PATH[0], "C:");
    EXPECT_EQ(g_typedb.loaded.setup.OUT_MUTE[0], 24);  // 8 + 16: both outputs on
    EXPECT_EQ(g_typedb.loaded.setup.left_out_on[0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.right_out_on[0], 1);
}

TEST_F(SetupRecordTest, WriteRulesEncodeHeldValues) {
    auto& t = g_typedb.loaded.setup;
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "NEW TYPE    ");
    // The held numbers become small codes: 21 is stored as 4 and 12 as 2, while 0 and 10 both end
    // as 0.
    t.channel_options.MUX[0][0] = 21;
    t.channel_options.MUX[0][1] = 12;
    t.channel_options.MUX[0][2] = 0;
    t.channel_options.MUX[0][3] = 10;
    t.lin_log[0][1] = 0;
    t.spl_scale[0][1] = 1;
    t.lin_log[0][2] = 0;
    t.spl_scale[0][2] = 1;  // channel C has no SPL code
    // Position 1 and tone burst 2 are stored as one sum, 3; the two sweep flags below likewise.
    t.PULS_POS[0][0] = 1;
    t.tone_burst[0] = 1;
    t.sweep_slow[0] = 1;
    t.process_output[0] = 1;
    // 0x1F is 16 + 8 + 4 + 2 + 1. The right flag is off, so the 16 is dropped and 15 is stored,
    // although the held word had that bit.
    t.OUT_MUTE[0] = 0x1F;
    t.left_out_on[0] = 1;
    t.right_out_on[0] = 0;
    t.Q_RE[0][0] = 0.0;
    t.OUT_LEVEL2[0] = -955;
    t.SAVE[0] = 9;
    // Stored in hundredths and rounded: -345.6 becomes -346. OUT_LEVEL above is cut instead, -95.5
    // to -95.
    t.AVE_LOW[0][0] = -3.456;

    RecordMap w(setup_fields());
    encode_setup_record(g_typedb.loaded, w);
    EXPECT_EQ(w.number("A_MUX"), 4);
    EXPECT_EQ(w.number("B_MUX"), 2);
    EXPECT_EQ(w.number("C_MUX"), 0);
    EXPECT_EQ(w.number("D_MUX"), 0);
    EXPECT_EQ(w.number("B_LIN_LOG"), 2);
    EXPECT_EQ(w.number("C_LIN_LOG"), 0);
    EXPECT_EQ(w.number("PULS_POS"), 3);
    EXPECT_EQ(w.number("SWEEPSLOW"), 3);
    EXPECT_EQ(w.number("OUT_MUTE"), 15);
    // Encoding also changes the loaded type: the held word takes the value that was stored, and so
    // does the SAVE of 9, which becomes 0 in both places.
    EXPECT_EQ(t.OUT_MUTE[0], 15);
    EXPECT_EQ(w.number("Q_RE"), 1);
    EXPECT_EQ(w.number("OUT_LEVEL"), -95);  // truncated toward zero
    EXPECT_EQ(w.number("SAVE"), 0);
    EXPECT_EQ(t.SAVE[0], 0);
    EXPECT_EQ(w.number("AVE_LOW"), -346);
    EXPECT_EQ(w.text("TYPE"), "NEW TYPE    ");
}

// OUT_MUTE's output bits come from the two flags; a stored word with
// neither bit reads as the left output alone and is kept so while the flags
// still say just that. A new record takes the bits.
TEST_F(SetupRecordTest, OutputBitsKeepAStoredWordThatSaysTheSame) {
    const struct Case {
        // The word in the record before the write; nullopt stands for a new record. With the left
        // output alone, a stored 0 stays 0, but a new record gets 8.
        std::optional<long> stored;
        // The mute bits come from the held word, not from the stored one: stored 0 with held 2
        // gives 2, and stored 24 with held 1 and the left output alone gives 8 + 1 = 9.
        int held, left, right;
        long written;
    } cases[] = {
        {std::nullopt, 0, 1, 0, 8}, {0, 0, 1, 0, 0},  {6, 6, 1, 0, 6},  {8, 0, 1, 0, 8},
        {16, 0, 1, 0, 8},           {0, 0, 1, 1, 24}, {0, 0, 0, 1, 16}, {0, 2, 1, 0, 2},
        {24, 1, 1, 0, 9},
    };
    TypeSetup& t = g_typedb.loaded.setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.value_or(-1) << " " << c.left << c.right);
        t.OUT_MUTE[0] = c.held;
        t.left_out_on[0] = c.left;
        t.right_out_on[0] = c.right;
        RecordMap w(setup_fields());
        encode_setup_record(g_typedb.loaded, w, c.stored);
        EXPECT_EQ(w.number("OUT_MUTE"), c.written);
        EXPECT_EQ(t.OUT_MUTE[0], c.written);
    }
}

TEST_F(SetupRecordTest, HundredthsAreRoundedHalfAwayFromZero) {
    struct Case {
        // 0.125, 0.375 and 2.625 are exact in binary, so their hundredths are true ties: 12.5 must
        // give 13, where rounding to even would give 12. -0.004 is -0.4 hundredths and becomes 0.
        double held;
        long stored;
    } cases[] = {{0.125, 13}, {-0.125, -13}, {0.375, 38}, {-2.625, -263},
                 {0.124, 12}, {-0.004, 0},   {64.0, 6400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        for (int f = 0; f < 4; ++f) g_typedb.loaded.setup.filter_fbw[0][f] = c.held;
        g_typedb.loaded.setup.Q_RE[0][0] = c.held;
        g_typedb.loaded.setup.AVE_HIGH[0][0] = c.held;
        g_typedb.loaded.setup.AVE_LOW[0][0] = c.held;
        RecordMap w(setup_fields());
        encode_setup_record(g_typedb.loaded, w);
        for (const char* name : {"F1_FBW", "F2_FBW", "F3_FBW", "F4_FBW", "AVE_HIGH", "AVE_LOW"}) {
            EXPECT_EQ(w.number(name), c.stored) << name;
        }
        EXPECT_EQ(w.number("Q_RE"), c.stored == 0 ? 1 : c.stored);  // 0 ohm is stored as 1
    }
}

TEST_F(SetupRecordTest, MissingIoFieldIsReportedByTheWriter) {
    RecordMap w(setup_fields());
    w.erase("IO_8_15");
    // The reader takes the same gap as a plain 0; the writer answers false, the opposite of its
    // result for a complete record.
    EXPECT_FALSE(encode_setup_record(g_typedb.loaded, w));
    EXPECT_TRUE(w.has("OUT_MUTE"));
}

// One stored text is put into both fields, because the two are cleaned by different rules.
struct PathCase {
    const char* stored;
    const char* help;  // HELP_FILE as read
    const char* path;  // DAT_PATH as read
};

TEST_F(SetupRecordTest, StoredNamesAndPathsAreCleaned) {
    const PathCase cases[] = {
        {"", "", "C:"},
        {"    ", "", "C:"},
        {"C:\\HELP\\A.HTM   ", "C:\\HELP\\A.HTM", "C:\\HELP\\A.HTM"},
        {"two words", "two", "two words"},
        {"my help.htm x", "my help.htm", "my help.htm x"},
        {"D:\\DATA\\LINE 1\\  tail", "D:\\DATA\\LINE", "D:\\DATA\\LINE 1\\"},
        {"D:\\DA`TA\\", "D:\\DA`TA\\", "D:\\DA"},
        {"C:/HELP/A.HTM", "C:/HELP/A.HTM", "C:/HELP/A.HTM"},  // slashes name the same
        // A folder outside the drive folders is kept as stored, for Run to
        // refuse and Setup to show; C: would be another folder.
        {"C:\\..\\..\\etc\\", "", "C:\\..\\..\\etc\\"},
        {"..\\X.HTM", "", "..\\X.HTM"},
        {"/etc/passwd", "", "/etc/passwd"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.stored);
        RecordMap r(setup_fields());
        r.set_text("HELP_FILE", c.stored);
        r.set_text("DAT_PATH", c.stored);
        EXPECT_FALSE(decode_setup_record(g_typedb.loaded, r, 0, 0, k192));
        EXPECT_STREQ(g_typedb.loaded.setup.HELP_FILE[0], c.help);
        EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[0], c.path);
    }
    // A blank in the field's last position ends the path there.
    std::string full(253, 'x');
    // 253 characters and the blank fill the 254 of the DAT_PATH field, so no second blank can
    // follow to mark the end.
    EXPECT_EQ(clean_stored_path(full + " "), full);
}

// The folder a type's DAT_PATH or STAT_PATH names, as file names are
// joined to it; one the folder rule refuses names none, and no other folder
// (the current one, the drive's root) takes its place.
TEST(TypeFolder, SlashesSeparateAndFoldersTheRuleRefusesNameNone) {
    sys::TempDir dir;
    dir.make_station();
    ASSERT_TRUE(sys::make_dirs("C:\\"));
    // The first three spellings give one folder: slashes turn into backslashes and a missing one
    // is added at the end. "c:" comes back unchanged. From "D:TYPE" on, the result is empty: no
    // slash after the drive, no drive at all, a network share, drive Q, and paths that climb out
    // with "..".
    const std::pair<const char*, const char*> cases[] = {
        {"C:/TYPE/DAT/", "C:\\TYPE\\DAT\\"},
        {"C:/TYPE/DAT", "C:\\TYPE\\DAT\\"},
        {"C:\\TYPE\\DAT\\", "C:\\TYPE\\DAT\\"},
        {"c:", "c:"},
        {"", ""},
        {"D:TYPE", ""},
        {"ESCF\\", ""},
        {"/TYPE/DAT/", ""},
        {"\\\\server\\share\\", ""},
        {"Q:\\DAT\\", ""},
        {"C:\\..\\..\\X\\", ""},
        {"C:/TYPE/../../X/", ""},
    };
    for (const auto& [text, folder] : cases) EXPECT_EQ(type_folder(text), folder) << text;
}

}  // namespace
