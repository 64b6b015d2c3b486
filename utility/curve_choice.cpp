/*
 * Turns the state of the choice boxes into display flags and keeps the selected curve number on
 * something still displayed. apply_curve_choice changes the flags in the shared g_graph, then
 * calls hide_rule or show_rule for each flag that changed, and these move the selection between
 * blocks of curve numbers. choice_box_may_clear answers from the boxes rather than the flags, so
 * it can be asked before anything is applied; apply_curve_choice does not call it.
 * set_c_mode_from_choice derives its mode from the flags, so it gives the new mode only after they
 * have been applied.
 */
#include "utility/curve_choice.h"

#include "graph/graph_state.h"
#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

namespace {

// First curve number of each block the rules can jump to. Their order matters, because raise keeps
// the larger number and so a higher block wins over a lower one.
constexpr int kChannelCurves = 1, kC2Curves = 35, kPhaseCurves = 43, kThdCurves = 51,
              kNoiseCurves = 59, kBlCurves = 61, kR23Curves = 73;

// Lies outside the group numbers, so it must never index an array of boxes. flag_of catches it
// first, since choice_display_flag would answer with its default, the r23 flag.
constexpr int kNoise = -1;  // the noise check, which has no box of its own

// Only 1 means hidden. A flag of 2, the restricted state, therefore counts as shown in every rule
// below.
bool flag_hidden(int flag) {
    return flag == 1;
}

int& flag_of(int group) {
    if (group == kNoise) return g_graph.display_select.noise;
    return choice_display_flag(group);
}

bool shown(int group) {
    return !flag_hidden(flag_of(group));
}
bool hidden(int group) {
    return flag_hidden(flag_of(group));
}

// Noise has no row in kChoiceTests, so choice_test_on would always report it off; its switch is
// read straight from the set-up.
bool test_on(const LoadedType& loaded, int group) {
    if (group == kNoise) return loaded.setup.N_ON[0][0] == 1;
    return choice_test_on(loaded, group);
}
int test_channel(const LoadedType& loaded, int group) {
    if (group == kNoise) return loaded.setup.N_CH[0][0];
    return choice_test_channel(loaded, group);
}

// The test is on and measured on channel `ch`.
bool on_channel(const LoadedType& loaded, int group, int ch) {
    return test_on(loaded, group) && test_channel(loaded, group) == ch;
}
bool shown_on(const LoadedType& loaded, int group, int ch) {
    return shown(group) && on_channel(loaded, group, ch);
}
bool hidden_on(const LoadedType& loaded, int group, int ch) {
    return hidden(group) && on_channel(loaded, group, ch);
}

// The range check keeps a number that is no channel away from choice_display_flag. Without it,
// such a number could read the flag of a test instead. Both this and channel_hidden are false for
// it.
bool channel_shown(int ch) {
    return ch >= CHOICE_A && ch <= CHOICE_D && shown(ch);
}
bool channel_hidden(int ch) {
    return ch >= CHOICE_A && ch <= CHOICE_D && hidden(ch);
}
bool side_channel(int ch) {
    return ch == CHOICE_B || ch == CHOICE_D;
}

void raise(int& c, int k) {
    if (c < k) c = k;
}

// Moves curve c after a group was hidden; g is the selected channel. The group's flag must already
// be 1, so that the group no longer counts as shown here. An early return leaves c as it was.
void hide_rule(const LoadedType& loaded, int group, int& c, int g) {
    switch (group) {
        case CHOICE_A:
            if (g != CHOICE_A) return;
            if (shown_on(loaded, CHOICE_PHASE, CHOICE_A)) raise(c, kPhaseCurves);
            if (shown_on(loaded, CHOICE_BL, CHOICE_A)) raise(c, kBlCurves);
            return;
        case CHOICE_B:
        case CHOICE_D: {
            if (g != group) return;
            const int tests[] = {CHOICE_PHASE, CHOICE_THD, kNoise, CHOICE_BL, CHOICE_R23};
            const int firsts[] = {kPhaseCurves, kThdCurves, kNoiseCurves, kBlCurves, kR23Curves};
            // The highest test shown on the channel wins. With phase and BL shown, curve 2 goes to
            // 43 and then to 61; a curve already at 62 stays.
            for (int i = 0; i < 5; ++i)
                if (shown_on(loaded, tests[i], g)) raise(c, firsts[i]);
            return;
        }
        case CHOICE_C:
            if (g != CHOICE_C) return;
            if (shown(CHOICE_CURRENT)) raise(c, kC2Curves);
            if (shown_on(loaded, CHOICE_BL, CHOICE_C)) raise(c, kBlCurves);
            return;
        case CHOICE_CURRENT:
            c = kChannelCurves;
            if (shown_on(loaded, CHOICE_BL, CHOICE_C)) c = kBlCurves;
            if (channel_shown(CHOICE_C) && c > 3) c = kChannelCurves;
            return;
        case CHOICE_PHASE:
            c = kChannelCurves;
            if (g == test_channel(loaded, CHOICE_PHASE)) {
                if (shown_on(loaded, CHOICE_BL, g)) c = kBlCurves;
                // Because raise never lowers c, a 61 set by BL survives the noise and THD steps.
                // The order of preference is thus BL, noise, THD.
                if (shown_on(loaded, kNoise, g)) raise(c, kNoiseCurves);
                if (shown_on(loaded, CHOICE_THD, g)) raise(c, kThdCurves);
            }
            // Here c is either 1 or the start of a test block, so c > 3 means a test was picked.
            // The channel's own curves take precedence while they are shown.
            if (c > 3 && g != CHOICE_C && channel_shown(g)) c = kChannelCurves;
            return;
        case CHOICE_THD:
            if (g != test_channel(loaded, CHOICE_THD)) return;
            c = kChannelCurves;
            if (shown_on(loaded, CHOICE_BL, g)) c = kBlCurves;
            if (shown_on(loaded, kNoise, g)) raise(c, kNoiseCurves);
            if (c > 3 && side_channel(g) && channel_shown(g)) c = kChannelCurves;
            return;
        case CHOICE_BL:
            if (g != test_channel(loaded, CHOICE_BL)) return;
            c = kChannelCurves;
            if (shown_on(loaded, kNoise, g)) c = kNoiseCurves;
            // The upper limits keep an earlier pick: noise at 59 is not below 53, and THD at 51 is
            // not below 45. Phase is reached only if neither of them is shown.
            if (shown_on(loaded, CHOICE_THD, g) && c < 53) c = kThdCurves;
            if (shown_on(loaded, CHOICE_PHASE, g) && c < 45) c = kPhaseCurves;
            if (c > 3 && channel_shown(g)) c = kChannelCurves;
            return;
        case CHOICE_R23:
            if (g != test_channel(loaded, CHOICE_R23)) return;
            // The first test still shown on the R-23 channel, else the
            // channel's own curves.
            c = kChannelCurves;
            if (shown_on(loaded, CHOICE_BL, g))
                c = kBlCurves;
            else if (shown_on(loaded, kNoise, g))
                c = kNoiseCurves;
            else if (shown_on(loaded, CHOICE_THD, g))
                c = kThdCurves;
            else if (shown_on(loaded, CHOICE_PHASE, g))
                c = kPhaseCurves;
            if (c > 3 && side_channel(g) && channel_shown(g)) c = kChannelCurves;
            return;
        default:
            return;
    }
}

// Counterpart of hide_rule, called once the group's flag is back to 0. It mostly pulls c down out
// of blocks that are still hidden, or lifts it to the newly shown test when the channel's own
// curves are hidden.
void show_rule(const LoadedType& loaded, int group, int& c, int g) {
    switch (group) {
        case CHOICE_A:
            if (hidden(CHOICE_BL) && c > 45) c = kPhaseCurves;
            if (hidden(CHOICE_PHASE) && c > 42) c = kChannelCurves;
            return;
        case CHOICE_B:
        case CHOICE_D:
            // A ladder that must run from the top down, as each step can feed the next. With all
            // five tests hidden, curve 76 goes to 73, 59, 51, 43 and finally 1; with only BL
            // hidden, curve 61 stops at 59.
            if (hidden(CHOICE_R23) && c > 75) c = kR23Curves;
            if (hidden(CHOICE_BL) && c > 60) c = kNoiseCurves;
            if (hidden(kNoise) && c > 53) c = kThdCurves;
            if (hidden(CHOICE_THD) && c > 45) c = kPhaseCurves;
            if (hidden(CHOICE_PHASE) && c > 42) c = kChannelCurves;
            return;
        case CHOICE_C:
            // The same ladder for channel C: with BL and the current both hidden, curve 61 falls
            // to 35 and then to 1.
            if (hidden(CHOICE_BL) && c > 60) c = kC2Curves;
            if (hidden(CHOICE_CURRENT) && c > 34) c = kChannelCurves;
            return;
        case CHOICE_CURRENT:
            if (channel_hidden(CHOICE_C)) raise(c, kC2Curves);
            if (hidden(CHOICE_BL) && c > 37) c = kC2Curves;
            return;
        case CHOICE_PHASE:
            if (g != CHOICE_C && channel_hidden(g)) raise(c, kPhaseCurves);
            return;
        case CHOICE_THD:
            if (side_channel(g) && channel_hidden(g)) raise(c, kThdCurves);
            return;
        case CHOICE_BL: {
            const int ch = test_channel(loaded, CHOICE_BL);
            if ((c > 53 && hidden_on(loaded, kNoise, ch)) ||
                (c > 45 && hidden_on(loaded, CHOICE_THD, ch)) ||
                (c > 42 && hidden_on(loaded, CHOICE_PHASE, ch)) ||
                (c > 3 && hidden(CHOICE_CURRENT) && on_channel(loaded, CHOICE_BL, CHOICE_C)))
                c = kBlCurves;
            if (channel_hidden(g)) raise(c, kBlCurves);
            return;
        }
        case CHOICE_R23:
            if (c > 3 && hidden(CHOICE_CURRENT) && on_channel(loaded, CHOICE_R23, CHOICE_C))
                c = kR23Curves;
            if (c < 61 && channel_hidden(g)) c = kR23Curves;
            return;
        default:
            return;
    }
}

}  // namespace

