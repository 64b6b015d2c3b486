/*
 * Runs the modal dialog in which the calibration factors are stepped against live readings. One
 * mode at a time uses the instrument (level tone, impedance readout, Re readout or input poll),
 * and each mode's handler ends the others before it starts its own. A spin step goes to the global
 * settings at once, so a running readout computes its next value with it; Ok then writes the file,
 * while Cancel puts back the values on_init took. Workers reach the window only through callbacks
 * that on_init installs and the destructor removes, after both workers have been stopped.
 */
#include "hwcal/gui/hw_soft_cal_dialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "engine/audio_engine.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "hwcal/calibration_steps.h"
#include "hwcal/hwcal_state.h"
#include "platform/ui/worker.h"
#include "settings/calibration.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kProgramIcon = 128;
// These boxes act as one exclusive group: the constructor wires the whole list and only_mode
// clears it before checking one. A new mode box has to be listed here to take part.
constexpr int kModeBoxes[6] = {ids::hw_calibration::kRatio,    ids::hw_calibration::kMinus20A,
                               ids::hw_calibration::kMinus20B, ids::hw_calibration::kLoad20,
                               ids::hw_calibration::kLoad2,    ids::hw_calibration::kReadInput};
constexpr int kSpins[5] = {ids::hw_calibration::kGainSpin, ids::hw_calibration::kOutputASpin,
                           ids::hw_calibration::kOutputBSpin, ids::hw_calibration::kImpedanceSpin,
                           ids::hw_calibration::kLoadSpin};
// Factor keys of the calibration file.
enum { kGain = 0, kOutputA = 1, kOutputB = 2, kImpedanceA = 3, kLoadA = 5 };

void pause_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The buffer holds a factor in "%1.3f" with room to spare; snprintf would cut a longer text, not
// overrun it.
std::string formatted(const char* format, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Rounds because the product can fall just short of the whole position: 1004.9999999 becomes 1005,
// where a plain cast would give 1004 and lose a step.
int position_of(double factor, int scale) {
    return static_cast<int>(std::lround(factor * scale));
}

// A stop waits for its worker on this thread; the worker's texts and boxes
// come here as queued calls, so they are served meanwhile (but no input).
void wait_serving_queued_calls(const std::function<bool()>& ended) {
    // With user input left out, no click can enter another mode handler while a stop is half done.
    // The 5 limits one round of events to 5 ms, and the pause keeps the loop from spinning when
    // nothing is queued.
    while (!ended()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        pause_ms(2);
    }
}

}  // namespace

