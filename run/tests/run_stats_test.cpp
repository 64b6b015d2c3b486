/*
 * Exercises the running statistics behind the statistics windows and the binary file that keeps
 * them. RunStats::unit() places one unit's measured points and levels in run_state and calls
 * update_stats_after_unit, which adds them to run_state.run_stats by chain step, system and row;
 * the tests compare the sums with hand calculations. RunSnapshot builds on that fixture: it fills
 * the statistics with varied numbers, writes them through the snapshot functions and reads them
 * back whole, cut short or with single values altered. The state lives in globals, so setup clears
 * it before a test counts anything.
 */
#include "run/run_stats.h"
#include "run/run_screen_source.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "app/testing/box_script.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "run/evaluate.h"
#include "run/run_snapshot.h"
#include "run/run_state.h"
#include "run/tests/run_fixture.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"

namespace {

class RunStats : public RunState {
  protected:
    // Clears the counters and flags shared between tests, then turns the screen statistics on
    // through entry 16 and selects PASS mode through entry 17, in which values that failed are
    // left out.
    void SetUp() override {
        RunState::SetUp();
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        std::strcpy(g_settings.global_settings[16], "ON ");
        std::strcpy(g_settings.global_settings[17], "PASS");
        std::memset(&run_state.run_stats, 0, sizeof run_state.run_stats);
        std::memset(&run_state.run_stats_undo, 0, sizeof run_state.run_stats_undo);
        std::memset(run_state.row_done, 0, sizeof run_state.row_done);
        std::memset(run_state.step_fail_flags, 0, sizeof run_state.step_fail_flags);
        std::memset(run_state.test_fail_flags, 0, sizeof run_state.test_fail_flags);
        std::memset(run_state.stat_type_names, 0, sizeof run_state.stat_type_names);
        sweep(1, 100);
        // System 2 (index 1): channel C on the ohm scale, resonance and R2 windows on.
        g_typedb.loaded.setup.group_enabled[1][2] = 1;
        g_typedb.loaded.setup.lin_log[1][2] = 1;
        // Both windows are the same at each chain step and wide enough for the points the tests
        // use: resonance points from 20 to 30 lie within 5 to 60, and the R2 point 30 within 10 to
        // 50.
        for (int k = 0; k < CHAIN_STEPS; ++k) {
            g_typedb.loaded.setup.RES_START[k][1] = 5;
            g_typedb.loaded.setup.RES_END[k][1] = 60;
            g_typedb.loaded.setup.R_START[k][1] = 10;
            g_typedb.loaded.setup.R_END[k][1] = 50;
        }
        rec.system = 1;
        // Zero and '0' stand for passed; the PASS mode test switches to 1 and '1' to have values
        // left out.
        rec.resonance_verdict = 0;
        rec.f_char = '0';
        rec.r_char = '0';
    }
    // Counts one unit at step k. row_done marks the rows already taken for the current unit, so it
    // is cleared first; otherwise the values of a second unit would be ignored. Q is given in
    // hundredths, 250 for 2.5, and 0 stands for no Q value.
    void unit(int res_point, int res_level, int q, int k = 0) {
        std::memset(run_state.row_done, 0, sizeof run_state.row_done);
        run_state.res_point = static_cast<std::int16_t>(res_point);
        run_state.res_level = static_cast<std::int16_t>(res_level);
        run_state.zmin_point = 40;
        run_state.zmin_level = 819;  // 10 ohm
        run_state.q_x100 = static_cast<std::int16_t>(q);
        run_state.q_bw_x100 = static_cast<std::int16_t>(q);
        run_state.r2_point = 30;
        // About 20 ohm: 1638 * 50 / 4096 = 19.995.
        run_state.r2_level = 1638;
        update_stats_after_unit(g_typedb.loaded, rec, k);
    }
    UnitRecord rec;
};

TEST_F(RunStats, RejectCountsEachTestOncePerUnitAndStep) {
    // Tests 1 and 9 are rejects that count, giving a sum of 2 for the step; 13, 14 and 27 raise
    // neither a step flag nor a counter.
    struct Case {
        const char* p16;
        std::vector<int> failed;
        int passes;
        int any;     // run_state.step_fail_flags[0][0]
        int counts;  // sum of reject_count of the step
    } cases[] = {
        {"ON ", {1, 9}, 1, 1, 2},
        {"ON ", {1, 9}, 2, 1, 2},  // a repeat after a reject counts nothing twice
        {"OFF", {1, 9}, 1, 1, 2},  // Stat. B counts with the screen statistics off too
        {"ON ", {13, 14, 27}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p16 << " passes " << c.passes);
        std::strcpy(g_settings.global_settings[16], c.p16);
        std::memset(&run_state.run_stats, 0, sizeof run_state.run_stats);
        std::memset(run_state.step_fail_flags, 0, sizeof run_state.step_fail_flags);
        std::memset(run_state.test_fail_flags, 0, sizeof run_state.test_fail_flags);
        for (int t : c.failed) run_state.test_fail_flags[t] = 1;
        // The first pass sets the step's fail flags along with the counters. A second pass finds
        // the flags set and adds nothing, so the sum stays at 2.
        for (int p = 0; p < c.passes; ++p) update_reject_stats(1, 0);
        EXPECT_EQ(run_state.step_fail_flags[0][0], c.any);
        int sum = 0;
        for (int t = 0; t < kRejectCounters; ++t) sum += run_state.run_stats.reject_count[0][1][t];
        EXPECT_EQ(sum, c.counts);
        EXPECT_EQ(run_state.run_stats.reject_count[0][1][8], c.counts ? 1 : 0);  // test 9 at 8
        for (int t : c.failed) EXPECT_EQ(run_state.step_fail_flags[0][t], c.any) << t;
    }
}

TEST_F(RunStats, SumsFollowTheRunningUnitNumber) {
    std::strcpy(g_settings.global_settings[17], "ALL ");
    unit(20, 4095, 250);  // 49.99 ohm, Q 2.5
    unit(20, 2047, 0);    // no Q value
    const RunStatistics& st = run_state.run_stats;
    EXPECT_EQ(st.unit_count[0][1][0], 2);
    // The units are numbered 1 and 2, so their numbers add up to 3. With the count and the sums of
    // x, x times n, n squared and x squared, this is what fitting a line over the unit number
    // needs.
    EXPECT_EQ(st.unit_index_sum[0][1][0], 3);
    EXPECT_EQ(st.unit_count[0][1][1], 1);
    // 50 ohm x v / 4096.
    const double z1 = 4095 * 50.0 / 4096, z2 = 2047 * 50.0 / 4096;
    // Row 2 takes 49.988 and 24.988 ohm, weighted by the unit numbers 1 and 2 in sum_xn.
    EXPECT_DOUBLE_EQ(st.sum_x[0][1][2], z1 + z2);
    EXPECT_DOUBLE_EQ(st.sum_xn[0][1][2], z1 * 1 + z2 * 2);
    EXPECT_DOUBLE_EQ(st.sum_nn[0][1][2], 1 + 4);
    EXPECT_DOUBLE_EQ(st.sum_xx[0][1][2], z1 * z1 + z2 * z2);
    // last_value is kept by step and row, without a system index, and the second unit has replaced
    // the first.
    EXPECT_DOUBLE_EQ(st.last_value[0][2], z2);
    EXPECT_DOUBLE_EQ(st.last_value[0][1], freqs_[1][20]);
    // Q row only for the unit with a Q value, numbered by the Q count.
    EXPECT_DOUBLE_EQ(st.sum_x[0][1][5], 2.5);
    EXPECT_DOUBLE_EQ(st.sum_xn[0][1][5], 2.5);
    // R2 rows for both units (verdict '0'), R2 level on the ohm scale.
    EXPECT_EQ(st.row_count[0][1][7], 2);
    EXPECT_DOUBLE_EQ(st.last_value[0][8], 1638 * 50.0 / 4096);
    EXPECT_EQ(run_state.stat_c_scale[0], 1);
}

// Q is 2.5 for unit 1 and 4.0 for unit 2, so the line a + b * n has b = 4.0 - 2.5 = 1.5 and a =
// 2.5 - 1.5 = 1.0. Two points lie exactly on their line, hence a correlation of 100.
TEST_F(RunStats, StatisticsWindowRegressesTheQValuesOverTheUnits) {
    unit(20, 2000, 250);
    unit(20, 2000, 400);
    const auto cells =
        rundisplay::build_stat_table(g_typedb.loaded, step_statistics(1, 0), 1, 0, 0);
    // The row is looked up by its label, so the test does not depend on where the table places it;
    // -1 means no such label and stops the test.
    int row = -1;
    for (const auto& c : cells)
        if (c.text == "Q val") row = c.row;
    ASSERT_GE(row, 0);
    // Gives "-" for a cell the table lacks, which then shows as a plain mismatch.
    auto at = [&](int column) {
        for (const auto& c : cells)
            if (c.row == row && c.column == column) return c.text;
        return std::string("-");
    };
    EXPECT_EQ(at(20), "  4.0");   // last
    EXPECT_EQ(at(31), "  1.0");   // a
    EXPECT_EQ(at(40), "  1.50");  // b
    EXPECT_EQ(at(58), "100.0");   // corr.
    EXPECT_EQ(at(67), "2");
}

// The first unit passes throughout. The second fails by its resonance verdict and is left out of
// rows 1 to 8; the third fails by f_char and r_char, which costs it rows 6 to 8 alone. That leaves
// counts of 2 and 1, while the unit count still reaches 3.
TEST_F(RunStats, PassModeTakesOnlyPassedValues) {
    unit(20, 4095, 250);
    rec.resonance_verdict = 1;
    unit(25, 2047, 300);
    rec.resonance_verdict = 0;
    rec.f_char = '1';
    rec.r_char = '1';
    unit(30, 1000, 400);
    const RunStatistics& st = run_state.run_stats;
    EXPECT_EQ(st.unit_count[0][1][0], 3);
    for (int r : {1, 2, 3, 4, 5}) EXPECT_EQ(st.row_count[0][1][r], 2) << r;
    for (int r : {6, 7, 8}) EXPECT_EQ(st.row_count[0][1][r], 1) << r;
    EXPECT_DOUBLE_EQ(st.sum_x[0][1][5], 2.5 + 4.0);
    // Rows number their own values: the third unit brings the second accepted Q, so 4.0 is
    // weighted by 2 and not by 3.
    EXPECT_DOUBLE_EQ(st.sum_xn[0][1][5], 2.5 * 1 + 4.0 * 2);
    EXPECT_DOUBLE_EQ(st.last_value[0][5], 4.0);
}

TEST_F(RunStats, SecondCallForTheSameUnitCountsTheUnitOnly) {
    unit(20, 4095, 250);
    // Called without clearing row_done, so the rows count as taken and the unit counter alone goes
    // up.
    update_stats_after_unit(g_typedb.loaded, rec, 0);
    EXPECT_EQ(run_state.run_stats.unit_count[0][1][0], 2);
    EXPECT_EQ(run_state.run_stats.row_count[0][1][1], 1);
    EXPECT_DOUBLE_EQ(run_state.run_stats.sum_x[0][1][2], 4095 * 50.0 / 4096);
}

TEST_F(RunStats, UndoTakesTheWholeUnitBackFromEveryStep) {
    unit(20, 4095, 250, 0);
    // The copy has to be taken before the unit that is to be undone. One undo then goes back to it
    // whole, covering steps 0 and 2 and the unit total.
    keep_statistics_copy(0);
    const RunStatistics before = run_state.run_stats;
    unit(22, 3000, 260, 0);
    unit(22, 3000, 260, 2);
    count_unit_total(1, 2, true);
    undo_last_unit_statistics(2);
    EXPECT_EQ(std::memcmp(&run_state.run_stats, &before, sizeof before), 0);
    // Undoing again, with no unit added since, leaves the statistics as they are.
    undo_last_unit_statistics(0);
    EXPECT_EQ(std::memcmp(&run_state.run_stats, &before, sizeof before), 0);
}

TEST_F(RunStats, ResetAndTypeChangeClearEveryCounter) {
    for (int s = 0; s < SYSTEM_COUNT; ++s)
        for (int k = 0; k < CHAIN_STEPS; ++k) {
            count_unit_total(s, k, true);
            count_unit_total(s, k, false);
            run_state.run_stats.unit_count[k][s][1] = 4;
            run_state.run_stats.sum_xx[k][s][8] = 2;
            run_state.run_stats.reject_count[k][s][32] = 1;
        }
    const RunStatistics full = run_state.run_stats;
    RunStatistics zero;
    // Cleared with memset because memcmp below would compare any padding bytes too.
    std::memset(&zero, 0, sizeof zero);

    std::strcpy(g_typedb.loaded.type_name[1], "NEW-TYPE    ");
    std::strcpy(run_state.stat_type_names[1], "OLD-TYPE    ");
    // The names differ for system 1, so its counters are cleared and the new name is remembered;
    // systems 0 and 2 have to keep what the full copy holds.
    follow_type_change(g_typedb.loaded, 1);
    EXPECT_STREQ(run_state.stat_type_names[1], "NEW-TYPE    ");
    for (int s = 0; s < SYSTEM_COUNT; ++s)
        for (int k = 0; k < CHAIN_STEPS; ++k) {
            const RunStatistics& want = s == 1 ? zero : full;
            EXPECT_EQ(run_state.run_stats.approved_count[k][s][0], want.approved_count[k][s][0]);
            EXPECT_EQ(run_state.run_stats.rejected_count[k][s][0], want.rejected_count[k][s][0]);
            EXPECT_EQ(run_state.run_stats.unit_count[k][s][1], want.unit_count[k][s][1]);
            EXPECT_EQ(run_state.run_stats.sum_xx[k][s][8], want.sum_xx[k][s][8]);
            EXPECT_EQ(run_state.run_stats.reject_count[k][s][32], want.reject_count[k][s][32]);
        }
    follow_type_change(g_typedb.loaded, 0);  // same name: kept
    EXPECT_EQ(run_state.run_stats.approved_count[3][0][0], 1);

    clear_run_statistics();
    EXPECT_EQ(std::memcmp(&run_state.run_stats, &zero, sizeof zero), 0);
}

class RunSnapshot : public RunStats {
  protected:
    void SetUp() override {
        RunStats::SetUp();
        dir.make_station();
        std::strcpy(g_typedb.loaded.type_name[0], "ALPHA       ");
        std::strcpy(g_typedb.loaded.type_name[1], "BETA        ");
        std::strcpy(g_typedb.loaded.type_name[2], "GAMMA       ");
        // Every member distinct, so a field out of place shows.
        std::mt19937 gen(7);
        // Positive and within 32 bits, since loading refuses negative counts. The fixed seed makes
        // the values repeat from run to run.
        std::uniform_int_distribution<int> n(1, 1 << 30);
        // Walks an array of any dimensions as one flat run of its element type. The added 0, 0.25
        // or 0.5 survives in doubles and is cut off in integers.
        auto fill = [&](auto& a) {
            using T = std::remove_all_extents_t<std::remove_reference_t<decltype(a)>>;
            auto* p = reinterpret_cast<T*>(&a);
            for (std::size_t i = 0; i < sizeof a / sizeof *p; ++i)
                p[i] = static_cast<T>(n(gen) + 0.25 * static_cast<double>(i % 3));
        };
        RunStatistics& st = run_state.run_stats;
        fill(st.last_value), fill(st.unit_count), fill(st.unit_index_sum), fill(st.row_count);
        fill(st.row_index_sum), fill(st.sum_x), fill(st.sum_xn), fill(st.sum_nn), fill(st.sum_xx);
        fill(st.approved_count), fill(st.rejected_count), fill(st.reject_count);
        saved = run_state.run_stats;
    }
    std::string file() const { return settings::home_file(home, "V7S_RUN.BIN"); }
    sys::TempDir dir;
    std::string home = "C:\\Z950";
    RunStatistics saved;
};

TEST_F(RunSnapshot, RoundTripKeepsAllThreeSystems) {
    ASSERT_TRUE(sys::make_dirs(home));
    ASSERT_TRUE(save_run_snapshot(g_typedb.loaded, home));
    EXPECT_EQ(sys::file_size(file()).value_or(0), kSnapshotThreeSystems);
    // Wiped between saving and loading, so the matching values have to come from the file.
    std::memset(&run_state.run_stats, 0, sizeof run_state.run_stats);
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), 0);
    EXPECT_EQ(std::memcmp(&run_state.run_stats, &saved, sizeof saved), 0);
}