// Returns a reference into g_graph, so assigning to the result changes the display state. Any
// number not listed gets the r23 flag, so callers must pass a valid group.
int& choice_display_flag(int group) {
    DisplaySelect& ds = g_graph.display_select;
    switch (group) {
        case CHOICE_A:
            return ds.ch_a;
        case CHOICE_B:
            return ds.ch_b;
        case CHOICE_C:
            return ds.ch_c;
        case CHOICE_D:
            return ds.ch_d;
        case CHOICE_CURRENT:
            return ds.c2;
        case CHOICE_PHASE:
            return ds.phase;
        case CHOICE_THD:
            return ds.thd;
        case CHOICE_BL:
            return ds.bl;
        default:
            return ds.r23;
    }
}

namespace {

// The tests with a box of their own.
struct ChoiceTest {
    // Member pointers let one lookup serve all four tests, so a further test needs a row here
    // rather than another switch in the three functions that use the table.
    int group;
    int GraphState::*own_panel;
    StepInt TypeSetup::*on;
    StepInt TypeSetup::*channel;
};
constexpr ChoiceTest kChoiceTests[] = {
    {CHOICE_PHASE, &GraphState::phase_own_panel, &TypeSetup::P_ON, &TypeSetup::P_CH},
    {CHOICE_THD, &GraphState::thd_own_panel, &TypeSetup::T_ON, &TypeSetup::T_CH},
    {CHOICE_BL, &GraphState::bl_own_panel, &TypeSetup::B_ON, &TypeSetup::B_CH},
    {CHOICE_R23, &GraphState::r23_own_panel, &TypeSetup::R23_ON, &TypeSetup::R23_CH},
};

// Null for the channels, the current and noise; callers must check before using the row.
const ChoiceTest* choice_test(int group) {
    for (const ChoiceTest& t : kChoiceTests)
        if (t.group == group) return &t;
    return nullptr;
}

}  // namespace

