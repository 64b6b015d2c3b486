// The value prompts and the F-Ave group bounds, typed into as an engineer
// types: one character at a time, each filtered at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "curves/units.h"
#include "graph/graph_state.h"
#include "platform/ui/resources.h"
#include "setupeditor/gain_step.h"
#include "setupeditor/group_bounds.h"
#include "setupeditor/value_prompts.h"

#include "fixture.h"

namespace {

using namespace ids::ave_limit;
using namespace ids::f_limit;
using namespace ids::q_limit;
using namespace ids::move_data;
using namespace ids::new_value;

// Drives the value prompts through the calls a dialog makes and checks both what the edits show
// and what reaches the loaded record. In most tests the record is filled first, open copies it
// into the controls, type feeds keys through changed, and focus_lost judges the finished text
// where a prompt has that step; ok then writes the record back. Refusals on leaving appear as
// boxes, which a BoxScript answers and keeps for inspection. The F-Ave group tests work on a
// GroupBounds instead, whose commit takes one bound at a time and keeps the groups apart. The last
// test runs a table of range ends against the edits found in the dialog resources.
class Prompts : public EditorTest {
  protected:
    // Each key is appended to whatever the filter left of the previous ones, so a dropped
    // character is gone before the next arrives: "81" under a maximum of 80 becomes "8", then
    // "81", then "8" again. Clearing the edit makes no changed call, so until the first key the
    // prompt still holds its former value.
    template <typename Prompt>
    void type(Prompt& p, int id, const std::string& keys, bool replace = true) {
        if (replace) controls.set_text(id, "");
        for (char ch : keys) {
            controls.set_text(id, controls.text(id) + ch);
            p.changed(controls, id);
        }
    }
};

TEST_F(Prompts, FilteredTextLosesWhatBreaksItsRule) {
    struct Case {
        const char* typed;
        std::size_t limit;
        const char* allowed;
        double max;
        const char* kept;
    };
    // The limit counts characters, signs and points included: "2.5.5" is exactly five long and
    // stays. A second point is no reason for dropping, because the range test sees just the
    // leading number, here 2.5.
    const Case cases[] = {
        {"3200.1", 5, "0123456789.", 3200, "3200."},  // six characters
        {"81", 5, "0123456789-.", 80, "8"},          {"-80", 5, "0123456789-.", 80, "-80"},
        {"12a3", 5, "0123456789.", 1e9, "123"},  // the filter runs as each key comes
        {"2.5.5", 5, "0123456789.", 1e9, "2.5.5"},
    };
    for (const Case& c : cases) {
        std::string text;
        // The filtered result is fed back in with the next character, as an edit would do it.
        // Passing "12a3" whole would not show that the "a" is already gone when the "3" comes.
        for (const char* k = c.typed; *k; ++k)
            text = filter_value_text(text + *k, c.limit, c.allowed,
                                     [&](double v) { return v >= -c.max && v <= c.max; });
        EXPECT_EQ(text, c.kept) << c.typed;
    }
    EXPECT_DOUBLE_EQ(leading_number("2.5.5"), 2.5);
    // The text of an unset group bound reads as 0, so a caller must recognise it before
    // converting, or an unset bound would turn into 0 dB.
    EXPECT_DOUBLE_EQ(leading_number("--.--"), 0);
}

TEST_F(Prompts, FTestLimits) {
    // The record holds frequencies in tenths of a hertz, so 900 is shown as "90.0" and a typed
    // 3200 comes back as 32000.
    g_typedb.loaded.setup.F_HIGH[0][0] = 900;
    g_typedb.loaded.setup.F_LOW[0][0] = 500;
    FLimitPrompt p;
    p.open(g_typedb.loaded, controls);
    EXPECT_EQ(controls.text(kFHigh), "90.0");
    EXPECT_EQ(controls.text(kFLow), "50.0");
    type(p, kFHigh, "3200.1");
    // The sixth character is dropped for length, and the trailing point that remains does not
    // disturb the value: "3200." still reads as 3200 Hz.
    EXPECT_EQ(controls.text(kFHigh), "3200.");
    EXPECT_EQ(p.high, 32000);
    type(p, kFLow, "3300");
    // The low limit is compared while it is typed: 3, 33 and 330 are below 3200, but 3300 is not,
    // so the last key is lost and 330 Hz is stored as 3300 tenths.
    EXPECT_EQ(controls.text(kFLow), "330") << "the low limit stays below the high one";
    p.ok(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.F_HIGH[0][0], 32000);
    EXPECT_EQ(g_typedb.loaded.setup.F_LOW[0][0], 3300);
    // With the high limit 0 a low limit is taken, and OK switches the test
    // off.
    type(p, kFHigh, "0");
    type(p, kFLow, "40");
    // The prompt holds 400 until OK. A high limit of 0 must not bar the low one during typing,
    // since no low limit could be below it; OK then stores 0 for both.
    EXPECT_EQ(p.low, 400);
    p.ok(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.F_HIGH[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.F_LOW[0][0], 0);
}

TEST_F(Prompts, QTestMethodsAndRe) {
    // Seven methods are listed, numbered 0 to 6, so 7 is the first stored number without a row.
    // Open falls back to row 0, for which the Re edit is disabled.
    g_typedb.loaded.setup.Q_TYPE[0][0] = 7;
    g_typedb.loaded.setup.Q_RE[0][0] = 6.4;
    QLimitPrompt p;
    p.open(g_typedb.loaded, controls);
    ASSERT_EQ(controls.row_count(kQMethods), 7);
    EXPECT_EQ(controls.row_text(kQMethods, 1), "Qms - Use defined Re             ");
    EXPECT_EQ(controls.selection(kQMethods), 0) << "a stored method outside 0..6";
    EXPECT_FALSE(controls.enabled(kQRe));
    controls.select(kQMethods, 3);
    // Selecting a row in the controls does not tell the prompt by itself; this call does, and it
    // enables the Re edit for method 3.
    p.method_selected(controls);
    EXPECT_TRUE(controls.enabled(kQRe));
    EXPECT_EQ(controls.text(kQRe), "6.40");

    type(p, kQRe, "5000");
    // The upper end of Re is applied key by key, so "5000" stops at "500". The lower end has to
    // wait for focus_lost, because a value such as 0.01 begins with a "0" that is itself out of
    // range.
    EXPECT_EQ(controls.text(kQRe), "500");
    type(p, kQRe, "4999.99");
    p.focus_lost(controls, kQRe);
    EXPECT_DOUBLE_EQ(p.re, 4999.99);
    // Below 0.01 ohm: refused with its range, the Re kept.
    BoxScript boxes;
    // The answer is set up before the step that raises the box, since focus_lost shows it and
    // needs the reply within the same call.
    boxes.answer(BoxAnswer::Ok);
    type(p, kQRe, "0");
    p.focus_lost(controls, kQRe);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Re must lie within 0.01..4999.99 ohm.");
    EXPECT_EQ(controls.text(kQRe), "4999.99");
    type(p, kQRe, "0.01");
    p.focus_lost(controls, kQRe);
    // The high limit goes in first because the low one is held below it. Both are stored in
    // hundredths: 2.5 becomes 250 and 1.25 becomes 125.
    type(p, kQHigh, "2.5");
    type(p, kQLow, "1.25");
    p.ok(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.Q_TYPE[0][0], 3);
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.Q_RE[0][0], 0.01);
    EXPECT_EQ(g_typedb.loaded.setup.Q_HIGH[0][0], 250);
    EXPECT_EQ(g_typedb.loaded.setup.Q_LOW[0][0], 125);
}

TEST_F(Prompts, FAveLimits) {
    // A stored limit above the scale switches the test off at once.
    g_typedb.loaded.setup.AVE_HIGH[0][0] = 1000;
    g_typedb.loaded.setup.AVE_LOW[0][0] = -3;
    AveLimitPrompt p;
    p.open(g_typedb.loaded, controls);
    // These are read from the record straight after open, before any OK: a limit off the scale is
    // cleared in the record itself, and the lower limit goes with it.
    EXPECT_EQ(g_typedb.loaded.setup.AVE_HIGH[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.AVE_LOW[0][0], 0);
    EXPECT_EQ(controls.text(kAveUpper), "0.0");
    EXPECT_EQ(controls.text(kAveStatus), "F-Ave Test is OFF");

    // Limits within the scale of channel A; one outside it, or on the wrong
    // side of the other limit, is refused on leaving with a box naming why.
    const double lowest = curve_value_to_unit(g_typedb.loaded, 0, 0, 0, 0);
    // The scale ends at code 4096, one above the 4095 at which curve values are held elsewhere in
    // these tests, so its length is the full 80 dB span.
    const double highest = curve_value_to_unit(g_typedb.loaded, 0, 4096, 0, 0);
    char scale[64];
    std::snprintf(scale, sizeof scale, "%.1f..%.1f dB.", lowest, highest);
    // Types a value, leaves the edit and returns the text of the box, or an empty string when the
    // value was taken. The BoxScript lives for one call, so the first box it holds belongs to this
    // entry.
    const auto leave = [&](int id, const std::string& typed) {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        type(p, id, typed);
        p.focus_lost(controls, id);
        return boxes.shown().empty() ? std::string() : boxes.shown()[0].text;
    };
    const auto shown = [](double v) {
        char t[16];
        std::snprintf(t, sizeof t, "%3.1f", v);
        return std::string(t);
    };
    // A whole number at least 2 dB under the top leaves room to raise the upper limit later and
    // prints exactly with one decimal, so it can be compared without a tolerance.
    const double top = std::floor(highest) - 2;
    EXPECT_EQ(leave(kAveUpper, shown(top)), "");
    EXPECT_EQ(p.upper, top);
    EXPECT_EQ(controls.text(kAveStatus), "Reset to set Test OFF");
    // Equal limits are refused, not just crossed ones. The edit goes back to the last value taken,
    // here the initial 0.0.
    EXPECT_EQ(leave(kAveLower, shown(top)),
              "Lower limit must lie below the upper limit " + shown(top) + " dB.");
    EXPECT_EQ(controls.text(kAveLower), "0.0");
    EXPECT_EQ(leave(kAveUpper, shown(highest + 0.1)),
              "Upper limit must lie within " + std::string(scale));
    EXPECT_EQ(controls.text(kAveUpper), shown(top));
    EXPECT_EQ(p.upper, top);
    EXPECT_EQ(leave(kAveLower, shown(lowest - 0.1)),
              "Lower limit must lie within " + std::string(scale));
    EXPECT_EQ(leave(kAveLower, shown(lowest)), "") << "each end of the scale is taken";
    EXPECT_EQ(p.lower, lowest);
    // Same rule from the other side: the lower limit now stands at the bottom of the scale, so an
    // upper limit on the same value is within the scale and still refused.
    EXPECT_EQ(leave(kAveUpper, shown(lowest)),
              "Upper limit must lie above the lower limit " + shown(lowest) + " dB.");
    EXPECT_EQ(leave(kAveUpper, shown(highest)), "");
    EXPECT_EQ(p.upper, highest);
    EXPECT_EQ(leave(kAveLower, shown(top - 3)), "");
    // Focus passing through an edit not typed in judges nothing.
    {
        // No answer is set up, as no box may come. Both edits hold values already taken, so
        // passing through them must not raise one.
        BoxScript boxes;
        p.focus_lost(controls, kAveUpper);
        p.focus_lost(controls, kAveLower);
        EXPECT_TRUE(boxes.shown().empty());
    }
    p.ok(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.AVE_HIGH[0][0], highest);
    EXPECT_EQ(g_typedb.loaded.setup.AVE_LOW[0][0], top - 3);
    p.reset(controls);
    EXPECT_EQ(controls.text(kAveStatus), "F-Ave Test is OFF");
}

TEST_F(Prompts, MoveDataStoresCodesAndMovesTheMeasuredCurveOnce) {
    g_graph.view.selected_group = GROUP_B;
    g_typedb.loaded.setup.POINT[0] = 10;
    // input_data holds one block of INPUT_BLOCK codes per channel, so channel B's points start at
    // INPUT_BLOCK * GROUP_B.
    for (int i = 0; i < 10; ++i)
        g_typedb.loaded.curves.input_data[INPUT_BLOCK * GROUP_B + i] = 2000;
    MoveDataPrompt p;
    p.open(g_typedb.loaded, controls);
    EXPECT_EQ(controls.text(kMove), "0.0");
    type(p, kMove, "81");
    EXPECT_EQ(controls.text(kMove), "8");
    type(p, kMove, "-80");
    p.ok(g_typedb.loaded);
    // 80 dB span 4096 codes, so -80 dB is stored as -4096. Applied to a measured code of 2000 that
    // would give -2096, and the curve is held at 0.
    EXPECT_EQ(g_typedb.loaded.setup.channel_options.MOVE_CUR[0][GROUP_B], -4096);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[INPUT_BLOCK * GROUP_B], 0);
}

// --- New Scale - Gain ---------------------------------------------------------

class NewValue : public Prompts {
  protected:
    void SetUp() override {
        Prompts::SetUp();
        g_typedb.loaded.setup.POINT[0] = 10;
        // Names channel B as the input whose gain step is copied to slot 6 of spl_gain, which the
        // THD checks below rely on.
        g_typedb.loaded.setup.T_IN[0][0] = GROUP_B;
    }
    // Upper limit, lower limit and measured curve of channel g, flat.
    static void curves(int g, int upper, int lower, int measured) {
        // Ten points match the POINT count set in SetUp. With flat curves any point can stand for
        // the whole curve, wherever the cursor is.
        for (int i = 0; i < 10; ++i) {
            g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, g) + i] =
                static_cast<std::int16_t>(upper);
            g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, g) + i] =
                static_cast<std::int16_t>(lower);
            g_typedb.loaded.curves.input_data[g * INPUT_BLOCK + i] =
                static_cast<std::int16_t>(measured);
        }
    }
    // Converts the stored code with the record's present gain step and offset, so calling it after
    // OK gives the value as it would then be displayed.
    static double shown_at(int g, int k) {
        return curve_value_to_unit(g_typedb.loaded, static_cast<short>(g),
                                   g_typedb.loaded.curves.input_data[g * INPUT_BLOCK + k], 0, 0);
    }
};

