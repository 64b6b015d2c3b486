// The working copy: what opening shows, what "Save && exit" and
// "Reference" write back and send, and what "Exit" leaves alone.

#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"

namespace {

using namespace ids::setup;
// These index the stored arrays by channel. The filter controls and the working copy's filter
// arrays count from B instead, so channel B is [0] in kFilterType and F_FBW but [1] in the stored
// filter_type and filter_fbw.
constexpr int A = 0, B = 1, C = 2, D = 3;

class WorkingCopy : public EditorTest {
  protected:
    // Writes back as "Save && exit" does; passing true as the second argument makes it a
    // "Reference" pass instead. The result is false when the write-back was refused or the
    // engineer answered No, and the stored setup must then be unchanged.
    bool save() { return write_back_working_copy(g_typedb.loaded, false, nullptr); }
};

// Compensation, output and fit share one row when they are set together, and a master compensation
// joins the fit in the same way. A master curve without its compensation gets a row of its own.
// Texts are compared exactly, including the trailing blank of "Master Comp. & Fit ".
TEST_F(WorkingCopy, StatusListNamesTheStoredCurves) {
    struct Case {
        int comp, out, master, master_comp, fit;
        std::vector<std::string> rows;
    } cases[] = {
        {1, 1, 0, 0, 1, {"Comp. & Output & Fit"}},
        {0, 0, 1, 1, 1, {"Master Comp. & Fit "}},
        {0, 0, 0, 0, 1, {"Fit Curve Present"}},
        {0, 0, 0, 0, 0, {}},
        {1, 0, 1, 0, 1, {"Compensation & Fit", "Master Present"}},
        {0, 1, 1, 0, 0, {"Output Curve", "Master Present"}},
    };
    for (const Case& c : cases) {
        // GoogleTest runs SetUp once per test, so a table-driven test has to call it again for
        // each case. Without it a case would start from the flags and edits left by the one
        // before.
        SetUp();
        g_typedb.loaded.has_comp_curve[0][0] = static_cast<std::int16_t>(c.comp);
        g_typedb.loaded.has_out_comp_curve[0][0] = static_cast<std::int16_t>(c.out);
        g_typedb.loaded.has_master_curve[0][0] = static_cast<std::int16_t>(c.master);
        g_typedb.loaded.has_master_comp[0][0] = static_cast<std::int16_t>(c.master_comp);
        g_typedb.loaded.has_best_fit = static_cast<std::int16_t>(c.fit);
        open();
        EXPECT_EQ(controls.rows(kStatus), c.rows);
    }
}

TEST_F(WorkingCopy, OpeningShowsTheType) {
    // MUX 21 must open on row 3 (input 4) with its gain usable, while MUX 11 opens on row 0 with
    // an empty, disabled gain list.
    g_typedb.loaded.setup.channel_options.MUX[0][A] = 21;
    g_typedb.loaded.setup.channel_options.MUX[0][B] = 11;
    // These widths are not the text of a row: the stored 12 has to select " 20" and the stored 0.6
    // has to select "1.0 ".
    g_typedb.loaded.setup.filter_type[0][1] = 2;
    g_typedb.loaded.setup.filter_fbw[0][1] = 12;
    g_typedb.loaded.setup.filter_type[0][3] = 1;
    g_typedb.loaded.setup.filter_fbw[0][3] = 0.6;
    g_typedb.loaded.setup.F_LIMIT[0] = 5;
    open();
    EXPECT_EQ(controls.text(kName), "SPEAKER1    ");
    EXPECT_EQ(controls.text(kDescription), "woofer 8 ohm");
    EXPECT_EQ(controls.text(kStop), "20000");
    EXPECT_EQ(controls.text(kTime), "2.0");
    EXPECT_EQ(controls.text(kVolt), "1.4000");
    EXPECT_EQ(controls.text(kDb), "-20.00");
    EXPECT_EQ(controls.selection(kMux[A]), 3);
    EXPECT_TRUE(controls.enabled(kGain[A]));
    EXPECT_EQ(controls.selection(kMux[B]), 0);
    EXPECT_EQ(controls.row_count(kGain[B]), 0);
    EXPECT_FALSE(controls.enabled(kGain[B]));
    EXPECT_EQ(controls.selected_text(kFilterBw[0]), " 20");
    EXPECT_EQ(controls.selected_text(kFilterBw[2]), "1.0 ");
    // 96 kHz: two rows, F_LIMIT 5 = B and C on 22 kHz.
    EXPECT_EQ(controls.rows(kFilterLimit[0]), (std::vector<std::string>{"45 KHz", "22 KHz"}));
    EXPECT_EQ(controls.selected_text(kFilterLimit[0]), "22 KHz");
    EXPECT_EQ(controls.selected_text(kFilterLimit[1]), "22 KHz");
    EXPECT_EQ(controls.selected_text(kFilterLimit[2]), "45 KHz");
    // 20 Hz to 20000 Hz is log2(1000) = 9.97 octaves, and 200 points over them give 20.07, shown
    // as 20.1.
    EXPECT_EQ(controls.text(kPointsPerOctave), "20.1 pt/oct");
    EXPECT_EQ(g_calls.calls.front(), "clear_sync_offset");
}

TEST_F(WorkingCopy, SwappedInputsAndAnExternalAmplifier) {
    // Swapping reverses the numbers shown and not the row positions: row 0 reads 4 and row 3 reads
    // 1. The external amplifier in turn takes over channel C, whose input list shrinks to one
    // disabled row.
    g_settings.swap_inputs = 1;
    g_settings.ext_amp_mode = 1;
    g_settings.ext_amp_vout = 20;
    g_typedb.loaded.setup.OUT_CH[0] = 1;
    open();
    EXPECT_EQ(controls.row_text(kMux[A], 0), " 4");
    EXPECT_EQ(controls.row_text(kMux[A], 3), " 1");
    EXPECT_EQ(controls.selection(kOutput), 2);
    EXPECT_EQ(controls.text(kZeroDbLabel), "0 dB = 20.0 Volt");
    EXPECT_EQ(controls.rows(kMux[C]), std::vector<std::string>{"External"});
    EXPECT_FALSE(controls.enabled(kMux[C]));
}

TEST_F(WorkingCopy, StoredSyncDelayOpensWithItsRules) {
    // With a sync delay stored, the process delay cannot apply. The dialog shows it as 0.0, forces
    // Slow on and locks Reverse and Slow, while the stored 77 moves to kept_p_delay so that it is
    // not lost.
    g_typedb.loaded.setup.tone_burst[0] = 1;
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_typedb.loaded.setup.P_DELAY[0] = 77;
    open();
    EXPECT_FALSE(controls.enabled(kAfter));
    EXPECT_TRUE(controls.checked(kSyncDelayOn));
    EXPECT_FALSE(controls.enabled(kReverse));
    EXPECT_FALSE(controls.enabled(kSlow));
    EXPECT_TRUE(controls.checked(kSlow));
    EXPECT_EQ(controls.text(kProcessDelay), "0.0");
    EXPECT_EQ(work().kept_p_delay, 77);
    EXPECT_TRUE(controls.enabled(kSyncDelay));
    EXPECT_FALSE(controls.enabled(kProcessOut));
    // A second display (after Reference) keeps the engineer's delay.
    ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, true, nullptr));
    refresh_after_reference(g_typedb.loaded);
    // The second display is built while the delay on screen is 0.0. If it took that 0 as the value
    // to keep, switching the sync delay off below could not bring 77 back.
    init_setup_dialog(g_typedb.loaded, controls, host);
    EXPECT_EQ(work().kept_p_delay, 77);
    click(kSyncDelayOn);
    EXPECT_EQ(work().P_DELAY, 77);
}