// The two readout objects only bind to their stop events and run flags in g_hwcal here; a thread
// starts when a mode box is checked. Channel C is forced on because both readouts evaluate its
// capture, and its former flag is kept for the destructor.
HwSoftCalZ950::HwSoftCalZ950(std::string home, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::hw_calibration::kDialog), owner),
      home_(std::move(home)),
      impedance_(g_hwcal.impedance_readout_stop, g_hwcal.impedance_readout_run),
      re_(g_hwcal.re_readout_stop, g_hwcal.re_readout_run) {
    channel_c_enabled_ = g_typedb.loaded.setup.group_enabled[0][2];
    g_typedb.loaded.setup.group_enabled[0][2] = 1;
    alloc_curve_buffers();
    // `box` is captured by value, since the handler runs long after this loop has ended.
    for (int box : kModeBoxes) on(box, ui::Notify::Clicked, [this, box] { mode_clicked(box); });
    on(ids::hw_calibration::kOutputA, ui::Notify::Clicked, [this] { output_clicked(0); });
    on(ids::hw_calibration::kOutputB, ui::Notify::Clicked, [this] { output_clicked(1); });
    for (int bit = 0; bit < 8; ++bit)
        on(ids::hw_calibration::kOutBits[bit], ui::Notify::Clicked,
           [this, bit] { output_line_clicked(bit); });
    for (int spin : kSpins)
        on_spin(spin, [this, spin](int pos, int delta) { spin_stepped(spin, pos, delta); });
    on(ids::hw_calibration::kOk, ui::Notify::Clicked, [this] { on_ok(); });
    on(ids::hw_calibration::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
    on(ids::hw_calibration::kDefault, ui::Notify::Clicked, [] {});
}

// The order matters: both workers are joined first, while the wait callback can still serve the
// calls they have posted. The callbacks are plain globals that a worker reads without a lock, so
// they may be emptied only after that. The setup flag and the curve buffers follow, when no
// readout can use them any more.
HwSoftCalZ950::~HwSoftCalZ950() {
    impedance_.stop();
    re_.stop();
    set_readout_display({});
    set_readout_wait({});
    set_readout_broken_link({});
    g_typedb.loaded.setup.group_enabled[0][2] = channel_c_enabled_;
    send_i2c_enable_end();
    free_curve_buffers();
}

// Maps a factor key to its place in the global settings: key 4, for example, is impedance_cal[1].
// The default branch takes keys 5 and 6 as load_cal[0] and load_cal[1]; the clamp keeps any other
// key inside the array.
double* HwSoftCalZ950::global_of(int key) const {
    switch (key) {
        case kGain:
            return &g_settings.calibration_gain;
        case kOutputA:
        case kOutputB:
            return &g_settings.output_cal[key - kOutputA];
        case kImpedanceA:
        case kImpedanceA + 1:
            return &g_settings.impedance_cal[key - kImpedanceA];
        default:
            return &g_settings.load_cal[std::clamp(key - kLoadA, 0, 1)];
    }
}

bool HwSoftCalZ950::on_init() {
    set_icon(kProgramIcon);
    // The starting values are taken before anything can step them. on_cancel writes them back, and
    // the working copies start equal to them.
    gain0_ = g_settings.calibration_gain;
    for (int o = 0; o < 2; ++o) {
        output0_[o] = output_factor_[o] = g_settings.output_cal[o];
        impedance0_[o] = impedance_factor_[o] = g_settings.impedance_cal[o];
        load0_[o] = load_factor_[o] = g_settings.load_cal[o];
    }
    // Copied before open_calibration_instrument sends its own setup, so that restore_control_words
    // can return the instrument to its state before the dialog.
    std::copy(std::begin(engine_state.control_word_table),
              std::end(engine_state.control_word_table), words0_);

    // The impedance and load rows show output A's factors, because output_ starts at 0;
    // show_output_factors refills the same two spins when the output changes.
    const struct {
        int spin, text, key;
        double value;
        const char* format;
    } factors[] = {
        {ids::hw_calibration::kGainSpin, ids::hw_calibration::kGain, kGain,
         g_settings.calibration_gain, "%1.3f"},
        {ids::hw_calibration::kOutputASpin, ids::hw_calibration::kOutputAFactor, kOutputA,
         g_settings.output_cal[0], "%1.3f"},
        {ids::hw_calibration::kOutputBSpin, ids::hw_calibration::kOutputBFactor, kOutputB,
         g_settings.output_cal[1], "%1.3f"},
        {ids::hw_calibration::kImpedanceSpin, ids::hw_calibration::kImpedanceFactor, kImpedanceA,
         g_settings.impedance_cal[0], "%1.3f"},
        {ids::hw_calibration::kLoadSpin, ids::hw_calibration::kLoadFactor, kLoadA,
         g_settings.load_cal[0], "%1.3f"},
    };
    for (const auto& f : factors) {
        const FactorSpin r = factor_spin(f.key);
        set_spin_range(f.spin, r.low, r.high);
        set_spin_pos(f.spin, position_of(f.value, r.scale));
        show_factor(f.text, f.value, f.format);
    }
    disable_spins();
    for (int box : ids::hw_calibration::kInputBoxes) enable_item(box, false);

    open_calibration_instrument(g_typedb.loaded);

    output_ = 0;
    enable_item(ids::hw_calibration::kMinus20A, true);
    enable_item(ids::hw_calibration::kMinus20B, false);
    check(ids::hw_calibration::kOutputA, true);
    check(ids::hw_calibration::kOutputB, false);
    set_item_text(ids::hw_calibration::kTarget, "14.0 Volt");
    // The texts outlive the dialog, and output_clicked shows them again, so readings of an earlier
    // session are emptied here. No readout has been started yet, so this needs no lock.
    std::memset(g_hwcal.impedance_readout_text, 0, sizeof g_hwcal.impedance_readout_text);
    std::memset(g_hwcal.re_readout_text, 0, sizeof g_hwcal.re_readout_text);
    for (int id : {ids::hw_calibration::kImpedanceA, ids::hw_calibration::kImpedanceB,
                   ids::hw_calibration::kRe20, ids::hw_calibration::kRe2})
        set_item_text(id, "");
    tone_on_ = poll_on_ = 0;
    for (int box : kModeBoxes) check(box, false);

    // The widget lives until the dialog has stopped every worker, so a text
    // posted while it lives arrives; one that comes after it is dropped.
    const QPointer<QWidget> alive = widget();
    // The text is captured by value because the worker's string may be gone when the queued call
    // runs. `alive` is tested inside that call, on the window's thread.
    set_readout_display([this, alive](int control, const std::string& text) {
        ui::post_to_gui([this, alive, control, text] {
            if (alive) set_item_text(control, text);
        });
    });
    set_readout_wait(&wait_serving_queued_calls);
    // The report comes from the worker itself, which cannot join its own thread, so the stops are
    // posted to the window's thread. Stopping the readout that does not run returns at once.
    set_readout_broken_link([this, alive] {
        ui::post_to_gui([this, alive] {
            if (!alive) return;
            impedance_.stop();
            re_.stop();
        });
    });
    return true;
}

void HwSoftCalZ950::show_factor(int text, double value, const char* format) {
    set_item_text(text, formatted(format, value));
}

void HwSoftCalZ950::disable_spins() {
    for (int spin : kSpins) enable_item(spin, false);
}

void HwSoftCalZ950::only_mode(int box) {
    for (int b : kModeBoxes) check(b, false);
    check(box, true);
}

// Does nothing when the tone is off. The pause before the engine is used again is left to the
// callers.
void HwSoftCalZ950::tone_off() {
    if (!tone_on_) return;
    tone_on_ = 0;
    stop_level_tone();
}

// The test spares the 50 ms pause when nothing ran. running() stays true for a worker that ended
// by itself, so such a thread is joined here too.
void HwSoftCalZ950::stop_impedance() {
    if (impedance_.running()) {
        impedance_.stop();
        pause_ms(50);
    }
}

void HwSoftCalZ950::stop_re() {
    if (re_.running()) {
        re_.stop();
        pause_ms(50);
    }
}

// on_timer tests poll_on_, so a tick that still arrives after this is ignored.
void HwSoftCalZ950::end_input_poll() {
    kill_timer(kCalInputTimer);
    poll_on_ = 0;
}

// The state read here is the one after the click, so `checked` tells the handler whether to start
// or to end its mode. The default branch is Read input, the one box of kModeBoxes not named above
// it.
void HwSoftCalZ950::mode_clicked(int box) {
    const bool checked = is_checked(box);
    switch (box) {
        case ids::hw_calibration::kRatio:
            ratio(checked);
            break;
        case ids::hw_calibration::kMinus20A:
        case ids::hw_calibration::kMinus20B:
            minus20(box == ids::hw_calibration::kMinus20A ? 0 : 1, checked);
            break;
        case ids::hw_calibration::kLoad20:
        case ids::hw_calibration::kLoad2:
            load(box == ids::hw_calibration::kLoad20 ? 0 : 1, checked);
            break;
        default:
            read_input(checked);
            break;
    }
}

void HwSoftCalZ950::ratio(bool checked) {
    if (!checked) {
        enable_item(ids::hw_calibration::kGainSpin, false);
        tone_off();
        return;
    }
    // Both readouts are stopped before prepare_readout_system changes the setup, because their
    // workers hold a reference to that same setup.
    disable_spins();
    only_mode(ids::hw_calibration::kRatio);
    stop_impedance();
    stop_re();
    if (poll_on_) end_input_poll();
    {
        std::lock_guard lock(g_hwcal.impedance_readout_lock);
        prepare_readout_system(g_typedb.loaded, output_);
    }
    enable_item(ids::hw_calibration::kGainSpin, true);
    g_typedb.loaded.setup.OUT_CH[0] = static_cast<std::int16_t>(output_);
    // The tone has no ReadoutThread; this flag alone records that it runs, and tone_off relies on
    // it.
    tone_on_ = 1;
    start_level_tone();
}

// Plays and measures on one output while that output's factor is stepped. The factor scales the
// sense resistance in impedance_from_level, and the worker reads it anew in each cycle, so a step
// shows in a following reading without a restart.
void HwSoftCalZ950::minus20(int channel, bool checked) {
    const int spin =
        channel == 0 ? ids::hw_calibration::kOutputASpin : ids::hw_calibration::kOutputBSpin;
    const int other =
        channel == 0 ? ids::hw_calibration::kOutputBSpin : ids::hw_calibration::kOutputASpin;
    if (!checked) {
        enable_item(other, false);
        enable_item(spin, false);
        impedance_.stop();
        return;
    }
    enable_item(other, false);
    if (tone_on_) {
        tone_off();
        pause_ms(50);
    }
    stop_re();
    only_mode(channel == 0 ? ids::hw_calibration::kMinus20A : ids::hw_calibration::kMinus20B);
    if (poll_on_) end_input_poll();
    enable_item(spin, true);
    // Called last, with the tone, the Re readout and the poll ended, since it prepares system 0
    // anew. It stops a running impedance readout itself before doing so.
    start_impedance_readout(g_typedb.loaded, impedance_, channel);
}

// Field 0 (20 ohm) steps the impedance factor and field 1 (2 ohm) the load factor. In
// re_from_level the first multiplies and the second is subtracted: 1% of the impedance factor
// moves about 0.2 ohm at 20 ohm but only about 0.02 at 2 ohm, while the load factor shifts both
// readings alike. The large load thus sets the slope and the small one the offset.
void HwSoftCalZ950::load(int field, bool checked) {
    const int spin =
        field == 0 ? ids::hw_calibration::kImpedanceSpin : ids::hw_calibration::kLoadSpin;
    if (!checked) {
        re_.stop();
        enable_item(spin, false);
        return;
    }
    const int other_box = field == 0 ? ids::hw_calibration::kLoad2 : ids::hw_calibration::kLoad20;
    // A change between the two loads needs a full stop and start, because the worker reads its
    // field only once, when it begins.
    if (is_checked(other_box)) {
        re_.stop();
        enable_item(
            field == 0 ? ids::hw_calibration::kLoadSpin : ids::hw_calibration::kImpedanceSpin,
            false);
    }
    if (tone_on_) {
        tone_off();
        pause_ms(50);
    }
    disable_spins();
    enable_item(spin, true);
    stop_impedance();
    only_mode(field == 0 ? ids::hw_calibration::kLoad20 : ids::hw_calibration::kLoad2);
    if (poll_on_) end_input_poll();
    // Must come after every stop above and before the start below: it sets the pulse trains, and
    // the new worker sizes its buffer from the train length as it begins.
    prepare_re_readout(g_typedb.loaded, output_);
    enable_item(spin, true);
    start_re_readout(g_typedb.loaded, re_, field);
}

void HwSoftCalZ950::read_input(bool checked) {
    if (!checked) {
        end_input_poll();
        return;
    }
    if (tone_on_) {
        tone_off();
        pause_ms(50);
    }
    stop_impedance();
    stop_re();
    only_mode(ids::hw_calibration::kReadInput);
    // One poll every 100 ms on the window's thread, begun only after the tone and both readouts
    // have ended.
    set_timer(kCalInputTimer, 100);
    poll_on_ = 1;
}

void HwSoftCalZ950::on_timer(int id) {
    if (id != kCalInputTimer || !poll_on_) return;
    if (read_instrument_inputs() == -1) {
        // The poll ends before the message appears, so a tick that arrives while the box is open
        // returns at once.
        end_input_poll();
        message_box("Z950 I/O Timeout", "Error Message", BoxIcon::Error);
        end_program(1);
        return;
    }
    const int status = engine_state.instrument_status.load();
    // Each box shows one status bit through kCalInputBits. A status of 130 (bits 1 and 7) checks
    // the second and the fifth box. Both lists must keep the same length and order.
    for (std::size_t i = 0; i < std::size(ids::hw_calibration::kInputBoxes); ++i)
        check(ids::hw_calibration::kInputBoxes[i], (status >> kCalInputBits[i]) & 1);
}

// Each active box is cleared and its handler called with false, so a mode ends here as it does by
// a click. The input poll is not touched and goes on.
void HwSoftCalZ950::end_running_mode() {
    if (tone_on_) {
        check(ids::hw_calibration::kRatio, false);
        ratio(false);
    }
    for (int channel : {0, 1}) {
        const int box =
            channel == 0 ? ids::hw_calibration::kMinus20A : ids::hw_calibration::kMinus20B;
        if (is_checked(box)) {
            check(box, false);
            minus20(channel, false);
        }
    }
    for (int field : {0, 1}) {
        const int box = field == 0 ? ids::hw_calibration::kLoad20 : ids::hw_calibration::kLoad2;
        if (is_checked(box)) {
            check(box, false);
            load(field, false);
        }
    }
}

// Works from the working copies of the selected output. The impedance and load spins serve both
// outputs, so they must be refilled at each change. The fixed 1000 has to agree with the scale
// factor_spin gives for these keys.
void HwSoftCalZ950::show_output_factors() {
    const int spin =
        output_ == 0 ? ids::hw_calibration::kOutputASpin : ids::hw_calibration::kOutputBSpin;
    const int text =
        output_ == 0 ? ids::hw_calibration::kOutputAFactor : ids::hw_calibration::kOutputBFactor;
    set_spin_pos(spin, position_of(output_factor_[output_], 1000));
    show_factor(text, output_factor_[output_], "%1.3f");
    set_spin_pos(ids::hw_calibration::kImpedanceSpin,
                 position_of(impedance_factor_[output_], 1000));
    show_factor(ids::hw_calibration::kImpedanceFactor, impedance_factor_[output_], "%1.3f");
    set_spin_pos(ids::hw_calibration::kLoadSpin, position_of(load_factor_[output_], 1000));
    show_factor(ids::hw_calibration::kLoadFactor, load_factor_[output_], "%1.3f");
}

// The running mode is ended first, while output_ still names the output it was started on. Both
// output boxes are set explicitly, so a click on the one already checked leaves it checked.
void HwSoftCalZ950::output_clicked(int output) {
    end_running_mode();
    check(ids::hw_calibration::kOutputA, output == 0);
    check(ids::hw_calibration::kOutputB, output == 1);
    output_ = output;
    enable_item(ids::hw_calibration::kMinus20A, output == 0);
    enable_item(ids::hw_calibration::kMinus20B, output == 1);
    show_output_factors();
    {
        std::lock_guard lock(g_hwcal.impedance_readout_lock);
        set_item_text(
            output == 0 ? ids::hw_calibration::kImpedanceA : ids::hw_calibration::kImpedanceB,
            g_hwcal.impedance_readout_text[output]);
    }
    {
        // Re texts are kept per load, not per output, so the last readings stay on show after a
        // change of output.
        std::lock_guard lock(g_hwcal.re_readout_lock);
        set_item_text(ids::hw_calibration::kRe20, g_hwcal.re_readout_text[0]);
        set_item_text(ids::hw_calibration::kRe2, g_hwcal.re_readout_text[1]);
    }
    send_output_selection(g_typedb.loaded, output);
}

void HwSoftCalZ950::output_line_clicked(int bit) {
    // A transfer may not cross a running tone or readout.
    end_running_mode();
    set_output_line(bit, is_checked(ids::hw_calibration::kOutBits[bit]));
}

// Turns a step into a factor: position 1000 with delta 1 at scale 1000 gives 1.001, after clamping
// to the key's range. The impedance and load spins act on the selected output, hence the key
// offset by output_. The gain has no working copy, so `working` stays null for it.
void HwSoftCalZ950::spin_stepped(int spin, int pos, int delta) {
    int key = kGain, text = ids::hw_calibration::kGain;
    double* working = nullptr;
    const char* format = "%1.3f";
    switch (spin) {
        case ids::hw_calibration::kOutputASpin:
        case ids::hw_calibration::kOutputBSpin: {
            const int c = spin == ids::hw_calibration::kOutputASpin ? 0 : 1;
            key = kOutputA + c;
            text =
                c == 0 ? ids::hw_calibration::kOutputAFactor : ids::hw_calibration::kOutputBFactor;
            working = &output_factor_[c];
            break;
        }
        case ids::hw_calibration::kImpedanceSpin:
            key = kImpedanceA + output_;
            text = ids::hw_calibration::kImpedanceFactor;
            working = &impedance_factor_[output_];
            break;
        case ids::hw_calibration::kLoadSpin:
            key = kLoadA + output_;
            text = ids::hw_calibration::kLoadFactor;
            working = &load_factor_[output_];
            format = "%1.3f";
            break;
        default:
            break;
    }
    const FactorSpin r = factor_spin(key);
    const double value = static_cast<double>(std::clamp(pos + delta, r.low, r.high)) / r.scale;
    if (working) *working = value;
    // A readout may be reading this factor on its worker thread at the same moment, so the store
    // goes through write_factor and not a plain assignment.
    write_factor(*global_of(key), value);
    show_factor(text, value, format);
}

// When this returns, no tone, poll or worker is left, which on_ok and on_cancel need before they
// touch the settings and the control words. Stopping a readout that has already ended costs
// nothing.
void HwSoftCalZ950::stop_all() {
    end_input_poll();
    if (is_checked(ids::hw_calibration::kLoad20) || is_checked(ids::hw_calibration::kLoad2))
        re_.stop();
    if (tone_on_) {
        tone_off();
        pause_ms(50);
    }
    stop_impedance();
    // A readout whose box was unchecked some other way.
    re_.stop();
}

// The stepped factors are already in the global settings. The control words are put back on Ok as
// well, so only the factors outlast the dialog, not its output, range or line changes.
void HwSoftCalZ950::on_ok() {
    stop_all();
    g_settings.output_cal[0] = output_factor_[0];
    g_settings.output_cal[1] = output_factor_[1];
    restore_control_words(words0_);
    write_calibration_file(home_);
    end_dialog(ui::IDOK);
}

// Plain assignments are enough here because stop_all has joined the workers that read these
// factors. The calibration file is not written, so it keeps its former values.
void HwSoftCalZ950::on_cancel() {
    stop_all();
    restore_control_words(words0_);
    g_settings.calibration_gain = gain0_;
    for (int o = 0; o < 2; ++o) {
        g_settings.output_cal[o] = output0_[o];
        g_settings.impedance_cal[o] = impedance0_[o];
        g_settings.load_cal[o] = load0_[o];
    }
    end_dialog(ui::IDCANCEL);
}

// The dialog lives on the stack, so its destructor has stopped the readouts and restored channel
// C's flag before this returns.
void run_hw_calibration(const std::string& home, ui::Window* owner) {
    HwSoftCalZ950 dialog(home, owner);
    dialog.run_modal();
}