bool choice_restricted(int group) {
    // Tests keep their restriction in an own-panel field, the other groups in the display flag
    // itself.
    if (const ChoiceTest* t = choice_test(group)) return g_graph.*t->own_panel == 2;
    return choice_display_flag(group) == 2;
}

bool choice_test_on(const LoadedType& loaded, int group) {
    const ChoiceTest* t = choice_test(group);
    return t && (loaded.setup.*t->on)[0][0] == 1;
}

// Gives -1 for a group without a test, which must not be used as an index.
int choice_test_channel(const LoadedType& loaded, int group) {
    const ChoiceTest* t = choice_test(group);
    return t ? (loaded.setup.*t->channel)[0][0] : -1;
}

// True when another checked box still covers the channel that this box belongs to, so that
// clearing it does not leave the channel with nothing chosen. The caller's array is only read.
bool choice_box_may_clear(const LoadedType& loaded, int group, const bool checked[CHOICE_GROUPS]) {
    // A test's box counts while it is set and the test is on the channel.
    auto set_on = [&](int test, int ch) { return checked[test] && on_channel(loaded, test, ch); };
    auto any_test_on = [&](std::initializer_list<int> tests, int ch) {
        for (int t : tests)
            if (set_on(t, ch)) return true;
        return false;
    };
    switch (group) {
        case CHOICE_A:
            return any_test_on({CHOICE_PHASE, CHOICE_BL}, CHOICE_A);
        case CHOICE_B:
        case CHOICE_D:
            return any_test_on({CHOICE_PHASE, CHOICE_THD, CHOICE_BL, CHOICE_R23}, group);
        case CHOICE_C:
            return checked[CHOICE_CURRENT] || set_on(CHOICE_BL, CHOICE_C);
        case CHOICE_CURRENT:
            return checked[CHOICE_C] || set_on(CHOICE_BL, CHOICE_C);
        case CHOICE_PHASE: {
            const int ch = test_channel(loaded, CHOICE_PHASE);
            if (ch == CHOICE_A) return checked[CHOICE_A] || set_on(CHOICE_BL, ch);
            if (side_channel(ch))
                return checked[ch] || set_on(CHOICE_THD, ch) || set_on(CHOICE_BL, ch);
            // Phase measured on any other channel, C included, has no box that could stand in for
            // it.
            return false;
        }
        case CHOICE_THD: {
            const int ch = test_channel(loaded, CHOICE_THD);
            if (!side_channel(ch)) return false;
            return checked[ch] || set_on(CHOICE_PHASE, ch) || set_on(CHOICE_BL, ch);
        }
        case CHOICE_BL: {
            const int ch = test_channel(loaded, CHOICE_BL);
            switch (ch) {
                case CHOICE_A:
                    return checked[CHOICE_A] || set_on(CHOICE_PHASE, ch);
                case CHOICE_B:
                case CHOICE_D:
                    return checked[ch] || any_test_on({CHOICE_PHASE, CHOICE_THD, CHOICE_R23}, ch);
                case CHOICE_C:
                    // The current's box counts as a substitute only in C modes 0 and 1, so the
                    // answer depends on the last mode stored by set_c_mode_from_choice.
                    return checked[CHOICE_C] ||
                           (checked[CHOICE_CURRENT] && g_utility.util_c_mode <= 1);
                default:
                    return false;
            }
        }
        case CHOICE_R23: {
            const int ch = test_channel(loaded, CHOICE_R23);
            if (!side_channel(ch)) return false;
            return checked[ch] || any_test_on({CHOICE_PHASE, CHOICE_THD, CHOICE_BL}, ch);
        }
        default:
            return false;
    }
}

