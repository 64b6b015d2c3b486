// The measuring channels: inputs and their conflicts, gains, detectors,
// switching channels and filters.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "setupeditor/input_pairs.h"

namespace {

using namespace ids::setup;
// Drives the setup editor's channel controls and checks that the lists, edits and check boxes
// agree with the values held behind them. The dialog tests share one path: they write the loaded
// setup, call open(), act through choose(), click() or enter(), then compare work() with the
// controls; the setup has to be written first, because open() carries it over. The InputPairs
// tests skip the dialog and call input_refusal() on a bare array of four input codes. Filter
// controls and the filter values in work() are indexed 0, 1, 2 for channels B, C and D, while the
// stored filter arrays use that index plus 1.
constexpr int A = 0, B = 1, C = 2, D = 3;

class ChannelFields : public EditorTest {
  protected:
    // Takes input numbers 1 to 6 and stores their codes, so input 1 becomes 11 and input 4 becomes
    // 21. Channel C has no input argument and keeps what the setup holds. Call it before open().
    void set_inputs(int a, int b, int d) {
        g_typedb.loaded.setup.channel_options.MUX[0][A] = static_cast<std::int16_t>(input_code(a));
        g_typedb.loaded.setup.channel_options.MUX[0][B] = static_cast<std::int16_t>(input_code(b));
        g_typedb.loaded.setup.channel_options.MUX[0][D] = static_cast<std::int16_t>(input_code(d));
    }
    // Chooses an input and returns the "Not Valid" message, "" when taken.
    std::string choose_input(int ch, int input) {
        // The script lives only for this one choice, so boxes of an earlier choice cannot be
        // mistaken for its answer. Input n sits in list row n - 1.
        BoxScript boxes;
        choose(kMux[ch], input - 1);
        if (boxes.shown().empty()) return {};
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Not Valid");
        return boxes.shown()[0].text;
    }
};

// The refusals of each channel and input as the station's rules list them:
// for the two other channels (in the order A, B, D), the inputs on which
// they block the choice.
struct Refusal {
    int ch, input;
    std::set<int> first, second;
};
// Reading the row for A on 2: B blocks it from inputs 1, 3, 4, 5 and 6, D from 1, 4 and 5. With B
// on 2 and D on 3 neither set matches and the choice is taken; moving D to 4 is enough to refuse
// it.
const Refusal kRefusals[] = {
    {A, 1, {4}, {4}},
    {A, 2, {1, 3, 4, 5, 6}, {1, 4, 5}},
    {A, 3, {1, 4, 6}, {1, 2, 4, 5, 6}},
    {A, 4, {1}, {1}},
    {A, 5, {1, 2, 3, 4, 6}, {1, 2, 4}},
    {A, 6, {1, 3, 4}, {1, 2, 3, 4, 5}},
    {B, 1, {2, 3, 4, 5, 6}, {2, 4, 5}},
    {B, 2, {5}, {5}},
    {B, 3, {2, 5, 6}, {1, 2, 4, 5, 6}},
    {B, 4, {1, 2, 3, 5, 6}, {1, 2, 5}},
    {B, 5, {2}, {2}},
    {B, 6, {2, 3, 5}, {1, 2, 3, 4, 5}},
    {D, 1, {2, 3, 4, 5, 6}, {3, 4, 6}},
    {D, 2, {3, 5, 6}, {1, 3, 4, 5, 6}},
    {D, 3, {6}, {6}},
    {D, 4, {1, 2, 3, 5, 6}, {1, 3, 6}},
    {D, 5, {2, 3, 6}, {1, 2, 3, 4, 6}},
    {D, 6, {3}, {3}},
};

// Tries 18 rows with 36 placements of the other two channels, 648 combinations, so a missing
// refusal fails as surely as a surplus one.
TEST(InputPairs, EveryChoiceIsRefusedExactlyWhereTheStationsRulesSay) {
    for (const Refusal& r : kRefusals) {
        // Gives the two other channels in the order A, B, D, which is the order of the sets: B and
        // D for A, A and D for B, A and B for D.
        const int others[2] = {r.ch == A ? B : A, r.ch == D ? B : D};
        for (int x = 1; x <= 6; ++x) {
            for (int y = 1; y <= 6; ++y) {
                // Two of these entries are overwritten below. The channel under test keeps its
                // starting input and C keeps 11, so only the other two placements vary.
                std::int16_t mux[4] = {11, 12, 11, 13};
                mux[others[0]] = static_cast<std::int16_t>(input_code(x));
                mux[others[1]] = static_cast<std::int16_t>(input_code(y));
                // One blocking channel is enough; the sets are independent of each other.
                const bool refused = r.first.count(x) || r.second.count(y);
                const std::string message = input_refusal(r.ch, r.input, mux);
                EXPECT_EQ(!message.empty(), refused) << "channel " << r.ch << " input " << r.input
                                                     << " others on " << x << ", " << y;
            }
        }
    }
}

// Several messages can apply to one choice, and these rows fix which one wins. For A on 2 with B
// on 1, D on 6 leaves the message about input 1, while D on 3 brings the one about input 3,
// although B on 1 blocks in both.
TEST(InputPairs, TheLastMessageThatAppliesIsShown) {
    struct Case {
        int ch, input, a, b, d;
        std::string message;
    } cases[] = {
        {D, 4, 1, 2, 1, "Release input 1 on Ch A or Ch B"},
        {A, 2, 1, 1, 6, "Release input 1 on Ch B or Ch D"},
        {A, 2, 1, 1, 3, "Release input 3 on Ch B or Ch D"},
        {B, 1, 5, 5, 3, "Release input 5 on Ch A or Ch D"},
        {A, 3, 1, 2, 2, "Release input 2 on Ch D"},
        {B, 1, 6, 2, 3, "Release input 6 on Ch A"},
        {D, 2, 1, 4, 3, "Release input 4 on Ch B"},
        // Refusals no message of the table names: the box names what blocks.
        {A, 2, 1, 6, 2, "Release input 6 on Ch B"},
        {A, 2, 1, 6, 6, "Release input 6 on Ch B"},
        {B, 6, 3, 2, 3, "Release input 3 on Ch A"},
    };
    for (const Case& c : cases) {
        std::int16_t mux[4] = {static_cast<std::int16_t>(input_code(c.a)),
                               static_cast<std::int16_t>(input_code(c.b)), 11,
                               static_cast<std::int16_t>(input_code(c.d))};
        EXPECT_EQ(input_refusal(c.ch, c.input, mux), c.message)
            << c.ch << " -> " << c.input << " with " << c.a << c.b << c.d;
    }
}

// The input lists of A, B and D number the inputs as the type text does,
// the second bank first while the banks are swapped; the code's row stays.
TEST_F(ChannelFields, InputListsNumberTheBanksAsSwapped) {
    const struct {
        int swap;
        std::vector<std::string> rows;
        const char* input_21;
    } cases[] = {{0, {" 1", " 2", " 3", " 4", " 5", " 6"}, " 4"},
                 {1, {" 4", " 5", " 6", " 1", " 2", " 3"}, " 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.swap);
        g_settings.swap_inputs = c.swap;
        g_typedb.loaded.setup.channel_options.MUX[0][A] = 21;
        open();
        for (int ch : {A, B, D}) EXPECT_EQ(controls.rows(kMux[ch]), c.rows) << ch;
        // Code 21 is row 3 whether or not the banks are swapped; only the text of that row
        // changes, from " 4" to " 1". Code that finds the input by its text would pick the wrong
        // one after a swap.
        EXPECT_EQ(controls.selection(kMux[A]), 3);
        EXPECT_EQ(controls.selected_text(kMux[A]), c.input_21);
    }
}

TEST_F(ChannelFields, SharingAnInputTakesTheOwnersGainAndComingHomeTheKeptOne) {
    set_inputs(1, 2, 3);
    // The two gains differ, so the checks can tell A's gain, taken over while sharing, from D's
    // own, which has to return.
    g_typedb.loaded.setup.channel_gain[0][A] = 6;
    g_typedb.loaded.setup.channel_gain[0][D] = 11;
    open();
    EXPECT_EQ(choose_input(D, 1), "");
    EXPECT_EQ(work().MUX[D], 11);
    EXPECT_EQ(work().GAIN[D], 6);
    // While D shares A's input its gain list is emptied as well as disabled, since the gain can
    // then be set only through A.
    EXPECT_EQ(controls.row_count(kGain[D]), 0);
    EXPECT_FALSE(controls.enabled(kGain[D]));
    // Refused: the list goes back to input 1.
    EXPECT_EQ(choose_input(D, 4), "Release input 1 on Ch A or Ch B");
    EXPECT_EQ(controls.selection(kMux[D]), 0);
    EXPECT_EQ(work().MUX[D], 11);
    // A's gain list sets the pair's gain, D's copy with it.
    choose(kGain[A], 3);
    EXPECT_EQ(work().GAIN[A], 7);
    EXPECT_EQ(work().GAIN[D], 7);
    // Home again: D's own gain.
    EXPECT_EQ(choose_input(D, 6), "");
    EXPECT_EQ(work().GAIN[D], 11);
    EXPECT_TRUE(controls.enabled(kGain[D]));
    EXPECT_EQ(controls.row_count(kGain[D]), 14);
    EXPECT_EQ(controls.selected_text(kGain[D]), "+14 dB");
}

TEST_F(ChannelFields, AKeptGainSurvivesAVisitToTwoPairs) {
    // A visits B's input 5 and then D's input 6 before it returns. If the second move kept the
    // gain in use at that moment, it would keep B's 5 and A's own 9 would be lost. The return goes
    // to input 4, not to the starting input 1, and still restores the 9.
    set_inputs(1, 5, 6);
    g_typedb.loaded.setup.channel_gain[0][A] = 9;
    g_typedb.loaded.setup.channel_gain[0][B] = 5;
    g_typedb.loaded.setup.channel_gain[0][D] = 13;
    open();
    ASSERT_EQ(choose_input(A, 5), "");
    ASSERT_EQ(choose_input(A, 6), "");
    EXPECT_EQ(work().GAIN[A], 13);
    ASSERT_EQ(choose_input(A, 4), "");
    EXPECT_EQ(work().GAIN[A], 9);
}

TEST_F(ChannelFields, SwitchingOff) {
    set_inputs(1, 1, 3);
    open();
    // B shares A's input: A cannot go off.
    click(kValid[A]);
    EXPECT_TRUE(controls.checked(kValid[A]));
    EXPECT_EQ(work().VALID[A], 1);
    click(kValid[B]);
    EXPECT_EQ(work().VALID[B], 0);
    // Index 0 is channel B's filter: switching the channel off takes its filter box and input list
    // with it.
    EXPECT_FALSE(controls.enabled(kFilterOn[0]));
    EXPECT_FALSE(controls.enabled(kMux[B]));
    click(kValid[C]);
    click(kValid[D]);
    EXPECT_EQ(work().VALID[D], 0);
    // The last channel on stays on.
    click(kValid[A]);
    EXPECT_EQ(work().VALID[A], 1);
    EXPECT_TRUE(controls.checked(kValid[A]));
    // C off disables its filter, whatever its flag.
    EXPECT_FALSE(controls.enabled(kFilterOn[1]));
    EXPECT_FALSE(controls.enabled(kFilterLimit[1]));
}

// A channel switched on again, or channel C's detector back to "Log",
// enables of its filter what can act: with the filter off its box alone;
// with a fixed frequency the frequency edit, not the harmonic and bandwidth
// lists; with a tracking filter those lists, not the edit.
TEST_F(ChannelFields, ASwitchedOnFilterEnablesOnlyWhatCanAct) {
    // ch names the channel and f its filter slot, which is one less. Type 0 is a filter switched
    // off and 3 a fixed frequency; 1 and 2 are the tracking types of these rows.
    const struct {
        const char* what;
        int ch, f;
        std::int16_t type;
        bool by_detector;
    } cases[] = {
        {"B, filter off", B, 0, 0, false},
        {"B, fixed", B, 0, 3, false},
        {"D, high-pass", D, 2, 2, false},
        {"C, filter off", C, 1, 0, false},
        {"C, band-pass", C, 1, 1, false},
        {"C by its detector, filter off", C, 1, 0, true},
        {"C by its detector, high-pass", C, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh type and dialog, so the fixture's set-up is run again inside the
        // loop; otherwise filters seeded by earlier rows would stay in place.
        SetUp();
        g_typedb.loaded.setup.filter_type[0][c.f + 1] = c.type;
        g_typedb.loaded.setup.filter_fbw[0][c.f + 1] = c.type == 3 ? 2000 : 1;
        open();
        if (c.by_detector) {
            // Row 1 of C's detector is "Lin", which switches the filter controls off; row 0 is
            // "Log" and has to bring back only those that can act.
            choose(kDetector[C], 1);
            choose(kDetector[C], 0);
        } else {
            click(kValid[c.ch]);
            ASSERT_EQ(work().VALID[c.ch], 0);
            click(kValid[c.ch]);
        }
        // The three kinds of filter come down to two flags: type, gain and limit follow "on"
        // alone, while the frequency edit and the harmonic and bandwidth lists exclude each other
        // through "fixed".
        const bool on = c.type != 0, fixed = c.type == 3;
        EXPECT_TRUE(controls.enabled(kFilterOn[c.f]));
        for (int id : {kFilterType[c.f], kFilterGain[c.f], kFilterLimit[c.f]})
            EXPECT_EQ(controls.enabled(id), on) << id;
        EXPECT_EQ(controls.enabled(kFilterFreq[c.f]), on && fixed);
        EXPECT_EQ(controls.enabled(kFilterHar[c.f]), on && !fixed);
        EXPECT_EQ(controls.enabled(kFilterBw[c.f]), on && !fixed);
    }
}

TEST_F(ChannelFields, DetectorsAndTheGainNote) {
    // Gives channel B a relative display before opening, which the last part of the test needs to
    // have B's detector choice turned down.
    g_typedb.loaded.setup.F2_DISP[0] = 1;
    open();
    choose(kDetector[A], 2);
    EXPECT_EQ(work().spl[A], 1);
    EXPECT_EQ(work().LIN_LOG[A], 0);
    EXPECT_EQ(controls.text(kGainNote), "Global Gain Adjustment Disabled");
    choose(kDetector[A], 1);
    EXPECT_EQ(work().LIN_LOG[A], 1);
    EXPECT_EQ(controls.text(kGainNote), " ");
    EXPECT_EQ(controls.row_text(kGain[A], 0), " 10 V ");
    // B shows a relative display: only "Log".
    choose(kDetector[B], 2);
    EXPECT_EQ(controls.selection(kDetector[B]), 0);
    EXPECT_EQ(work().spl[B], 0);
    EXPECT_EQ(work().LIN_LOG[B], 0);
}

TEST_F(ChannelFields, SplChannelShowsOnlyAnAbsoluteDisplay) {
    // The reverse of the detector rule: here the SPL scale is already set, so it is the relative
    // display that springs back to row 0.
    g_typedb.loaded.setup.spl_scale[0][B] = 1;
    g_typedb.loaded.setup.filter_type[0][1] = 2;
    set_inputs(1, 1, 3);
    open();
    choose(kFilterDisplay[0], 1);
    EXPECT_EQ(controls.selection(kFilterDisplay[0]), 0);
    EXPECT_EQ(work().F_DISP[0], 0);
}

TEST_F(ChannelFields, FilterSwitchedOnForATypeWithoutOne) {
    // With bandwidth and harmonic stored as 0 there is nothing to go back to, so switching on has
    // to supply usable values: type 2, harmonic 5 and bandwidth 35, which the list shows as " oo".
    g_typedb.loaded.setup.filter_fbw[0][1] = 0;
    g_typedb.loaded.setup.filter_har[0][1] = 0;
    open();
    click(kFilterOn[0]);
    EXPECT_EQ(work().F_TYPE[0], 2);
    EXPECT_EQ(work().F_HAR[0], 5);
    EXPECT_EQ(work().F_FBW[0], 35);
    EXPECT_EQ(controls.selected_text(kFilterType[0]), "TRK-HP  ");
    EXPECT_EQ(controls.selected_text(kFilterHar[0]), "5");
    EXPECT_EQ(controls.selected_text(kFilterBw[0]), " oo");
    EXPECT_FALSE(controls.enabled(kFilterFreq[0]));
    click(kFilterOn[1]);
    // Channel C's filter starts at harmonic 2, not 5, and offers two filter types.
    EXPECT_EQ(work().F_HAR[1], 2);
    EXPECT_EQ(controls.rows(kFilterType[1]).size(), 2u);
    click(kFilterOn[0]);
    EXPECT_EQ(g_setup_editor.check_filter_b, 0);
    EXPECT_EQ(controls.row_count(kFilterType[0]), 0);
    // Switching off leaves one blank row in the bandwidth list, whereas the type list is emptied.
    EXPECT_EQ(controls.rows(kFilterBw[0]), std::vector<std::string>{"   "});
    EXPECT_FALSE(controls.enabled(kFilterLimit[0]));
}

TEST_F(ChannelFields, FixedFilterFrequency) {
    // The starting frequency is 2000 Hz moved into the type's sweep: a sweep of 3000 to 6000 gives
    // 3000, one of 100 to 1000 gives 1000. A typed value outside 20 to 20000 leaves the old
    // frequency, so "3" and "25000" both end at 2000.
    struct Case {
        int start, end;
        std::string typed;
        int freq;
        std::string shown;
    } cases[] = {
        {3000, 6000, "", 3000, " 3000"},      {100, 1000, "", 1000, " 1000"},
        {20, 20000, "3", 2000, "2000"},       {20, 20000, "25000", 2000, "2000"},
        {20, 20000, "19000", 19000, "19000"},
    };
    for (const Case& c : cases) {
        SetUp();
        g_typedb.loaded.setup.START_FREQ[0] = static_cast<std::int16_t>(c.start);
        g_typedb.loaded.setup.END_FREQ[0] = c.end;
        open();
        click(kFilterOn[2]);
        choose(kFilterType[2], 2);
        EXPECT_EQ(work().F_TYPE[2], 3);
        EXPECT_FALSE(controls.enabled(kFilterHar[2]));
        EXPECT_FALSE(controls.enabled(kFilterBw[2]));  // no bandwidth to choose
        // A frequency the filter does not take is refused with its range.
        const bool refused = !c.typed.empty() && c.freq != std::atoi(c.typed.c_str());
        BoxScript boxes;
        // An answer is scripted only when a box is due; the count below then catches a box too
        // many or too few.
        if (refused) boxes.answer(BoxAnswer::Ok);
        if (!c.typed.empty()) enter(kFilterFreq[2], c.typed);
        EXPECT_EQ(work().f_freq[2], c.freq) << c.typed;
        EXPECT_EQ(controls.text(kFilterFreq[2]), c.shown) << c.typed;
        ASSERT_EQ(boxes.shown().size(), refused ? 1u : 0u) << c.typed;
        if (refused) {
            EXPECT_EQ(boxes.shown()[0].text, "Filter D frequency must lie within 20..20000 Hz.");
        }
    }
}

TEST_F(ChannelFields, FilterTypesSetTheirHarmonicAndBandwidth) {
    open();
    click(kFilterOn[0]);
    // List rows are not type numbers: row 3 stands for type 8 and row 0 for type 1.
    choose(kFilterType[0], 3);
    EXPECT_EQ(work().F_TYPE[0], 8);
    choose(kFilterType[0], 0);
    EXPECT_EQ(work().F_TYPE[0], 1);
    EXPECT_EQ(work().F_FBW[0], 1.0);
    EXPECT_EQ(work().F_HAR[0], 1);
    EXPECT_EQ(controls.selected_text(kFilterBw[0]), "1.0 ");
    choose(kFilterBw[0], 0);
    EXPECT_EQ(work().F_FBW[0], 0.25);
    // Row 0 lies below what a type 1 filter takes, so the list springs to row 1, harmonic 1. After
    // the type list moves to row 1 the lowest is harmonic 2, and choosing row 1 ends on row 2.
    choose(kFilterHar[0], 0);
    EXPECT_EQ(controls.selection(kFilterHar[0]), 1);
    EXPECT_EQ(work().F_HAR[0], 1);
    choose(kFilterType[0], 1);
    choose(kFilterHar[0], 1);
    EXPECT_EQ(controls.selection(kFilterHar[0]), 2);
    EXPECT_EQ(work().F_HAR[0], 2);
}

TEST_F(ChannelFields, ChannelCDisplayHoldsTheGain) {
    g_typedb.loaded.setup.filter_type[0][2] = 2;
    g_typedb.loaded.setup.F3_GAIN[0][0] = 1;
    open();
    choose(kFilterDisplay[1], 2);
    // The list shows row 0 while the held gain stays 1. Writing the shown row back would lose the
    // gain that returns with display 0.
    EXPECT_EQ(controls.selection(kFilterGain[1]), 0);
    EXPECT_FALSE(controls.enabled(kFilterGain[1]));
    EXPECT_EQ(work().F_GAIN[1], 1);
    choose(kFilterDisplay[1], 0);
    EXPECT_EQ(controls.selection(kFilterGain[1]), 1);
    // "Lin" for C switches its filter controls off.
    choose(kDetector[C], 1);
    EXPECT_FALSE(controls.enabled(kFilterOn[1]));
    EXPECT_FALSE(controls.enabled(kSmoothingC2));
}

TEST_F(ChannelFields, ReferenceChannelSpringsBack) {
    g_typedb.loaded.has_out_comp_curve[0][0] = 1;
    // 1024 counts have to read as 20.0, which fits 80 dB spread over 4096 counts: 80 * 1024 / 4096
    // = 20.
    g_typedb.loaded.out_comp_max[0] = 1024;
    set_inputs(1, 1, 3);
    open();
    EXPECT_EQ(controls.text(kCompressRange), "20.0 ");
    click(kValid[D]);
    choose(kRefCh, 2);
    // With D switched off, row 2 is not taken and both the value and the list stay at 0; row 1 is
    // accepted with B still on.
    EXPECT_EQ(work().C_REF_CH, 0);
    EXPECT_EQ(controls.selection(kRefCh), 0);
    choose(kRefCh, 1);
    EXPECT_EQ(work().C_REF_CH, 1);
}

}  // namespace