TEST_F(NewValue, StepFromTheValueAndTheRoomAbove) {
    struct Case {
        double room, value;
        int gain;  // SPL_GAIN: 13 - step
    };
    // The step is (room + value) / 10 rounded up: 20 + 94 = 114 gives 12, 10.5 gives 2, and -15
    // gives -1 because rounding up goes towards zero there. It is held at -5 from below, so -7
    // ends as gain 13 + 5 = 18.
    const Case cases[] = {
        {20, 94, 1},                                  // 114 dB: step 12
        {0, 0, 13},                                   // step 0
        {30, -100, 18},                               // -70 dB: step -7, held at -5
        {0, 5, 12},     {0, 10, 12},  {0, 10.5, 11},  // steps round up
        {0, -5, 13},    {0, -15, 14},
    };
    for (const Case& c : cases) {
        // Gain 0 stands for no step set yet. It is put back for each case so that the offset
        // starts afresh and SPL_OLD equals this shift alone, not a running sum.
        g_typedb.loaded.setup.spl_gain[0][GROUP_A] = 0;
        const double cursor = 40;
        const int shift = set_gain_step(g_typedb.loaded, c.room, c.value, cursor, GROUP_A);
        EXPECT_EQ(g_typedb.loaded.setup.spl_gain[0][GROUP_A], c.gain) << c.room << " + " << c.value;
        const int n = 13 - c.gain;
        // The rest that the 10 dB step cannot give is made up by shifting codes. For 94 dB at step
        // 12 the cursor would show 120 - 80 + 40 = 80, so 14 dB remain, and 14 * 4096 / 80 = 716.8
        // is cut to 716.
        const double d = c.value - (10.0 * n - 80 + cursor);
        EXPECT_EQ(shift, static_cast<int>(std::trunc(d * 4096 / 80))) << c.value;
        EXPECT_EQ(g_typedb.loaded.setup.channel_options.SPL_OLD[0][GROUP_A], shift);
    }
}