// Groups are handled in ascending order, and each rule sees new flags for the groups already done
// and old ones for those still to come. Changing the order can change which curve ends up
// selected.
void apply_curve_choice(const LoadedType& loaded, const int states[CHOICE_GROUPS]) {
    GraphViewState& gv = g_graph.view;
    for (int group = 0; group < CHOICE_GROUPS; ++group) {
        int& flag = choice_display_flag(group);
        // Read again on every pass, since the rule for an earlier group may have moved the
        // selection.
        int c = gv.selected_curve;
        const int g = gv.selected_group;
        if (flag == 0 && states[group] == 0) {
            flag = 1;
            hide_rule(loaded, group, c, g);
        } else if (flag == 1 && states[group] == 1) {
            flag = 0;
            show_rule(loaded, group, c, g);
        } else {
            // Reached when box and flag already agree, and also for a flag of 2, which is never
            // overwritten here.
            continue;
        }
        gv.selected_curve = static_cast<std::int16_t>(c);
    }
}

// Gives 0 when both C flags are 0, and 1 when c2 is hidden, whether ch_c is 0 or 1. Mode 2 needs
// c2 as the only one displayed among the channels, c2 and BL; if channel A is shown as well, the
// mode stays 0.
void set_c_mode_from_choice() {
    const DisplaySelect& ds = g_graph.display_select;
    std::int16_t mode = 0;
    if (ds.ch_c == 0 && ds.c2 == 1) mode = 1;
    if (ds.ch_c == 1 && ds.c2 == 0 && ds.ch_a == 1 && ds.ch_b == 1 && ds.ch_d == 1 && ds.bl == 1)
        mode = 2;
    if (ds.ch_c == 1 && ds.c2 == 1) mode = 1;
    g_utility.util_c_mode = mode;
}
