// Units through the test loop with the station scripted pass by pass: what
// was output, stored, counted and numbered for each.

#include "app/testing/box_script.h"
#include "engine/engine_state.h"
#include "run/results_report.h"
#include "run/run_mode.h"
#include "run/run_state.h"
#include "run/tests/unit_loop_fixture.h"

namespace {

// The four units run one after another on the same counters, so the checks inside the loop compare
// running totals: after the third case n is 3 and rejects is 2, which leaves one approved.
TEST_F(UnitLoop, SingleTypeUnitsAreStoredCountedAndNumberedOnce) {
    std::strcpy(g_settings.global_settings[5], "ON ");  // beep on reject
    const struct {
        const char* name;
        Pass pass;
        bool rejected;
        std::int32_t lines;
    } cases[] = {
        {"good", kGood, false, 0},
        {"reversed polarity", kReversed, true, 0x10000},
        {"C2", kC2, true, FAIL_C2},
        {"channel A", kChannelA, true, FAIL_A},
    };
    int n = 0, rejects = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outputs.clear();
        const UnitOutcome out = unit({c.pass});
        ++n;
        rejects += c.rejected;
        EXPECT_TRUE(out.measured);
        EXPECT_EQ(out.rejected, c.rejected);
        EXPECT_EQ(out.measurements, 1);
        EXPECT_EQ(engine_state.run_record.rejected, c.rejected ? 1 : 0);
        // Comparing the whole vector also checks that the lines were set exactly once, and that an
        // approved unit sets them too, with the value 0.
        EXPECT_EQ(outputs, std::vector<std::int32_t>{c.lines});
        EXPECT_EQ(flags().approved_banner, c.rejected ? 0 : 1);
        EXPECT_EQ(flags().rejected_banner, c.rejected ? 1 : 0);
        EXPECT_EQ(flags().verdict_table, 1);
        EXPECT_EQ(run_state.serial_step_flags[0], 1);
        EXPECT_EQ(result_types().size(), static_cast<std::size_t>(n));
        EXPECT_EQ(approved(0), n - rejects);
        EXPECT_EQ(rejected(0), rejects);
        // The serial advanced once per unit and landed in this unit's record.
        char serial[kSerialText];
        // The fixture starts the serial at 7, so the first unit must leave 0000000000000008 and
        // the fourth 0000000000000011.
        std::snprintf(serial, sizeof serial, "%016d", 7 + n);
        EXPECT_STREQ(run_state.unit_serials[0][0], serial);
        EXPECT_EQ(unit_serial_in_data(), std::string(run_state.unit_serials[0][0]));
    }
    // Three of the four units are rejected, so three beeps are due, while the measuring line is
    // switched off for approved units as well.
    EXPECT_EQ(beeps, rejects);
    EXPECT_EQ(line_off, n);
    EXPECT_EQ(prepared.size(), static_cast<std::size_t>(n));
}

// Stat. B's totals count every unit whether the screen statistics are on or
// off, and Delete takes the last one back out of them.
TEST_F(UnitLoop, ResultTotalsAgreeWithStatisticsOff) {
    std::strcpy(g_settings.global_settings[16], "OFF");
    std::strcpy(g_settings.global_settings[30], "ON ");  // Delete
    // Two units pass and three fail. The reversed one counts as rejected but not under channel A,
    // which is why rejects[0] is 2 and not 3.
    for (const Pass& p : {kGood, kReversed, kChannelA, kGood, kChannelA}) unit({p});
    ResultsReportData d = results_report_data(g_typedb.loaded, 0, 0);
    EXPECT_EQ(d.tested, 5);
    EXPECT_EQ(d.approved, 2);
    EXPECT_EQ(d.rejected, 3);
    EXPECT_EQ(d.rejects[0], 2);  // channel A

    // The last unit was a channel A reject, so tested, rejected and rejects[0] each drop by one.
    ASSERT_TRUE(delete_last_unit(g_typedb.loaded, 'D', false));
    d = results_report_data(g_typedb.loaded, 0, 0);
    EXPECT_EQ(d.tested, 4);
    EXPECT_EQ(d.rejected, 2);
    EXPECT_EQ(d.rejects[0], 1);
}