// F_LIMIT holds one low-pass choice per filter as bits. At 192 kHz, row 1 adds no bit; B uses 8,
// 16 and 1 for rows 0, 2 and 3, and D and C have bits of their own. The last case is B on row 3
// (1), D on row 0 (32) and C on row 2 (256), together 289. At 96 kHz row 0 is the one without a
// bit, so B and C on row 1 give 1 + 4 = 5.
TEST_F(WorkingCopy, FLimitPacking) {
    struct Case {
        int max_frequency;
        int b, d, c;
        int f_limit;
    } cases[] = {
        {50000, 2, 3, 0, 16 + 2 + 128},  // 34, 22 and 52 kHz
        {40000, 1, 0, 1, 5},
        {50000, 1, 1, 1, 0},
        {50000, 3, 0, 2, 1 + 32 + 256},
    };
    for (const Case& c : cases) {
        SetUp();
        // The maximum frequency decides which low-pass rows are offered, so it has to be set after
        // SetUp and before open().
        g_calls.max_frequency = c.max_frequency;
        open();
        choose(kFilterLimit[0], c.b);
        // The table lists B, D, C, but the controls and limit[] run B, C, D, so d belongs to index
        // 2 and c to index 1.
        choose(kFilterLimit[2], c.d);
        choose(kFilterLimit[1], c.c);
        ASSERT_TRUE(save());
        EXPECT_EQ(g_typedb.loaded.setup.F_LIMIT[0], c.f_limit);
        // Read back, the rows are those chosen.
        build_working_copy(g_typedb.loaded);
        EXPECT_EQ(work().limit[0], c.b) << c.f_limit;
        EXPECT_EQ(work().limit[2], c.d) << c.f_limit;
        EXPECT_EQ(work().limit[1], c.c) << c.f_limit;
    }
}

