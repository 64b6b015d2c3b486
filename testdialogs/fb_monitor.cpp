/*
 * Sets the echo's switch, channel and gain in the engine's atomics from two dialogs. Both share
 * the gain list: open_gain picks the entry for the current gain, selected keeps the index, and ok
 * turns it into a factor. The Reference dialog holds its choices until OK, while the Edit dialog
 * switches the echo at the click and leaves only gain and channel to OK.
 */
#include "testdialogs/fb_monitor.h"

#include "engine/engine_state.h"
#include "engine/generators.h"
#include "graph/graph_state.h"
#include "settings/settings_state.h"

namespace {

// Linear factors for the decibel entries of gain_texts, index for index: entry 2 is 20 dB, a
// factor of 10. Both lists must keep the same order.
constexpr double kGains[6] = {1, 3.16, 10, 31.6, 100, 316};
// Engine channel of each box, in box order; the third box means channel 3, not 2.
constexpr int kChannelCodes[3] = {0, 1, 3};

const std::vector<std::string>& gain_texts() {
    static const std::vector<std::string> texts = {"0", "10", "20", "30", "40", "50"};
    return texts;
}

}  // namespace

double fb_monitor_gain_of(int index) {
    return kGains[index < 0 ? 0 : index > 5 ? 5 : index];
}

// Only 1, 10 and 100 are compared exactly; the rounded factors are found by range, so 3.16 gives 1
// and 316 gives 5. A gain below 1 gives 0.
int fb_monitor_index_of(double gain) {
    if (gain == 1) return 0;
    if (gain > 1 && gain < 10) return 1;
    if (gain == 10) return 2;
    if (gain > 10 && gain < 100) return 3;
    if (gain == 100) return 4;
    return gain > 100 ? 5 : 0;
}

void reset_fb_monitor() {
    engine_state.fb_monitor_on.store(0, std::memory_order_release);
    engine_state.fb_monitor_channel.store(0, std::memory_order_release);
    engine_state.fb_monitor_gain.store(1.0, std::memory_order_release);
}

void FbGainRules::selected(RuleControls& c, int id) {
    const int index = c.selection(id);
    // An index outside the list, such as -1 for no selection, leaves the last valid one in place.
    if (index >= 0 && index <= 5) gain_index_ = index;
}

void FbGainRules::open_gain(RuleControls& c, int gain, bool on) {
    gain_index_ =
        on ? fb_monitor_index_of(engine_state.fb_monitor_gain.load(std::memory_order_acquire)) : 0;
    // The list is never enabled here, so one that open has already disabled for ext_amplifier
    // stays disabled even while the echo is on.
    if (!on) c.enable(gain, false);
    c.fill_list(gain, gain_texts());
    c.set_selection(gain, gain_index_);
}

// --- the Reference mode's dialog --------------------------------------------

DialogBindings FbMonitorRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::fb_monitor::kChannels[0], ids::fb_monitor::kChannels[1],
                ids::fb_monitor::kChannels[2]};
    b.lists = {ids::fb_monitor::kGain};
    return b;
}

void FbMonitorRules::open(RuleControls& c) {
    if (g_settings.ext_amplifier == 1) {
        for (int id : ids::fb_monitor::kChannels) c.enable(id, false);
        c.enable(ids::fb_monitor::kGain, false);
    }
    const bool on = engine_state.fb_monitor_on.load(std::memory_order_acquire) == 1;
    if (on) {
        const int ch = engine_state.fb_monitor_channel.load(std::memory_order_acquire);
        for (int i = 0; i < 3; ++i)
            if (kChannelCodes[i] == ch) {
                chosen_[i] = 1;
                c.set_check(ids::fb_monitor::kChannels[i], true);
            }
    }
    open_gain(c, ids::fb_monitor::kGain, on);
}

void FbMonitorRules::clicked(RuleControls& c, int id) {
    for (int i = 0; i < 3; ++i) {
        if (id != ids::fb_monitor::kChannels[i]) continue;
        if (c.checked(id)) {
            // The boxes exclude each other: ticking one clears the other two, in chosen_ as well
            // as on screen, so at most one entry is 1.
            for (int o = 0; o < 3; ++o) {
                chosen_[o] = o == i ? 1 : -1;
                if (o != i) c.set_check(ids::fb_monitor::kChannels[o], false);
            }
            c.enable(ids::fb_monitor::kGain, true);
        } else {
            chosen_[i] = -1;
        }
    }
    if (chosen_[0] != 1 && chosen_[1] != 1 && chosen_[2] != 1)
        c.enable(ids::fb_monitor::kGain, false);
}

bool FbMonitorRules::ok(RuleControls&) {
    int channel = -1;
    for (int i = 0; i < 3; ++i)
        if (chosen_[i] == 1) channel = kChannelCodes[i];
    // The switch is stored last with release, so a reader that acquires this 1 also sees the
    // channel and gain stored before it. With no box chosen, those two keep their values and only
    // the switch goes to 0.
    if (channel >= 0) {
        engine_state.fb_monitor_channel.store(channel, std::memory_order_release);
        engine_state.fb_monitor_gain.store(fb_monitor_gain_of(gain_index_),
                                           std::memory_order_release);
    }
    engine_state.fb_monitor_on.store(channel >= 0 ? 1 : 0, std::memory_order_release);
    return true;
}

// --- the Edit mode's dialog ----------------------------------------------------

DialogBindings FbMonitor2Rules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::fb_monitor2::kOn};
    b.lists = {ids::fb_monitor2::kGain};
    return b;
}

void FbMonitor2Rules::open(RuleControls& c) {
    if (g_settings.ext_amplifier == 1) {
        c.enable(ids::fb_monitor2::kOn, false);
        c.enable(ids::fb_monitor2::kGain, false);
    }
    const bool on = engine_state.fb_monitor_on.load(std::memory_order_acquire) == 1;
    if (on) c.set_check(ids::fb_monitor2::kOn, true);
    open_gain(c, ids::fb_monitor2::kGain, on);
    if (g_graph.view.tone_on == 1) c.enable(ids::fb_monitor2::kOn, false);
}

// Takes effect at once, so cancelling the dialog does not take the switch back. The recording is
// rearmed before the flag is raised.
void FbMonitor2Rules::clicked(RuleControls& c, int id) {
    const bool on = c.checked(id);
    if (on) {
        // The live echo starts again from an empty recording.
        rearm_feedback_monitor(false);
    }
    engine_state.fb_monitor_on.store(on ? 1 : 0, std::memory_order_release);
    c.enable(ids::fb_monitor2::kGain, on);
}

bool FbMonitor2Rules::ok(RuleControls&) {
    if (engine_state.fb_monitor_on.load(std::memory_order_acquire) != 1) return true;
    engine_state.fb_monitor_gain.store(fb_monitor_gain_of(gain_index_), std::memory_order_release);
    // Only a group from 0 to 3 is taken as the channel; otherwise the old channel stays, though
    // the gain is still written.
    const int group = g_graph.view.selected_group;
    if (group >= 0 && group <= 3)
        engine_state.fb_monitor_channel.store(group, std::memory_order_release);
    return true;
}