// The fourth value of a pass is band2_accepted. The good unit follows the accepted one on purpose:
// its band class must be back at 0 although nothing is reset between the units. The last case has
// the same mask as the first but no acceptance, and shows no approved banner.
TEST_F(UnitLoop, BandClassApprovalPaintsTheBannerYellowForThatUnitOnly) {
    const struct {
        const char* name;
        Pass pass;
        int approved, band_class;
    } cases[] = {
        {"2nd band failed and accepted", {FAIL_BAND2, 0, 0, 1}, 1, 1},
        {"next unit good", kGood, 1, 0},
        {"2nd band failed, not accepted", {FAIL_BAND2}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit({c.pass});
        EXPECT_EQ(flags().approved_banner, c.approved);
        EXPECT_EQ(flags().approved_band_class, c.band_class);
    }
}

// header_kind is 3 for a single system, 4 for several and -1 once the result area has taken over
// the screen. In that last case the saved copy must still hold 3, the value from before the tables
// were hidden.
TEST_F(UnitLoop, ResultAreaHidesTheTablesButTheSavedCopyKeepsThem) {
    std::strcpy(g_settings.global_settings[1], "ON ");  // result area on reject
    const struct {
        const char* name;
        short multi;
        Pass pass;
        int result_area, header, saved_header;
    } cases[] = {
        {"approved, single system", 0, kGood, 0, 3, 3},
        {"approved, multi-system", 1, kGood, 0, 4, 4},
        {"rejected with the result area", 0, kChannelA, 1, -1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_settings.multi_system = c.multi;
        unit({c.pass});
        const bool area = c.result_area == 1;
        EXPECT_EQ(flags().result_area, c.result_area);
        EXPECT_EQ(flags().header_kind, c.header);
        EXPECT_EQ(flags().verdict_table, area ? 0 : 1);
        // Without the result area exactly one of the two banners is up; with it, neither is.
        EXPECT_EQ(flags().approved_banner + flags().rejected_banner, area ? 0 : 1);
        EXPECT_EQ(flags().value_table, area ? 0 : 1);
        EXPECT_EQ(flags().totals_first, area ? 0 : 1);
        // The last unit's tables come back from here on Exit View.
        const auto& saved = g_rundisplay.saved_flags;
        EXPECT_EQ(saved.header_kind, c.saved_header);
        EXPECT_EQ(saved.verdict_table, 1);
        EXPECT_EQ(saved.value_table, 1);
        EXPECT_EQ(saved.totals_first, 1);
        // The only rejected case is also the only one with the result area, so area serves here as
        // the expected reject.
        EXPECT_EQ(saved.rejected_banner, area ? 1 : 0);
    }
    g_settings.multi_system = 0;
}

// With setting 67 on, a rejected unit is measured once more and the second pass decides. A second
// reject does not lead to a third pass, which the station would report as a measurement beyond the
// script.
TEST_F(UnitLoop, RepeatOnRejectStoresAndCountsTheUnitOnce) {
    std::strcpy(g_settings.global_settings[67], "ON ");
    const struct {
        const char* name;
        std::deque<Pass> script;
        bool rejected;
    } cases[] = {
        {"rejected twice", {kChannelA, kChannelA}, true},
        {"approved on the repeat", {kChannelA, kGood}, false},
        {"approved at once", {kGood}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outputs.clear();
        // The totals run on through the cases, so each unit is judged by the difference it makes.
        const int approved_before = approved(0), rejected_before = rejected(0);
        const UnitOutcome out = unit(c.script);
        ++n;
        EXPECT_EQ(out.measurements, static_cast<int>(c.script.size()));
        EXPECT_EQ(out.rejected, c.rejected);
        // One entry per unit: when the repeat is approved, the FAIL_A of the first pass must not
        // reach the lines at all.
        EXPECT_EQ(outputs, std::vector<std::int32_t>{c.rejected ? FAIL_A : 0});
        EXPECT_EQ(result_types().size(), static_cast<std::size_t>(n));
        EXPECT_EQ(approved(0) - approved_before, c.rejected ? 0 : 1);
        EXPECT_EQ(rejected(0) - rejected_before, c.rejected ? 1 : 0);
        // Both states must be back at 0 when the unit ends, so that the next unit begins with its
        // own first pass.
        EXPECT_EQ(run_state.repeat_state, 0);
        EXPECT_EQ(run_state.reject_repeat_done, 0);
    }
}

// The repeat and the chain are both on, yet the script has one pass only. A repeat or a step on to
// BETA would ask the station for a second pass and fail the test; setting 68 makes a C2 reject end
// both.
TEST_F(UnitLoop, C2StopEndsTheRepeatAndTheChain) {
    std::strcpy(g_settings.global_settings[67], "ON ");
    std::strcpy(g_settings.global_settings[68], "ON ");
    g_settings.chain_on = 1;
    const UnitOutcome out = unit({kC2});
    EXPECT_EQ(out.measurements, 1);
    EXPECT_TRUE(out.rejected);
    EXPECT_EQ(out.last_step, 0);
    EXPECT_EQ(result_types(), std::vector<std::string>{"ALPHA       "});
}

// GAMMA names ALPHA as its successor, which is the type the unit began with, so the chain stops
// after step 2 instead of running on for ever. The reject at step 1 does not stop it, because
// chain_break is off.
TEST_F(UnitLoop, ChainRunsEachTypeOnceAndEndsWhereItLoopsBack) {
    g_settings.chain_on = 1;
    const UnitOutcome out = unit({kGood, kChannelA, kGood});
    EXPECT_EQ(measured_steps, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(result_types(),
              (std::vector<std::string>{"ALPHA       ", "BETA        ", "GAMMA       "}));
    EXPECT_TRUE(out.rejected);  // rejected at a middle step: the unit is rejected
    EXPECT_EQ(out.last_step, 2);
    EXPECT_STREQ(run_state.chain_type_names[2], "GAMMA       ");
    // An empty name after the last step shows that no fourth type was entered.
    EXPECT_EQ(run_state.chain_type_names[3][0], '\0');
    EXPECT_EQ(engine_state.run_record.first_step_stored[0], 1);
    // Each reached step keeps its type's layout, the first one included.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(run_state.step_channel_layout.points[k][0], 20);
    EXPECT_EQ(run_state.step_channel_layout.points[3][0], 0);
    // Unlike a unit without a chain, which leaves this flag at 1.
    EXPECT_EQ(run_state.serial_step_flags[0], 0);
    EXPECT_EQ(flags().rejected_banner, 1);
    EXPECT_EQ(flags().totals_third, 1);
    EXPECT_EQ(flags().totals_last, 0);
    // Totals per step from each step's verdict.
    EXPECT_EQ(approved(0), 1);
    EXPECT_EQ(rejected(0), 0);
    EXPECT_EQ(approved(2), 1);
    // Result lines per step without chain I/O.
    EXPECT_EQ(outputs, (std::vector<std::int32_t>{0, FAIL_A, 0}));

    // The next unit starts again with the first type.
    measured_steps.clear();
    unit({kGood, kGood, kGood});
    EXPECT_EQ(measured_steps, (std::vector<int>{0, 1, 2}));
    // Three lines from each of the two units, so index 3 is the first line of the second unit.
    EXPECT_EQ(result_types().size(), 6u);
    EXPECT_EQ(result_types()[3], "ALPHA       ");
}

// BETA fails at step 1, so GAMMA is not measured, but the rejected step still writes its own
// result line.
TEST_F(UnitLoop, ChainBreakEndsAtTheFirstRejectedStep) {
    g_settings.chain_on = 1;
    g_settings.chain_break = 1;
    const UnitOutcome out = unit({kGood, kChannelA});
    EXPECT_EQ(out.last_step, 1);
    EXPECT_EQ(result_types(), (std::vector<std::string>{"ALPHA       ", "BETA        "}));
}

// With hw_config[19] set, the steps' failures are gathered and put out together after the chain. A
// FAIL_A from step 0 therefore survives two approved steps, and a polarity failure at step 0 joins
// the C2 of step 2 as 0x10000 | FAIL_C2.
TEST_F(UnitLoop, ChainOnIoSetsTheLinesOnceFromEveryStepsFailures) {
    g_settings.chain_on = 1;
    g_settings.hw_config[19] = 1;
    const struct {
        const char* name;
        std::deque<Pass> script;
        std::int32_t lines;
    } cases[] = {
        {"all approved", {kGood, kGood, kGood}, 0},
        {"rejected early, approved last", {kChannelA, kGood, kGood}, FAIL_A},
        {"two steps rejected", {kReversed, kGood, kC2}, 0x10000 | FAIL_C2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outputs.clear();
        prepared.clear();
        line_off = 0;
        unit(c.script);
        EXPECT_EQ(outputs, std::vector<std::int32_t>{c.lines});
        // Once for the whole unit, although three steps were measured.
        EXPECT_EQ(line_off, 1);
        EXPECT_EQ(prepared, std::vector<int>{0});  // the instrument only for the first step
    }
}

// The script is empty, so even a single measurement would fail in the station.
TEST_F(UnitLoop, SystemWhoseTypeWasNotReadIsNotTested) {
    run_state.run_system_loaded[0] = 0;
    const UnitOutcome out = unit({});
    EXPECT_FALSE(out.measured);
    EXPECT_TRUE(result_types().empty());
}

// A measurement in which the driver lost a buffer holds no curves of the
// unit: it is measured once more, and a second loss leaves the unit without
// a verdict, a record or a count.
TEST_F(UnitLoop, LostBufferMeasuresOnceMoreAndNeverJudgesDamagedCurves) {
    {
        SCOPED_TRACE("lost once");
        // The lost pass uses up a measurement but leaves no other trace: two measurements give one
        // result line, one reject and one set of lines.
        const UnitOutcome out = unit({kLostBuffer, kChannelA});
        EXPECT_TRUE(out.measured);
        EXPECT_TRUE(out.rejected);
        EXPECT_EQ(out.measurements, 2);
        EXPECT_EQ(result_types().size(), 1u);
        EXPECT_EQ(rejected(0), 1);
        EXPECT_EQ(outputs, std::vector<std::int32_t>{FAIL_A});
    }
    {
        SCOPED_TRACE("lost twice");
        BoxScript boxes;
        outputs.clear();
        // The block before has already switched the line off once, so only the difference counts.
        const int lines_off = line_off;
        // Taken after the first unit has advanced it; the same text afterwards means that the
        // unjudged unit used no number.
        const std::string serial = run_state.unit_serials[0][0];
        const UnitOutcome out = unit({kLostBuffer, kLostBuffer});
        EXPECT_FALSE(out.measured);
        EXPECT_EQ(out.measurements, 2);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "-meas 2, ERROR the audio driver lost a buffer in the measurement, the unit is "
                  "not judged !!!");
        // The one line and the one count are those of the first block.
        EXPECT_EQ(result_types().size(), 1u) << "a record of damaged curves";
        EXPECT_EQ(approved(0) + rejected(0), 1) << "a count of damaged curves";
        EXPECT_TRUE(outputs.empty()) << "result lines from damaged curves";
        EXPECT_EQ(line_off, lines_off + 1) << "the unit must leave the fixture";
        EXPECT_EQ(run_state.unit_serials[0][0], serial) << "a serial spent on no unit";
        EXPECT_EQ(flags().approved_banner + flags().rejected_banner, 0);
    }
    {
        SCOPED_TRACE("the next unit");
        // The failure of the unit before must not carry over: one pass is enough, and the result
        // lines go from one to two.
        const UnitOutcome out = unit({kGood});
        EXPECT_TRUE(out.measured);
        EXPECT_EQ(out.measurements, 1);
        EXPECT_EQ(result_types().size(), 2u);
        EXPECT_EQ(approved(0), 1);
    }
}

// The number of measurements is at most count + 1, but never below 2: counts 0 and 1 both allow
// one repeat, and 3 allows three. A quiet pass ends the repeats early whether it approves or
// rejects, so with count 3 the last two cases stop after two of four possible measurements.
TEST_F(UnitLoop, AmbientNoiseRepeatsUntilTheCountOrAQuietPass) {
    g_typedb.loaded.setup.N_ON[0][0] = 1;
    // The third value goes to test_fail_flags[27]; a 2 there on a rejected pass is what asks for
    // another measurement.
    const Pass noisy{FAIL_A, 0, 2};
    const struct {
        const char* name;
        int count;  // p87: 0..3 for "1".."4"
        std::deque<Pass> script;
        bool rejected;
    } cases[] = {
        {"count 1: one repeat", 0, {noisy, noisy}, true},
        {"count 2: one repeat", 1, {noisy, noisy}, true},
        {"count 4: three repeats", 3, {noisy, noisy, noisy, noisy}, true},
        {"quiet repeat approved", 3, {noisy, kGood}, false},
        {"quiet repeat rejected", 3, {noisy, kChannelA}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_settings.noise_repeat_count = c.count;
        outputs.clear();
        const UnitOutcome out = unit(c.script);
        ++n;
        EXPECT_EQ(out.measurements, static_cast<int>(c.script.size()));
        EXPECT_EQ(out.rejected, c.rejected);
        EXPECT_EQ(outputs.size(), 1u);  // the lines change once, for the verdict
        EXPECT_EQ(result_types().size(), static_cast<std::size_t>(n));
        // Left set, it would make the next unit look as if it were already repeating.
        EXPECT_EQ(run_state.noise_repeat_active, 0);
    }
}

}  // namespace