TEST_F(WorkingCopy, SaveWritesTheEditsAndSendsTheDataBlock) {
    open();
    enter(kStop, "12000");
    enter(kVolt, "7");
    click(kFilterOn[0]);
    choose(kFilterType[0], 2);
    enter(kFilterFreq[0], "2000");
    // Plants a bandwidth beside the typed frequency. FIX-HP has to store 2000 from the frequency
    // edit, and a write-back that took F_FBW would store 8 and fail below.
    g_setup_editor.dialog.F_FBW[0] = 8;
    click(kThreeLimit);
    click(kDataRej);
    // Entering a stop frequency plans the sweep by itself, so the records are emptied here to
    // leave only what the write-back sends.
    g_calls.calls.clear();
    g_calls.plans.clear();
    ASSERT_TRUE(save());
    EXPECT_EQ(work().result_code, 1);
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 12000);
    // The fixture's 1.4 V is -20 dB, so 0 dB is 14 V. The 7 V typed is 20 * log10(7 / 14) = -6.02
    // dB, stored as 602 in steps of -0.01 dB.
    EXPECT_EQ(g_typedb.loaded.setup.OUT_LEVEL2[0], 602);
    // Row 2 of the type list is stored as 3, because 0 in filter_type means no filter.
    EXPECT_EQ(g_typedb.loaded.setup.filter_type[0][1], 3);
    EXPECT_EQ(g_typedb.loaded.setup.filter_fbw[0][1], 2000)
        << "a fixed filter stores its frequency";
    EXPECT_EQ(g_typedb.loaded.extra_limits_on[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.SAVE[0], 2);
    EXPECT_EQ(g_calls.sync_shift, 0);
    ASSERT_EQ(g_calls.plans.size(), 1u);
    EXPECT_EQ(g_calls.plans[0].end, 12000);
    // The order is part of the check: the sweep is planned before the filters are set, and the
    // data block goes last. The main filters are sent twice here, but once in a Reference pass.
    EXPECT_EQ(g_calls.calls,
              (std::vector<std::string>{"c_range", "plan_sweep", "main_filters", "main_filters",
                                        "band_filters", "input_range", "data_block"}));
}