TEST_F(RunSnapshot, OldLayoutIsItsFirstPart) {
    ASSERT_TRUE(sys::make_dirs(home));
    const std::string bytes = run_snapshot_bytes(g_typedb.loaded);
    // The old layout's landmarks: step 1 begins at 1120, the names at 4480.
    double last_value_step1 = 0;
    // Copied out with memcpy, since a position in a string need not be aligned for a double.
    std::memcpy(&last_value_step1, bytes.data() + 1120, 8);
    EXPECT_EQ(last_value_step1, saved.last_value[1][0]);
    // The length 26 keeps the embedded zero bytes: two names of 12 characters with a terminator
    // each.
    EXPECT_EQ(bytes.substr(4480, 26), std::string("ALPHA       \0BETA        \0", 26));

    ASSERT_TRUE(sys::write_all(file(), bytes.substr(0, kSnapshotTwoSystems)));
    // The shortened file still loads without a mismatch; systems 0 and 1 keep their values and
    // system 2, which it does not hold, comes out as zero.
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), 0);
    EXPECT_EQ(run_state.run_stats.reject_count[2][1][32], saved.reject_count[2][1][32]);
    EXPECT_EQ(run_state.run_stats.sum_xx[3][0][8], saved.sum_xx[3][0][8]);
    EXPECT_EQ(run_state.run_stats.reject_count[2][2][32], 0);
    EXPECT_EQ(run_state.run_stats.unit_count[0][2][0], 0);
    EXPECT_EQ(run_state.run_stats.sum_x[1][2][4], 0);
}