TEST_F(NewValue, OffsetsAddUpAndTheThdStepFollowsItsInput) {
    g_typedb.loaded.setup.channel_options.SPL_OLD[0][GROUP_B] =
        77;  // left over while no step was set
    const int first = set_gain_step(g_typedb.loaded, 10, 60, 40, GROUP_B);
    // The leftover 77 is replaced and not added to. Step 7 leaves 60 - (70 - 80 + 40) = 30 dB, an
    // offset of 1536.
    EXPECT_EQ(g_typedb.loaded.setup.channel_options.SPL_OLD[0][GROUP_B], first);
    EXPECT_EQ(g_typedb.loaded.setup.spl_gain[0][6], 6)
        << "channel B's step copied for the THD test";
    const int second = set_gain_step(g_typedb.loaded, 0, 20, 40, GROUP_B);
    // With a step already set, offsets add: the second call leaves 20 - (20 - 80 + 40) = 40 dB, or
    // 2048, and 1536 + 2048 makes 3584.
    EXPECT_EQ(g_typedb.loaded.setup.channel_options.SPL_OLD[0][GROUP_B], first + second);
    EXPECT_EQ(g_typedb.loaded.setup.spl_gain[0][6], 11);
    // A step on channel A copies channel B's again.
    set_gain_step(g_typedb.loaded, 0, 0, 40, GROUP_A);
    EXPECT_EQ(g_typedb.loaded.setup.spl_gain[0][GROUP_A], 13);
    // Channel A now has gain 13, yet slot 6 stays at 11, because the copy follows the channel
    // named in T_IN and not the one just changed.
    EXPECT_EQ(g_typedb.loaded.setup.spl_gain[0][6], 11);
}