// A control left alone leaves its stored field as held, also where the
// rows cannot show it; a control the engineer changed writes its own value.
TEST_F(WorkingCopy, OnlyChangedControlsRewriteTheirFields) {
    using Held = void (*)(TypeSetup&);
    using Field = double (*)(const TypeSetup&);
    // A channel stored off opens with its filter box unticked although a filter type is stored.
    // Leaving that alone must keep type 3, while ticking the channel on makes the unticked box a
    // real choice and stores 0.
    const Held b_off_fixed = [](TypeSetup& t) {
        t.group_enabled[0][B] = 0;
        t.filter_type[0][1] = 3;
    };
    // A linear detector on C rules out its filter on screen. The stored type 2 still has to
    // survive an untouched save, and c2_available has to come out 0 all the same.
    const Held linear_c = [](TypeSetup& t) {
        t.lin_log[0][C] = 1;
        t.filter_type[0][2] = 2;
    };
    // Gain 5 has no row in the gain list, so writing back the list's selection would destroy it.
    const Held d_gain_5 = [](TypeSetup& t) {
        t.filter_type[0][3] = 2;
        t.F4_GAIN[0][0] = 5;
    };
    // The edit shows whole hertz, so reading its text back would lose the .5; only a typed
    // frequency may replace 2094.5.
    const Held fixed_between_hz = [](TypeSetup& t) {
        t.filter_type[0][1] = 3;
        t.filter_fbw[0][1] = 2094.5;
    };
    // B has two of its bits set at once (8 and 16), which one selected row cannot express, and D
    // holds 2. Choosing row 3 for B clears both B bits and sets 1 but must leave D's bit, which
    // gives 3.
    const Held two_b_bits = [](TypeSetup& t) { t.F_LIMIT[0] = 8 + 16 + 2; };
    const Held sync = [](TypeSetup& t) {
        t.tone_burst[0] = 1;
        t.PULS_ON[0][0] = 1;
        t.P_DELAY[0] = 77;
        t.SWEEP_REV[0] = 1;
    };
    // Under the display stored as 2 the dialog shows B's detector as Log although 1 is stored.
    // Choosing the Log already shown changes nothing, so 1 stays; going to the absolute display
    // makes Log the real setting and stores 0.
    const Held spl_relative_b = [](TypeSetup& t) {
        t.spl_scale[0][B] = 1;
        t.F2_DISP[0] = 2;
    };
    const Field b_spl = [](const TypeSetup& t) { return double(t.spl_scale[0][B]); };
    const Field b_type = [](const TypeSetup& t) { return double(t.filter_type[0][1]); };
    const Field c_type = [](const TypeSetup& t) { return double(t.filter_type[0][2]); };
    const Field d_gain = [](const TypeSetup& t) { return double(t.F4_GAIN[0][0]); };
    const Field b_fbw = [](const TypeSetup& t) { return t.filter_fbw[0][1]; };
    const Field f_limit = [](const TypeSetup& t) { return double(t.F_LIMIT[0]); };
    // Puts two fields into one number so that a single comparison covers both. 771 is delay 77
    // with reverse on; 770, after the sync delay is switched off, is the same delay with reverse
    // cleared.
    const Field delay_reverse = [](const TypeSetup& t) {
        return double(t.P_DELAY[0] * 10 + t.SWEEP_REV[0]);
    };
    struct Case {
        const char* what;
        Held held;
        std::function<void()> edit;  // null: nothing edited
        Field field;
        // Each field is returned as double so that one table can hold them all; the 16-bit values
        // and 2094.5 are exact in it, so plain equality is enough.
        double want;
    } cases[] = {
        {"filter of a channel stored off", b_off_fixed, nullptr, b_type, 3},
        {"channel ticked on, filter box left off", b_off_fixed, [this] { click(kValid[B]); },
         b_type, 0},
        {"filter of a linear channel C", linear_c, nullptr, c_type, 2},
        {"no C2 from a linear channel C", linear_c, nullptr,
         [](const TypeSetup&) { return double(g_typedb.loaded.c2_available[0]); }, 0},
        {"filter gain outside the rows", d_gain_5, nullptr, d_gain, 5},
        {"filter gain chosen", d_gain_5, [this] { choose(kFilterGain[2], 1); }, d_gain, 1},
        {"fixed frequency between whole Hz", fixed_between_hz, nullptr, b_fbw, 2094.5},
        {"fixed frequency typed", fixed_between_hz, [this] { enter(kFilterFreq[0], "2000"); },
         b_fbw, 2000},
        {"SPL detector of B shown as Log under \"Relative%\"", spl_relative_b, nullptr, b_spl, 1},
        {"SPL detector of B, \"Log\" chosen", spl_relative_b, [this] { choose(kDetector[B], 0); },
         b_spl, 1},
        {"SPL detector of B, \"Absolute\" display chosen", spl_relative_b,
         [this] { choose(kFilterDisplay[0], 0); }, b_spl, 0},
        {"two low-pass bits of B at 192 kHz", two_b_bits, nullptr, f_limit, 8 + 16 + 2},
        {"B's row chosen at 192 kHz", two_b_bits, [this] { choose(kFilterLimit[0], 3); }, f_limit,
         1 + 2},
        {"process delay and reverse under a sync delay", sync, nullptr, delay_reverse, 771},
        {"sync delay switched off", sync, [this] { click(kSyncDelayOn); }, delay_reverse, 770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g_calls.max_frequency = 50000;
        c.held(g_typedb.loaded.setup);
        open();
        // A case without an edit saves straight after opening, which is the check that a mere
        // display rewrites nothing.
        if (c.edit) c.edit();
        ASSERT_TRUE(save());
        EXPECT_EQ(c.field(g_typedb.loaded.setup), c.want);
    }
}

// The result code tells the two ways out apart: 1 after a save, 2 after a Reference pass, and 0
// after a cancel or a refusal.
TEST_F(WorkingCopy, ReferenceDoesNotDesignTheFiltersTwice) {
    open();
    g_calls.calls.clear();
    ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, true, nullptr));
    EXPECT_EQ(work().result_code, 2);
    EXPECT_EQ(std::count(g_calls.calls.begin(), g_calls.calls.end(), "main_filters"), 1);
}

