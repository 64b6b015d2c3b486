/*
 * Runs the noise check window and rebuilds the smoothed noise curve. Clicks and selections are
 * written to the setup, after which the helpers derive ticks and enabled states from it again. An
 * input can be picked if its measuring channel uses neither input of the pair, and most other
 * controls wait for such a choice. The display channel moves off A while the extra limits are on.
 */
#include "testdialogs/noise_check.h"

#include <algorithm>

#include "curves/smoothing.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// N_GAIN indexes this table directly. The window's list leaves out the first four entries, so list
// row and stored code differ by 4.
constexpr const char* kGainTexts[18] = {"-40 dB", "-34 dB", "-30 dB", "-26 dB", "-20 dB", "-14 dB",
                                        "-10 dB", " -6 dB", "  0 dB", " +6 dB", "+10 dB", "+14 dB",
                                        "+20 dB", "+26 dB", "+30 dB", "+34 dB", "+40 dB", "+50 dB"};

// The measuring channel of an input's pair: inputs 1 and 4 channel A, 2 and 5
// B, 3 and 6 D.
int pair_channel(int input) {
    const int c = input % 3;
    return c == 2 ? 3 : c;
}

int channel_mux(const LoadedType& loaded, int input) {
    return loaded.setup.channel_options.MUX[0][pair_channel(input)];
}

void fill_gain_list(const LoadedType& loaded, RuleControls& c) {
    std::vector<std::string> texts(kGainTexts + 4, kGainTexts + 18);
    c.fill_list(ids::noise_check::kGain, texts);
    // Code 8 ("  0 dB") selects row 4.
    c.set_selection(ids::noise_check::kGain, loaded.setup.N_GAIN[0][0] - 4);
}

void tick_display(const LoadedType& loaded, RuleControls& c) {
    const int ch = loaded.setup.N_CH[0][0];
    c.set_check(ids::noise_check::kChA, ch == 0);
    c.set_check(ids::noise_check::kChB, ch == 1);
    c.set_check(ids::noise_check::kChD, ch == 3);
}

// True when a switched-on P or T test is displayed on the channel; the noise curve uses this to
// find a free panel.
bool shows_on(const LoadedType& loaded, int ch) {
    const auto& t = loaded.setup;
    return (t.P_ON[0][0] == 1 && t.P_CH[0][0] == ch) || (t.T_ON[0][0] == 1 && t.T_CH[0][0] == ch);
}

void move_display_channel(LoadedType& loaded, RuleControls& c) {
    auto& t = loaded.setup;
    // Acts when the check is on, its curve is on A and the extra limits are on; otherwise the
    // stored channel stays.
    if (t.N_ON[0][0] != 1 || t.N_CH[0][0] != 0 || loaded.extra_limits_on[0][0] != 1) return;
    // Goes to B unless B is occupied and D is free. With both occupied it still goes to B.
    t.N_CH[0][0] = shows_on(loaded, 1) && !shows_on(loaded, 3) ? 3 : 1;
    tick_display(loaded, c);
}

void update_controls(const LoadedType& loaded, RuleControls& c) {
    const auto& t = loaded.setup;
    bool valid = false;
    for (int i = 0; i < 6; ++i) {
        const int code = kNoiseInputCodes[i];
        const bool amp_input = i == 5 && g_settings.ext_amplifier == 1;
        // The stored input is ticked if its channel does not measure through that same input. The
        // sixth input is also ruled out while the external amplifier setting is 1.
        const bool mark = t.N_IN[0][0] == code && channel_mux(loaded, i) != code && !amp_input;
        c.set_check(ids::noise_check::kInputs[i], mark);
        valid = valid || mark;
    }
    const bool on = t.N_ON[0][0] == 1;
    for (int i = 0; i < 6; ++i) {
        const int mux = channel_mux(loaded, i), own = 11 + i % 3;
        // Either input of the pair blocks both: for i = 4 own is 12, so a channel on 12 or 22
        // disables inputs 12 and 22.
        const bool used = mux == own || mux == own + 10;
        c.enable(ids::noise_check::kInputs[i],
                 on && !used && !(i == 5 && g_settings.ext_amplifier == 1));
    }
    const bool open = on && valid;
    c.enable(ids::noise_check::kSmoothing, open);
    c.enable(ids::noise_check::kChB, open);
    c.enable(ids::noise_check::kChD, open);
    c.enable(ids::noise_check::kChA, open && loaded.extra_limits_on[0][0] != 1);
    // Once enabled, the gain list stays enabled while the check is on, even if the input stops
    // being valid. The result therefore depends on the control's previous state.
    c.enable(ids::noise_check::kGain, on && (valid || c.enabled(ids::noise_check::kGain)));
    fill_gain_list(loaded, c);
}

}  // namespace