// A result of 1 reports a different name. Comparison ends where the loaded name ends, so "ALPHA"
// matches the padded stored name and an empty name matches anything, while "ALPHB" differs at its
// fifth character.
TEST_F(RunSnapshot, StoredTypeNamesAreComparedUpToTheLoadedTerminator) {
    ASSERT_TRUE(sys::make_dirs(home));
    ASSERT_TRUE(save_run_snapshot(g_typedb.loaded, home));
    struct Case {
        const char* loaded;
        int system;
        int result;
    } cases[] = {
        {"ALPHA       ", 0, 0}, {"ALPHA", 0, 0},  // a prefix of the stored name
        {"ALPHB       ", 0, 1}, {"BETA        ", 1, 0}, {"GAMMA-2     ", 2, 1}, {"", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        // The loaded name is put back after each case, or its mismatch would carry over into the
        // cases for the other systems.
        char keep[NAME_SIZE];
        std::memcpy(keep, g_typedb.loaded.type_name[c.system], NAME_SIZE);
        std::strcpy(g_typedb.loaded.type_name[c.system], c.loaded);
        EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), c.result);
        std::memcpy(g_typedb.loaded.type_name[c.system], keep, NAME_SIZE);
    }
}

TEST_F(RunSnapshot, MissingOrWrongLengthFileClearsTheStatistics) {
    ASSERT_TRUE(sys::make_dirs(home));
    const std::string bytes = run_snapshot_bytes(g_typedb.loaded);
    // Besides an empty and a very short file, these are lengths one byte off an accepted size. The
    // 20 extra characters below supply the byte that lies past the full snapshot.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, kSnapshotTwoSystems - 1,
                             kSnapshotTwoSystems + 1, kSnapshotThreeSystems + 1}) {
        SCOPED_TRACE(size);
        // Refilled each time, so that the zeros checked after loading show a reset.
        run_state.run_stats = saved;
        ASSERT_TRUE(
            sys::write_all(file(), std::string(bytes + std::string(20, 'x')).substr(0, size)));
        BoxScript boxes;
        // A file of the wrong length brings up one message box, and done() checks that this answer
        // was used.
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), 0);
        EXPECT_TRUE(boxes.done());
        EXPECT_EQ(run_state.run_stats.unit_count[0][0][0], 0);
        EXPECT_EQ(run_state.run_stats.sum_x[3][1][8], 0);
        EXPECT_EQ(run_state.run_stats.last_value[3][8], 0);
    }
    ASSERT_EQ(sys::remove_file(file()), 0);
    run_state.run_stats = saved;
    // No answer is prepared: a missing file is an ordinary start and has to reset the statistics
    // without a message.
    BoxScript quiet;
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), 0);
    EXPECT_TRUE(quiet.done());
    EXPECT_EQ(run_state.run_stats.reject_count[0][1][0], 0);
}