TEST_F(NewValue, RoomAboveAndBelowBoundWhatIsTaken) {
    g_graph.view.selected_group = GROUP_A;
    g_graph.view.cursor_point = 4;
    // From 2047 up to 4095 are 2048 codes, or 40 dB; down to 0 is one code less, about 39.98 dB.
    // The allowed value is 120 dB less the room on that side, hence roughly -80 to 80.
    curves(GROUP_A, 4095, 0, 2047);
    NewValuePrompt p;
    p.open(g_typedb.loaded, controls);
    EXPECT_NEAR(p.room.above, 40, 0.05);
    EXPECT_NEAR(p.room.below, 40, 0.05);
    type(p, kNewValue, "81");
    EXPECT_EQ(controls.text(kNewValue), "8");
    type(p, kNewValue, "80");
    EXPECT_EQ(p.value, 80);
    type(p, kNewValue, "-81");
    EXPECT_EQ(controls.text(kNewValue), "-8");
    type(p, kNewValue, "-80.5");
    // "-80." still reads as -80 and is kept; the 5 would take it to -80.5, below the lower end,
    // and is dropped.
    EXPECT_EQ(controls.text(kNewValue), "-80.");
    type(p, kNewValue, "12a");
    EXPECT_EQ(controls.text(kNewValue), "12");
    // The room below stops at code 4086 even when every curve lies higher.
    curves(GROUP_A, 4095, 4090, 4093);
    p.open(g_typedb.loaded, controls);
    // The lowest curve lies at 4090, only 3 codes down, but the room is counted to 4086: 4093 -
    // 4086 = 7 codes, about 0.14 dB.
    EXPECT_NEAR(p.room.below, 80.0 * 7 / 4096, 1e-9);
}