void resmooth_noise_curve(LoadedType& loaded) {
    if (!loaded.curves.input_data || !loaded.curves.demo_data) return;
    // Starts again from the unsmoothed copy; smoothing the displayed curve once more would add to
    // the smoothing it already has.
    std::copy(loaded.curves.demo_data + DEMO_NOISE, loaded.curves.demo_data + DEMO_NOISE + 500,
              loaded.curves.input_data + GROUP_NOISE * INPUT_BLOCK);
    smooth_curve_octave(loaded, std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS), 0,
                        GROUP_NOISE, 0);
}

DialogBindings NoiseCheckRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::noise_check::kOn, ids::noise_check::kChA, ids::noise_check::kChB,
                ids::noise_check::kChD, ids::noise_check::kClose};
    b.clicks.insert(b.clicks.end(), std::begin(ids::noise_check::kInputs),
                    std::end(ids::noise_check::kInputs));
    b.lists = {ids::noise_check::kGain, ids::noise_check::kSmoothing};
    return b;
}

void NoiseCheckRules::open(RuleControls& c) {
    c.set_check(ids::noise_check::kOn, loaded_.setup.N_ON[0][0] == 1);
    tick_display(loaded_, c);
    // May change the stored channel just on opening the window; it redraws the ticks itself when
    // it does.
    move_display_channel(loaded_, c);
    fill_gain_list(loaded_, c);
    c.fill_list(ids::noise_check::kSmoothing, smoothing_texts());
    c.set_selection(ids::noise_check::kSmoothing, loaded_.setup.smooth_d[0][0][GROUP_NOISE]);
    update_controls(loaded_, c);
}

void NoiseCheckRules::clicked(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    switch (id) {
        case ids::noise_check::kOn:
            t.N_ON[0][0] = c.checked(id) ? 1 : 0;
            // The channel is moved before the controls are updated and the owner repainted, so
            // both work with the final setup.
            move_display_channel(loaded_, c);
            update_controls(loaded_, c);
            repaint();
            return;
        case ids::noise_check::kChA:
            if (loaded_.extra_limits_on[0][0] == 1) {
                // Channel A is refused while the extra limits are on: the tick is taken back and
                // the setup stays as it was.
                c.set_check(id, false);
                return;
            }
            [[fallthrough]];
        case ids::noise_check::kChB:
        case ids::noise_check::kChD:
            // The three boxes store 0, 1 or 3; tick_display then clears the two not chosen.
            t.N_CH[0][0] = id == ids::noise_check::kChA ? 0 : id == ids::noise_check::kChB ? 1 : 3;
            tick_display(loaded_, c);
            repaint();
            return;
    }
    // Ids not handled above are looked up among the inputs. Choosing one changes which controls
    // are open but not the drawn curve, so there is no repaint.
    for (int i = 0; i < 6; ++i)
        if (id == ids::noise_check::kInputs[i]) {
            t.N_IN[0][0] = kNoiseInputCodes[i];
            update_controls(loaded_, c);
        }
}

void NoiseCheckRules::selected(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    const int index = c.selection(id);
    if (id == ids::noise_check::kSmoothing) {
        // An invalid row leaves the setting alone, and the list is put back to the stored value.
        if (index >= 0 && index <= 7)
            t.smooth_d[0][0][GROUP_NOISE] = static_cast<std::int16_t>(index);
        c.set_selection(id, t.smooth_d[0][0][GROUP_NOISE]);
        resmooth_noise_curve(loaded_);
        repaint();
    } else if (id == ids::noise_check::kGain) {
        // Row 13 gives code 17, the last gain; a higher row would run past the table.
        if (index >= 0 && index + 4 < 18) t.N_GAIN[0][0] = index + 4;
        c.set_selection(id, t.N_GAIN[0][0] - 4);
    }
}