// A value the statistics never hold refuses the file whole: a negative count
// would be shown and counted on, a sum that is no number spoils every mean.
TEST_F(RunSnapshot, ValuesTheStatisticsNeverHoldResetThem) {
    ASSERT_TRUE(sys::make_dirs(home));
    const std::string good = run_snapshot_bytes(g_typedb.loaded);
    run_state.run_stats = saved;
    clear_run_statistics();
    // The expected state is what clear_run_statistics leaves, so a refused file and an explicit
    // reset have to agree byte for byte.
    const RunStatistics cleared = run_state.run_stats;
    // Returns a copy of the good file with one value overwritten. The type of v sets how many
    // bytes change, 4 for a count and 8 for a double, so the literals below carry explicit types.
    auto with = [&](std::size_t offset, auto v) {
        std::string bytes = good;
        std::memcpy(&bytes[offset], &v, sizeof v);
        return bytes;
    };
    // A step takes 1120 bytes: 72 of last values, then 524 for each of two systems. Within a
    // system the unit count is at 4, nine rows of 40 bytes start at 16, the approved count follows
    // at 16 + 360 and the reject counts at 392. So 3 * 1120 + 72 + 524 + 16 + 360 is the approved
    // count of step 4, system 2. The third system's data starts at 4506, after the two names.
    const struct {
        std::string bytes;
        const char* problem;
    } cases[] = {
        {with(76, std::int32_t{-1}), "the unit count of chain step 1, system 1 is -1"},
        {with(596 + 4, std::int32_t{INT32_MIN}),
         "the unit count of chain step 1, system 2 is -2147483648"},
        {with(1120 + 72 + 16 + 40, std::int32_t{-7}),
         "the row count of chain step 2, system 1 is -7"},
        {with(1120 + 64, std::numeric_limits<double>::quiet_NaN()),
         "the last value of chain step 2 is nan"},
        {with(96, std::numeric_limits<double>::infinity()),
         "the sum of x of chain step 1, system 1 is inf"},
        {with(464 + 4 * 32, std::int32_t{-1}), "the reject count of chain step 1, system 1 is -1"},
        {with(4506 + 16 + 360, std::int32_t{-5}),
         "the approved count of chain step 1, system 3 is -5"},
        {with(3 * 1120 + 72 + 524 + 16 + 360, std::int32_t{-3}).substr(0, kSnapshotTwoSystems),
         "the approved count of chain step 4, system 2 is -3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        run_state.run_stats = saved;
        ASSERT_TRUE(sys::write_all(file(), c.bytes));
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), 0);
        ASSERT_TRUE(boxes.done());
        EXPECT_EQ(boxes.shown()[0].text,
                  std::string("V7S_RUN.BIN holds a value the On-Screen statistics never take:\n") +
                      c.problem + ".\nThe statistics were reset.");
        EXPECT_EQ(std::memcmp(&run_state.run_stats, &cleared, sizeof cleared), 0);
    }
}