TEST_F(NewValue, OkPutsTheCursorsValueWhereItWasAskedAndMovesTheLimitsAlong) {
    g_graph.view.selected_group = GROUP_A;
    g_graph.view.cursor_point = 3;
    // Switches the extra limit bands on, whose curves are then filled by hand below, so that OK
    // has band limits to shift along with the main ones.
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    for (const char* wanted : {"94", "-12.5", "0", "3"}) {
        // Curves, bands and gain are all set again for each value, as OK has moved them; otherwise
        // the offset would add to that of the previous pass.
        curves(GROUP_A, 3000, 1000, 2000);
        for (int i = 0; i < 10; ++i) {
            g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0) + i] = 2500;
            g_typedb.loaded.curves.lower_limit_x[limit_band3_offset(0) + i] = 1500;
        }
        g_typedb.loaded.setup.spl_gain[0][GROUP_A] = 0;
        NewValuePrompt p;
        p.open(g_typedb.loaded, controls);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%3.1f", shown_at(GROUP_A, 3));
        EXPECT_EQ(controls.text(kNewValue), shown) << "the cursor's measured value";
        type(p, kNewValue, wanted);
        const int shift = p.ok(g_typedb.loaded);
        // One code is 80 / 4096, about 0.0195 dB, and the shift is cut to whole codes, so the
        // result can miss the wanted value by up to that much.
        EXPECT_NEAR(shown_at(GROUP_A, 3), std::atof(wanted), 0.02) << wanted;
        // Every limit moves by the shift that ok returned and is held within 0..4095, so a limit
        // near an end may move less than the measured curve's display.
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_A)],
                  std::clamp(3000 + shift, 0, 4095));
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, GROUP_A)],
                  std::clamp(1000 + shift, 0, 4095));
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0)],
                  std::clamp(2500 + shift, 0, 4095));
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[limit_band3_offset(0)],
                  std::clamp(1500 + shift, 0, 4095));
    }
    // Channel B has no bands to move.
    g_graph.view.selected_group = GROUP_B;
    curves(GROUP_B, 3000, 1000, 2000);
    // Taken after the loop, so it holds whatever the last pass left in channel A's band, the value
    // that must survive a change on channel B.
    const std::int16_t band = g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0)];
    NewValuePrompt p;
    p.open(g_typedb.loaded, controls);
    type(p, kNewValue, "10");
    // A shift of 0 would leave the band unchanged in any case and the next check would prove
    // nothing.
    EXPECT_NE(p.ok(g_typedb.loaded), 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0)], band);
    EXPECT_NEAR(shown_at(GROUP_B, 3), 10, 0.02);
}

// --- F-Ave groups ------------------------------------------------------------

class Groups : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        g.reset();
    }
    // Turns a bound's index into the id of its edit, so the tests can speak of one index for the
    // bound and its control.
    int edit(int index) { return ids::group_bounds::kBoundEdits[index]; }
    // The high and low bound of a group lie apart in the array: P1 is 0 and 7, group 0 is 14 and
    // 22, M1 is 15 and 23, M2 is 16 and 24. A bound of -1 is unset.
    GroupBounds g;
};

TEST_F(Groups, EnteredValuesAreStoredOnTheCodeScale) {
    struct Case {
        const char* text;
        std::int16_t stored;
        const char* shown;
    };
    // The shown value is (code + 1) * 80 / 4096 - 40, and entries are cut down to a code: -1 dB
    // gives 39 * 51.2 - 1 = 1995.8, stored as 1995 and shown as -1.02. Code 0 is therefore -39.98
    // dB and 4095 is 40.00, while 40.02 would need 4096 and is refused.
    const Case cases[] = {
        {"1", 2098, "1.00"},    {"-1", 1995, "-1.02"},   {"0.02", 2048, "0.02"},
        {"40", 4095, "40.00"},  {"-39.98", 0, "-39.98"}, {"40.02", -1, "--.--"},
        {"60", -1, "--.--"},    {"-40.02", -1, "--.--"}, {"-60", -1, "--.--"},
        {"99", -1, "--.--"},    {"-99", -1, "--.--"},    {"1280", -1, "--.--"},
        {"--.--", -1, "--.--"}, {"", -1, "--.--"},
    };
    for (const Case& c : cases) {
        g.reset();
        EXPECT_EQ(g.commit(14, c.text), c.shown) << c.text;
        EXPECT_EQ(g.bounds[14], c.stored) << c.text;
        // Beyond the code scale: refused with its range, never cut to it.
        EXPECT_EQ(g.refusal, c.stored == -1 && *c.text && std::string(c.text) != "--.--"
                                 ? "The bound must lie within -39.98..40.00 dB."
                                 : "")
            << c.text;
    }
}