// A Reference pass stores the working copy and shows the dialog again: what
// only the working copy held (the settings of a filter unticked, channel C's
// gain under a relative display) is there when the engineer takes it up
// again, unless the Reference mode changed that filter in the setup.
TEST_F(WorkingCopy, AReferencePassKeepsWhatOnlyTheWorkingCopyHeld) {
    struct Case {
        const char* what;
        int f;  // filter of B, C, D
        std::int16_t type;
        double fbw;
        std::function<void()> before_pass;  // on the opened dialog
        bool mode_changes_filter;
        std::function<void()> after_pass;
        std::function<void()> check;
    };
    // The filter number is captured by value because the returned function runs long after this
    // call has ended. A click toggles the box, so the same function unticks before the pass and
    // ticks again after it.
    auto untick = [this](int f) { return [this, f] { click(kFilterOn[f]); }; };
    const Case cases[] = {
        {"B TRK-BP 1.0 unticked, ticked again", 0, 1, 1.0, untick(0), false, untick(0),
         [this] {
             EXPECT_EQ(controls.selected_text(kFilterType[0]), "TRK-BP  ");
             EXPECT_EQ(controls.selected_text(kFilterBw[0]), "1.0 ");
             EXPECT_EQ(work().F_FBW[0], 1.0);
         }},
        {"D FIX-HP 2000 Hz unticked, ticked again", 2, 3, 2000, untick(2), false, untick(2),
         [this] {
             EXPECT_EQ(controls.selected_text(kFilterType[2]), "FIX-HP  ");
             EXPECT_EQ(controls.text(kFilterFreq[2]), " 2000");
         }},
        {"C +20 dB under a relative display, back to absolute", 1, 1, 1.0,
         [this] {
             choose(kFilterGain[1], 1);
             choose(kFilterDisplay[1], 1);
         },
         false, [this] { choose(kFilterDisplay[1], 0); },
         [this] {
             ASSERT_TRUE(save());
             EXPECT_EQ(g_typedb.loaded.setup.F3_GAIN[0][0], 1);
         }},
        {"B unticked, the Reference mode stores its own filter", 0, 1, 1.0, untick(0), true, [] {},
         [this] {
             EXPECT_TRUE(controls.checked(kFilterOn[0]));
             EXPECT_EQ(work().F_TYPE[0], 2);
             EXPECT_EQ(work().F_FBW[0], 4.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g_typedb.loaded.setup.filter_type[0][c.f + 1] = c.type;
        // A fixed filter (type 3) is stored with harmonic 0 and a tracking one with 1, so that
        // each case starts from a consistent filter.
        g_typedb.loaded.setup.filter_har[0][c.f + 1] = c.type == 3 ? 0 : 1;
        g_typedb.loaded.setup.filter_fbw[0][c.f + 1] = c.fbw;
        open();
        c.before_pass();
        ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, true, nullptr));
        // Stands in for the Reference mode editing the setup while the dialog is away. It has to
        // happen between the write-back and the refresh, since the refresh decides whether the
        // remembered filter or the stored one is shown.
        if (c.mode_changes_filter) {
            g_typedb.loaded.setup.filter_type[0][c.f + 1] = 2;
            g_typedb.loaded.setup.filter_fbw[0][c.f + 1] = 4.0;
        }
        // This is the order of a real pass: store, refresh the working copy from the setup, then
        // show the dialog again. The refresh is what merges the remembered settings with the
        // stored ones, so it comes before the display.
        refresh_after_reference(g_typedb.loaded);
        init_setup_dialog(g_typedb.loaded, controls, host);
        c.after_pass();
        c.check();
    }
}

TEST_F(WorkingCopy, ChangedPointsAreAsked) {
    g_typedb.loaded.setup.POINT[0] = 500;
    open();
    enter(kPoints, "250");
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::No);
        // No refuses the whole write-back and leaves the stored 500, but the typed 250 stays in
        // the working copy. That is why the second save asks again and can be answered with Yes.
        EXPECT_FALSE(save());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Do You want to continue.");
        EXPECT_EQ(boxes.shown()[0].text,
                  "Warning\nNo of points is changed from 500 to 250.\nYour reference curves maybee "
                  "not valid");
        EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 500);
        EXPECT_TRUE(g_calls.plans.size() > 0);
    }
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    EXPECT_TRUE(save());
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 250);
}