// The sums of unit numbers pass 2^31 after some 65,536 units and wrap as
// their 32 bits in the file do: the file loads as it was saved and counts on.
TEST_F(RunSnapshot, SumsOfUnitNumbersPast2To31AreKept) {
    ASSERT_TRUE(sys::make_dirs(home));
    RunStatistics& st = run_state.run_stats;
    st.unit_count[0][1][0] = st.row_count[0][1][1] = 65535;
    // 2147450880, which is 32768 below 2^31 and so still fits a signed 32-bit integer; the next
    // unit, number 65536, takes the sum past the limit.
    st.unit_index_sum[0][1][0] = st.row_index_sum[0][1][1] = 65535 * 32768;  // 1 + .. + 65535
    unit(20, 4095, 250);
    // Keeps the 32 bits and reads them as signed: 2147516416 becomes -2147450880.
    const auto stored = [](std::uint32_t sum) { return static_cast<std::int32_t>(sum); };
    const std::int32_t sum = stored(32768u * 65537u);  // 2^31 + 2^15
    ASSERT_EQ(st.unit_index_sum[0][1][0], sum);
    ASSERT_EQ(st.row_index_sum[0][1][1], sum);
    ASSERT_TRUE(save_run_snapshot(g_typedb.loaded, home));
    const RunStatistics counted = st;

    BoxScript quiet;
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), 0);
    EXPECT_EQ(std::memcmp(&st, &counted, sizeof counted), 0);
    // A unit stored after a crash is counted into the file the same way.
    ASSERT_TRUE(count_unit_in_run_snapshot(home, {"BETA", 1, 0, false, 65536}));
    EXPECT_EQ(load_run_snapshot(g_typedb.loaded, home), 0);
    // The file already counts 65536 units, so this one is number 65537 and adds that to the
    // wrapped sum.
    EXPECT_EQ(st.unit_index_sum[0][1][0], stored(32768u * 65537u + 65537u));
    // No message appeared: a negative sum of unit numbers is accepted, unlike a negative count.
    EXPECT_TRUE(quiet.shown().empty());
}

}  // namespace