TEST_F(Groups, NeighboursAreClampedAndOverlapsRefused) {
    EXPECT_EQ(g.commit(14, "1"), "1.00");    // 0 High 2098
    EXPECT_EQ(g.commit(22, "-1"), "-1.02");  // 0 Low 1995
    // Set directly, one code up, so that the highest code left for M1 is 1995, which is shown as
    // -1.02.
    g.bounds[22] = 1996;
    // P1 Low at 0.5 dB moves above 0 High.
    g.commit(7, "0.5");
    // 0.5 dB is code 2072, inside group 0. A facing bound is pushed to the nearest free code, here
    // 2098 + 1.
    EXPECT_EQ(g.bounds[7], 2099);
    // M1 High inside group 0 moves below 0 Low; group 0 may narrow.
    EXPECT_EQ(g.commit(15, "0.5"), "-1.02");
    EXPECT_EQ(g.bounds[15], 1995);
    // Narrowing cannot cause an overlap, so 2072 is taken as it is and shown as 0.49.
    EXPECT_EQ(g.commit(14, "0.5"), "0.49");
    // P1 High inside group 0 is refused.
    EXPECT_EQ(g.commit(0, "0.2"), "--.--");
    EXPECT_NE(g.refusal.find("would make groups overlap."), std::string::npos) << g.refusal;
    EXPECT_EQ(g.commit(0, "3"), "2.99");
    // A range that would take in another group whole.
    g.commit(16, "-10");  // M2 High
    g.commit(24, "-12");  // M2 Low
    // M1 would run from 1995 down to 1023 and swallow M2's 1432..1535. Neither end of M1 lies
    // inside M2, so testing the new bound alone would miss this.
    g.commit(23, "-20");  // M1 Low below all of M2
    EXPECT_EQ(g.bounds[23], -1);
    EXPECT_TRUE(g.disjoint());
}

TEST_F(Groups, NoSequenceOfEntriesMakesGroupsOverlap) {
    // The fixed seed lets a failure be repeated with the same build, and the round and entry in
    // the message tell where to stop.
    std::mt19937 rng(34);
    std::uniform_int_distribution<int> index(0, 29), tenth(-400, 400);
    for (int round = 0; round < 20; ++round) {
        g.reset();
        for (int n = 0; n < 300; ++n) {
            // Values run from -40.0 to 40.0 dB in tenths and are cut to six characters. -40.0 is
            // just off the scale, so refusals occur among the entries too.
            g.commit(index(rng), std::to_string(tenth(rng) / 10.0).substr(0, 6));
            // Checked after each entry, because a later one could replace the bound that caused an
            // overlap and hide it.
            ASSERT_TRUE(g.disjoint()) << "round " << round << " entry " << n;
        }
    }
}

TEST_F(Groups, DialogRulesFilterShowAndKeepTheTypeUntilStored) {
    for (int i = 0; i < 30; ++i) g_typedb.loaded.setup.tol[0][0][i] = -1;
    g_typedb.loaded.setup.tol[0][0][14] = 2098;
    g.load(g_typedb.loaded);
    show_group_bounds(controls, g);
    EXPECT_EQ(controls.text(edit(14)), "1.00");
    EXPECT_EQ(controls.text(edit(0)), "--.--");
    controls.set_text(edit(3), "1.5x");
    filter_group_edit(controls, 3);
    EXPECT_EQ(controls.text(edit(3)), "1.5");
    // Leaving an untouched unset bound does not make it 0 dB.
    commit_group_edit(controls, g, 0);
    EXPECT_EQ(g.bounds[0], -1);
    // A bound beyond the scale is refused with a box.
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    controls.set_text(edit(3), "60");
    commit_group_edit(controls, g, 3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "The bound must lie within -39.98..40.00 dB.");
    EXPECT_EQ(controls.text(edit(3)), "--.--");
    g.reset();
    // reset clears just the working copy. The record keeps 2098 until store writes the -1 over it.
    EXPECT_EQ(g_typedb.loaded.setup.tol[0][0][14], 2098) << "only Ok stores";
    g.store(g_typedb.loaded);
    EXPECT_EQ(g_typedb.loaded.setup.tol[0][0][14], -1);
}

// --- Every prompt edit, from the prompts' dialog resources ------------------

// A prompt behind the calls the dialog makes, and the member each edit sets.
struct Driver {
    // The calls are held as plain functions, so one loop can run prompts of unrelated types.
    std::function<void()> open;
    std::function<void(int)> changed, leave;
    std::function<double(int)> taken;
};