TEST_F(WorkingCopy, ExitLeavesTheLiveSetupAsItWas) {
    g_typedb.loaded.c2_available[0] = 1;
    g_typedb.loaded.setup.filter_type[0][2] = 2;
    g_typedb.loaded.setup.spl_scale[0][B] = 1;
    g_typedb.loaded.setup.F2_DISP[0] = 2;
    open();
    enter(kStop, "5000");
    // The display has already turned the detector into Log in the working copy, so the stored 1
    // checked below shows that Exit does not write it back.
    EXPECT_EQ(work().spl[B], 0);
    // Typing 5000 has planned a sweep to 5000 Hz. Clearing the plans makes the one counted below
    // the plan that Exit itself asks for, which has to be for the stored 20000.
    g_calls.plans.clear();
    cancel_setup_dialog(g_typedb.loaded);
    EXPECT_EQ(work().result_code, 0);
    EXPECT_EQ(g_typedb.loaded.c2_available[0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.spl_scale[0][B], 1);
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 20000);
    ASSERT_EQ(g_calls.plans.size(), 1u);
    EXPECT_EQ(g_calls.plans[0].end, 20000) << "the sweep plan of the unchanged setup";
}

// A stored type whose stop lies below its start opens with its fields to
// mend; nothing plans its sweep, and neither "Save && exit" nor "Reference"
// takes it, until the fields make a plan. Only what is typed changes: the
// start's rule does not halve the stop behind the engineer's back, nor move
// the sensitivity frequency.
TEST_F(WorkingCopy, ASweepThatCannotBePlannedOpensAndIsRefusedUntilMended) {
    g_typedb.loaded.setup.END_FREQ[0] = 10;
    open();
    EXPECT_EQ(controls.text(kStart), "20");
    EXPECT_EQ(controls.text(kStop), "10");
    // Losing the focus without typing must not run the rules that tie the fields together, or
    // merely tabbing through would change the stop or the sensitivity frequency.
    for (int id : {kStart, kStop, kPoints}) lose_focus(id);  // tabbed through
    EXPECT_EQ(work().START_FREQ, 20);
    EXPECT_EQ(work().SEN_FREQ, 1000);
    enter(kPoints, "300");
    // With no valid stored sweep to go back to, Exit must not ask for a plan. The working copy
    // keeps the typed 300 points, and the attempts below go on with it.
    cancel_setup_dialog(g_typedb.loaded);
    EXPECT_TRUE(g_calls.plans.empty());
    for (bool reference : {false, true}) {
        SCOPED_TRACE(reference);
        BoxScript boxes;
        EXPECT_FALSE(write_back_working_copy(g_typedb.loaded, reference, nullptr));
        // Only one box appears although the points also went from 200 to 300: an impossible sweep
        // is refused before that question is asked.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
        EXPECT_EQ(boxes.shown()[0].text,
                  "The sweep of type \"SPEAKER1\" cannot be planned:\nstart 20 Hz, stop 10 Hz, "
                  "300 points.\nThe stop frequency is below the start frequency.");
        EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 200) << "nothing written back";
        EXPECT_EQ(work().result_code, 0);
    }
    EXPECT_TRUE(g_calls.plans.empty());

    // Mending the stop makes the fields plannable, so the plan is made at once and does not wait
    // for the save.
    enter(kStop, "20000");
    ASSERT_EQ(g_calls.plans.size(), 1u);
    EXPECT_EQ(g_calls.plans[0].end, 20000);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);  // the points changed from 200 to 300
    EXPECT_TRUE(save());
    EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], 20);
    EXPECT_EQ(g_typedb.loaded.setup.END_FREQ[0], 20000);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 300);
    EXPECT_EQ(g_typedb.loaded.setup.SEN_FREQ[0][0], 1000);
}