template <typename Prompt>
Driver drive(DialogControls& c, std::function<double(const Prompt&, int)> member) {
    // Shared ownership keeps the one prompt alive for all four functions, which must act on the
    // same object. The controls are held by reference and have to outlive the Driver.
    auto p = std::make_shared<Prompt>();
    return {[p, &c] { p->open(g_typedb.loaded, c); }, [p, &c](int id) { p->changed(c, id); },
            [p, &c](int id) {
                // Decided at compile time: for a prompt type without focus_lost, leaving an edit
                // does nothing, since its rules are applied on each key.
                if constexpr (requires { p->focus_lost(c, id); }) p->focus_lost(c, id);
            },
            [p, member](int id) { return member(*p, id); }};
}

// One past each end of an edit's range is refused: either the last key is
// dropped as typed (the text left), or the value is refused on leaving with
// a box and the edit shows its value again. Each end is taken.
struct PastEnd {
    // An empty box text marks the first way of refusing, and the loop below picks its checks by
    // it.
    std::string keys, left, box;
};
struct PromptEdit {
    int dialog, id;
    // Prepares the record before open where a range depends on it; left empty, it is skipped.
    std::function<void()> before_open;
    // The ends are typed as text but compared in the member's own unit, so "3200" Hz stands beside
    // 32000 tenths.
    PastEnd below, above;
    std::string lowest_keys;
    double lowest;
    std::string highest_keys;
    double highest;
};