TEST_F(WorkingCopy, ChannelCFilterOnALinearDetectorStoresNoC2) {
    g_typedb.loaded.setup.filter_type[0][2] = 2;
    open();
    // Here the engineer makes C linear, so its filter is really dropped and stored as 0. A type
    // already stored as linear keeps its filter type when nothing is changed.
    choose(kDetector[C], 1);
    ASSERT_TRUE(save());
    EXPECT_EQ(g_typedb.loaded.setup.filter_type[0][2], 0);
    EXPECT_EQ(g_typedb.loaded.c2_available[0], 0);
    // The same filter without the linear detector is the counterpart: it must give C2, so the 0
    // above comes from the detector.
    SetUp();
    g_typedb.loaded.setup.filter_type[0][2] = 2;
    open();
    ASSERT_TRUE(save());
    EXPECT_EQ(g_typedb.loaded.c2_available[0], 1);
}

TEST_F(WorkingCopy, HiTwoInputMovesToAChannelOnItsOwnPair) {
    g_typedb.loaded.setup.H_IN[0][0] = B;
    g_typedb.loaded.setup.channel_options.MUX[0][A] = 21;
    open();
    BoxScript boxes;
    // B held the H_IN input until this choice. Once it shares A's input, the write-back moves H_IN
    // to A without asking, so no box may appear.
    choose(kMux[B], 3);  // shares A's input 4
    ASSERT_TRUE(boxes.shown().empty());
    ASSERT_TRUE(save());
    EXPECT_EQ(g_typedb.loaded.setup.H_IN[0][0], A);
}