TEST_F(Prompts, EveryPromptEditRefusesOnePastEachEndAndTakesEachEnd) {
    const auto shown = [](double v) {
        char t[16];
        std::snprintf(t, sizeof t, "%3.1f", v);
        return std::string(t);
    };
    // The F-Ave limits lie on channel A's scale, code 0 to code 4096.
    const double lo = curve_value_to_unit(g_typedb.loaded, 0, 0, 0, 0);
    const double hi = curve_value_to_unit(g_typedb.loaded, 0, 4096, 0, 0);
    const std::string scale = " must lie within " + shown(lo) + ".." + shown(hi) + " dB.";
    // All curves on one code leave no room above or below, which opens the new value's range to
    // its widest, 120 dB each way.
    const auto flat_curves = [] {
        g_graph.view.selected_group = GROUP_A;
        g_graph.view.cursor_point = 0;
        g_typedb.loaded.setup.POINT[0] = 10;
        for (int i = 0; i < 10; ++i) {
            g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, GROUP_A) + i] = 2048;
            g_typedb.loaded.curves.lower_limit_x[limit_channel_offset(0, GROUP_A) + i] = 2048;
            g_typedb.loaded.curves.input_data[GROUP_A * INPUT_BLOCK + i] = 2048;
        }
    };
    // Each row starts from a freshly set up record. The Q low limit needs a high limit of 320.00
    // in place, which makes 320 itself too high and 319.9 the highest one-decimal value. Where no
    // sign may be typed, "-1" loses the minus and leaves "1". Re needs a stored 6.4 so that there
    // is a value to return to after the refusal.
    const std::vector<PromptEdit> cases = {
        {ids::ave_limit::kDialog[0],
         kAveUpper,
         {},
         {shown(lo - 0.1), "0.0", "Upper limit" + scale},
         {shown(hi + 0.1), "0.0", "Upper limit" + scale},
         shown(lo),
         lo,
         shown(hi),
         hi},
        {ids::ave_limit::kDialog[0],
         kAveLower,
         {},
         {shown(lo - 0.1), "0.0", "Lower limit" + scale},
         {shown(hi + 0.1), "0.0", "Lower limit" + scale},
         shown(lo),
         lo,
         shown(hi),
         hi},
        // Tenths of a hertz, 0..3200.0 Hz; no sign may be typed.
        {ids::f_limit::kDialog[0],
         kFHigh,
         {},
         {"-1", "1", ""},
         {"3201", "320", ""},
         "0",
         0,
         "3200",
         32000},
        {ids::f_limit::kDialog[0],
         kFLow,
         {},
         {"-1", "1", ""},
         {"3201", "320", ""},
         "0",
         0,
         "3200",
         32000},
        // Hundredths, 0..320.00; the low limit below the high one.
        {ids::q_limit::kDialog[0],
         kQHigh,
         {},
         {"-1", "1", ""},
         {"320.1", "320.", ""},
         "0",
         0,
         "320",
         32000},
        {ids::q_limit::kDialog[0],
         kQLow,
         [] { g_typedb.loaded.setup.Q_HIGH[0][0] = 32000; },
         {"-1", "1", ""},
         {"320", "32", ""},
         "0",
         0,
         "319.9",
         31990},
        {ids::q_limit::kDialog[0],
         kQRe,
         [] { g_typedb.loaded.setup.Q_RE[0][0] = 6.4; },
         {"0.00", "6.40", "Re must lie within 0.01..4999.99 ohm."},
         {"5000", "500", ""},
         "0.01",
         0.01,
         "4999.99",
         4999.99},
        // +-80 dB.
        {ids::move_data::kDialog[0],
         kMove,
         {},
         {"-81", "-8", ""},
         {"81", "8", ""},
         "-80",
         -80,
         "80",
         80},
        // +-120 dB with no room above or below.
        {ids::new_value::kDialog[0],
         kNewValue,
         flat_curves,
         {"-121", "-12", ""},
         {"121", "12", ""},
         "-120",
         -120,
         "120",
         120},
    };
    // Functions and not finished drivers, so that each edit gets a prompt of its own with nothing
    // left from the edit before.
    const std::map<int, std::function<Driver()>> drivers = {
        {ids::ave_limit::kDialog[0],
         [&] {
             return drive<AveLimitPrompt>(controls, [](const AveLimitPrompt& p, int id) {
                 return id == kAveUpper ? p.upper : p.lower;
             });
         }},
        {ids::f_limit::kDialog[0],
         [&] {
             return drive<FLimitPrompt>(controls, [](const FLimitPrompt& p, int id) {
                 return id == kFHigh ? p.high : p.low;
             });
         }},
        {ids::q_limit::kDialog[0],
         [&] {
             return drive<QLimitPrompt>(controls, [](const QLimitPrompt& p, int id) {
                 return id == kQHigh ? p.high : id == kQLow ? p.low : p.re;
             });
         }},
        {ids::move_data::kDialog[0],
         [&] {
             return drive<MoveDataPrompt>(controls,
                                          [](const MoveDataPrompt& p, int) { return p.move; });
         }},
        {ids::new_value::kDialog[0],
         [&] {
             return drive<NewValuePrompt>(controls,
                                          [](const NewValuePrompt& p, int) { return p.value; });
         }},
    };
    std::size_t edits = 0;
    for (const auto& [dialog_id, make] : drivers) {
        const ui::DialogTemplate* dialog = ui::resources().dialog(dialog_id);
        ASSERT_TRUE(dialog) << dialog_id;
        // Walking the resource rather than the table makes an edit added to one of these dialogs
        // fail here until it has a row of its own.
        for (const ui::ControlTemplate& control : dialog->controls) {
            if (control.kind != ui::ControlKind::Edit) continue;
            const PromptEdit* c = nullptr;
            for (const PromptEdit& e : cases)
                if (e.dialog == dialog_id && e.id == control.id) c = &e;
            ASSERT_TRUE(c) << "dialog " << dialog_id << " edit " << control.id;
            ++edits;
            // Run again for each edit, since the previous one changed the controls and its
            // before_open may have changed the record.
            SetUp();
            if (c->before_open) c->before_open();
            Driver d = make();
            d.open();
            const auto enter = [&](const std::string& keys) {
                controls.set_text(c->id, "");
                for (char ch : keys) {
                    controls.set_text(c->id, controls.text(c->id) + ch);
                    d.changed(c->id);
                }
                d.leave(c->id);
            };
            BoxScript boxes;
            for (const PastEnd* past : {&c->below, &c->above}) {
                SCOPED_TRACE("edit " + std::to_string(c->id) + " \"" + past->keys + "\"");
                const double before = d.taken(c->id);
                // The boxes of both ends gather in one script, so a new box is recognised by the
                // count going up by one.
                const std::size_t seen = boxes.shown().size();
                boxes.answer(BoxAnswer::Ok);
                enter(past->keys);
                EXPECT_EQ(controls.text(c->id), past->left);
                if (past->box.empty()) {
                    EXPECT_EQ(boxes.shown().size(), seen);
                } else {
                    ASSERT_EQ(boxes.shown().size(), seen + 1);
                    EXPECT_EQ(boxes.shown().back().text, past->box);
                    // Compared only for a refusal on leaving. Where a key was dropped, the shorter
                    // text left behind is a value in its own right and has been taken.
                    EXPECT_EQ(d.taken(c->id), before);
                }
            }
            const std::size_t refusals = boxes.shown().size();
            for (auto [keys, value] :
                 {std::pair{c->lowest_keys, c->lowest}, std::pair{c->highest_keys, c->highest}}) {
                SCOPED_TRACE("edit " + std::to_string(c->id) + " \"" + keys + "\"");
                // The ends are entered right after the refusals, which also shows that a refused
                // entry does not block the next one.
                enter(keys);
                EXPECT_EQ(controls.text(c->id), keys);
                EXPECT_EQ(boxes.shown().size(), refusals);
                EXPECT_DOUBLE_EQ(d.taken(c->id), value);
            }
        }
    }
    // The reverse check: a row whose dialog or edit id matches no control in the resources would
    // otherwise go unused without notice.
    EXPECT_EQ(edits, cases.size());
}

}  // namespace