// A test shown over a channel that is off (switched off in the dialog, or
// stored so) is switched off by the write-back: the engineer is asked
// first, and No keeps the dialog and every value as they were.
TEST_F(WorkingCopy, TestsOnAChannelThatIsOffAreSwitchedOffOnceAsked) {
    struct Case {
        const char* what;
        int stored_b;  // channel B stored on (1) or off (0)
        bool d_off;    // D switched off in the dialog
        BoxAnswer answer;
        std::vector<std::string> asked;  // the tests the boxes name, in order
        int p_on, t_on;                  // afterwards
    } cases[] = {
        {"both channels on", 1, false, BoxAnswer::Yes, {}, 1, 1},
        {"D switched off, yes", 1, true, BoxAnswer::Yes, {"phase"}, 0, 1},
        {"D switched off, no", 1, true, BoxAnswer::No, {"phase"}, 1, 1},
        {"B stored off, yes", 0, false, BoxAnswer::Yes, {"THD"}, 1, 0},
        {"both, yes", 0, true, BoxAnswer::Yes, {"phase", "THD"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g_typedb.loaded.setup.P_ON[0][0] = 1;
        // The test channels are counted from 0: the phase test lies over D (3) and the THD test
        // over B (1).
        g_typedb.loaded.setup.P_CH[0][0] = 3;
        g_typedb.loaded.setup.T_ON[0][0] = 1;
        g_typedb.loaded.setup.T_CH[0][0] = 1;
        g_typedb.loaded.setup.group_enabled[0][B] = static_cast<std::int16_t>(c.stored_b);
        open();
        if (c.d_off) click(kValid[D]);
        BoxScript boxes;
        // Queues one answer for each question expected. With No just the first is used, because a
        // refusal ends the write-back, so the count below is then at most 1.
        for (size_t i = 0; i < c.asked.size(); ++i) boxes.answer(c.answer);
        EXPECT_EQ(save(), c.answer == BoxAnswer::Yes);
        ASSERT_EQ(boxes.shown().size(), c.answer == BoxAnswer::Yes
                                            ? c.asked.size()
                                            : std::min<size_t>(1, c.asked.size()));
        for (size_t i = 0; i < boxes.shown().size(); ++i) {
            const std::string& name = c.asked[i];
            const std::string ch = name == "THD" ? "B" : "D";
            EXPECT_EQ(boxes.shown()[i].caption, "Test on a channel that is off");
            EXPECT_EQ(boxes.shown()[i].text, "The " + name + " test is shown over channel " + ch +
                                                 ", which is off.\nIt is switched off unless the "
                                                 "channel is turned on.\nSwitch the " +
                                                 name + " test off?");
        }
        EXPECT_EQ(g_typedb.loaded.setup.P_ON[0][0], c.p_on);
        EXPECT_EQ(g_typedb.loaded.setup.T_ON[0][0], c.t_on);
        if (c.answer == BoxAnswer::No) {
            // D was switched off in the dialog only; its stored flag still reads 1, so the refusal
            // came before the channels were written.
            EXPECT_EQ(g_typedb.loaded.setup.group_enabled[0][D], 1) << "nothing written back";
        }
    }
}

TEST_F(WorkingCopy, SmoothingThatDiffersFromTheLimitsIsWarnedOf) {
    g_typedb.loaded.setup.smooth_r[0][0][GROUP_B] = 2;
    g_graphcmd.edit_smoothing[GROUP_B] = 0;
    open();
    // The data smoothing becomes 3 while smooth_r holds 2. The box has only Ok and does not stop
    // the write-back, so 3 is stored.
    choose(kSmoothing[B], 3);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    ASSERT_TRUE(save());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Warning");
    EXPECT_EQ(boxes.shown()[0].text, "Data and Reference do not have same Smoothing.");
    EXPECT_EQ(g_typedb.loaded.setup.smooth_d[0][0][GROUP_B], 3);
}

TEST_F(WorkingCopy, SyncDelayAndOutputBitsAreWritten) {
    g_typedb.loaded.setup.PULS_ON[0][0] = 1;
    g_settings.pc_sound_monitor_on = 1;
    open();
    click(kSyncDelayOn);
    // The delay is stored in tenths of a millisecond, so 2.5 ms becomes 25.
    enter(kSyncDelay, "2.5");
    click(kWasOn);
    click(kMuteOut);
    ASSERT_TRUE(save());
    EXPECT_EQ(g_typedb.loaded.setup.tone_burst[0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.S_DELAY[0], 25);
    EXPECT_EQ(g_calls.sync_shift, 2400);
    EXPECT_EQ(g_typedb.loaded.setup.OUT_MUTE[0], 3);
    EXPECT_EQ(g_typedb.loaded.setup.was_sound[0], 1);
}

}  // namespace

namespace {

// A character the edit would refuse can still arrive in the middle or by
// pasting; the name is checked whole when it is confirmed.
TEST_F(EditorTest, NameIsCheckedWholeOnOk) {
    const char* const refused[] = {"..\\EVIL", "A/B", "A.B", "            "};
    // Path characters, a dot and a name of blanks only must each be refused with exactly one box
    // and leave the stored name as it was.
    for (const char* name : refused) {
        open();
        controls.set_text(ids::setup::kName, name);
        lose_focus(ids::setup::kName);
        // Copied in after the edit has lost its focus, so that the refused text reaches the
        // write-back whatever the edit's own rules made of it. The names fit a field of 12
        // characters and its terminating zero.
        std::strcpy(work().TYPE, name);
        BoxScript boxes;
        EXPECT_FALSE(write_back_working_copy(g_typedb.loaded, false, nullptr)) << name;
        EXPECT_EQ(boxes.shown().size(), 1u) << name;
        EXPECT_STREQ(g_typedb.loaded.type_name[0], "SPEAKER1    ") << name;
    }
    open();
    // Hyphen, digits, brackets and inner blanks are allowed, and the padding to 12 characters is
    // stored as it is.
    std::strcpy(work().TYPE, "T-NEW (2)   ");
    EXPECT_TRUE(write_back_working_copy(g_typedb.loaded, false, nullptr));
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "T-NEW (2)   ");
}

}  // namespace
