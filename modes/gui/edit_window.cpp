/*
 * Runs the edit window: the view draws the panels, curves and legend and turns keys, clicks and
 * commands into graph commands, and the frame binds menu ids to view methods and their enable
 * rules. Both work on the shared graph view, the edit mode state and the loaded type. Commands
 * leave requests for the next paint in rescale_check_ and legend_refresh_, and on_draw clears them
 * once served. Sub-modes and dialogs stop a running tone first. Closing can reach on_destroy by
 * several routes, but its work is done once.
 */
#include "modes/gui/edit_window.h"

#include <QImage>
#include <algorithm>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "curves/curves_state.h"
#include "curves/edit.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "graph/cursor.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "graphcmd/commands.h"
#include "graphcmd/links.h"
#include "modes/gui/edit_curve_commands.h"
#include "modes/gui/mode_windows.h"
#include "modes/gui/spectrum_window.h"
#include "modes/modes_state.h"
#include "platform/ui/draw.h"
#include "platform/ui/print.h"
#include "resources/modes_ids.h"
#include "rundisplay/level_drawing.h"
#include "settings/settings_state.h"
#include "testdialogs/gui/modal_dialogs.h"
#include "testdialogs/gui/select_display_dialog.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;
auto& em = modes_state.edit_mode;

bool monitor_on() {
    return engine_state.fb_monitor_on.load() == 1;
}

}  // namespace

TstView2::TstView2() : DisplayCursorView({.marks = true}, kEditView, 0) {
    set_screen_layout(graph::ScreenLayout(graph::ScreenLayout::Readout::Own, 0));
}

TstView2::~TstView2() {
    // Does nothing if the frame has already run it, thanks to destroyed_.
    on_destroy();
}

void TstView2::on_create() {
    // Line start and line end are a pair with one of them on; line_toggle swaps them.
    enables_.line_start_on = 1;
    enables_.line_end_on = 0;
    gv.mouse_selected = 0;
    gv.part_mark_mode = 0;
    gv.part_mark_point = -1;
    enables_.power_on_on = 1;
    enables_.power_off_on = 0;
    int enabled = 0;
    // Only flags equal to 1 count, so the number passed to enables_.open is between 0 and 4.
    for (int g = 0; g < 4; ++g) enabled += g_typedb.loaded.setup.group_enabled[0][g] == 1 ? 1 : 0;
    // The window opens with the normal cursor.
    enables_.open(enabled, false);
    // The mode is 0 when C2 data is available and 1 otherwise; on_draw passes it on as the channel
    // C view.
    display_mode_ = g_typedb.loaded.c2_available[0] == 1 ? 0 : 1;
    // Kept so that on_destroy can put the choice back when the window closes.
    saved_reference_choice_ = reference_choice();
    saved_display_ = g_graph.display_select;
    gv.replace_mode = 0;
    if (monitor_on()) restart_monitor();
}

void TstView2::on_destroy() {
    // The destroy listener, the frame's destructor and the view's destructor all call this. The
    // flag keeps a later call from resetting shared state a second time.
    if (destroyed_) return;
    destroyed_ = true;
    // Only a running tone needs stopping: the run is ended before the output level is set.
    if (gv.tone_on == 1) {
        gv.tone_on = 0;
        g_graphcmd_links.stop_run();
        g_graphcmd_links.set_output_level_all(-1, 0, 0);
    }
    g_graph.display_select = DisplaySelect{};
    reference_choice() = saved_reference_choice_;
    gv.mouse_selected = 0;
    rescale_check_ = 0;
}

void TstView2::restart_monitor() {
    rearm_feedback_monitor(false);
    // Written after the rearm, so the monitor ends up on the cursor's point whatever the rearm
    // did; the flag then reports the change.
    engine_state.fb_point = gv.cursor_point;
    modes_state.fb_monitor_point_changed = 1;
}

void TstView2::full_redraw_first() {
    // A pending resize is painted before the command goes out. Otherwise the command would draw
    // into an image that the resize paint then replaces.
    if (frame_resized_ == 1) {
        invalidate();
        draw_now();
    }
    frame_resized_ = 0;
}

// --- Commands

void TstView2::switch_tone(bool on) {
    // Only switching on restarts the monitor, and it does so before the tone command is sent.
    if (on && monitor_on()) restart_monitor();
    // Set ahead of kTestTone so that the command and its redraw see the new state. The two enables
    // below stay opposite, so one of power on and power off is offered.
    gv.tone_on = on ? 1 : 0;
    SendGraphCommandAndRedraw(kTestTone);
    enables_.power_on_on = on ? 0 : 1;
    enables_.power_off_on = on ? 1 : 0;
}

void TstView2::tone_off_for_submode() {
    // The test avoids a needless tone command and redraw when nothing is playing.
    if (gv.tone_on == 1) switch_tone(false);
}

void TstView2::submode(int code) {
    gv.mouse_selected = 0;
    tone_off_for_submode();
    // The sub-mode runs with a default display selection, and the user's own is put back
    // afterwards. The copy must be taken before the reset, or the selection would be lost.
    saved_display_ = g_graph.display_select;
    g_graph.display_select = DisplaySelect{};
    SendGraphCommandAndRedraw(code);
    gv.mouse_selected = 0;
    g_graph.display_select = saved_display_;
    // Set after the command because a paint during it clears both flags; the next paint then lays
    // the panels out for the selected curve again.
    rescale_check_ = legend_refresh_ = 1;
}

void TstView2::scale_window() {
    gv.mouse_selected = 0;
    tone_off_for_submode();
    // Set here for a paint during the command and again below for the one after it, since on_draw
    // clears the flag.
    rescale_check_ = 1;
    SendGraphCommandAndRedraw(kScaleWindow);
    frame_resized_ = 0;
    rescale_check_ = legend_refresh_ = 1;
    gv.part_mark_mode = 0;
}

void TstView2::power_on() {
    gv.mouse_selected = 0;
    switch_tone(true);
    rescale_check_ = legend_refresh_ = 1;
}

void TstView2::power_off() {
    gv.mouse_selected = 0;
    switch_tone(false);
    rescale_check_ = legend_refresh_ = 1;
}

void TstView2::speed_toggle() {
    SendGraphCommand(kFastMode);
    // Normal and Fast both run this toggle, so the enables must flip with each command to offer
    // the other one.
    enables_.toggle_speed();
}

void TstView2::line_toggle() {
    SendGraphCommand(kLineMark);
    // Swapping keeps the menu in step with kLineMark, which serves both the start and the end of a
    // line.
    std::swap(enables_.line_start_on, enables_.line_end_on);
}

void TstView2::next_panel() {
    SendGraphCommand(kNextPanel);
    // The command can change the selected group, so the gain adjust rule is worked out again after
    // it, not before.
    em.gain_adjust_on = gain_adjust_rule(g_typedb.loaded, gv.selected_group);
    gv.mouse_selected = 0;
}

void TstView2::cursor_left() {
    modes_state.fb_monitor_point_changed = 1;
    engine_state.fb_point = gv.cursor_point;
    SendGraphCommand(kCursorLeft);
    gv.view_kind = 3;
}

void TstView2::cursor_right() {
    modes_state.fb_monitor_point_changed = 1;
    engine_state.fb_point = gv.cursor_point;
    SendGraphCommand(kCursorRight);
    gv.view_kind = 3;
}

void TstView2::center_limits() {
    // The menu item has no enable rule, so the check sits here: codes from 35 up are ignored
    // without a warning.
    if (gv.selected_curve < 35) SendGraphCommand(kCenterLimits);
}

void TstView2::print() {
    gv.mouse_selected = 0;
    print_view();
}

void TstView2::after_dialog() {
    // Set before the base call so that a paint it causes already refreshes the legend.
    legend_refresh_ = 1;
    DisplayCursorView::after_dialog();
}

void TstView2::select_display() {
    gv.mouse_selected = 0;
    SelectEditDisplayR23 dialog(0, 0, dialog_resource(ids::select_display::kDialog), this);
    dialog.run_modal();
    // The lambda refers to the local dialog, so it may be used only until this method returns.
    select_display_closed(dialog.ch_a_hide(), [&dialog] { dialog.Apply(); });
}

// --- Keys

void TstView2::on_key_down(int vk, int repeat, int flags) {
    // A key press drops the mouse selection before the base class handles the key.
    gv.mouse_selected = 0;
    DisplayCursorView::on_key_down(vk, repeat, flags);
}

bool TstView2::own_key(graph::GraphKey k) {
    using graph::GraphKey;
    // redraw_first marks the keys that need a pending resize painted before their command is sent.
    struct CodeKey {
        GraphKey key;
        int code;
        bool redraw_first;
    };
    static constexpr CodeKey kCodeKeys[] = {
        {GraphKey::Digit2, kPointsDown, false},       {GraphKey::Digit3, kMoveDown, false},
        {GraphKey::Digit4, kPointsLeft, true},        {GraphKey::Digit6, kPointsRight, true},
        {GraphKey::Digit8, kPointsUp, false},         {GraphKey::Digit9, kMoveUp, false},
        {GraphKey::CtrlPageDown, kLowLimitOff, true}, {GraphKey::CtrlEnd, kResetChannelLimit, true},
        {GraphKey::CtrlLeft, kPartLeft, true},        {GraphKey::CtrlRight, kPartRight, true},
    };
    // Tries the plain graph commands first, then the menu keys, then the special cases. The return
    // value tells the caller whether the key was taken here.
    for (const CodeKey& c : kCodeKeys) {
        if (c.key != k) continue;
        if (c.redraw_first) full_redraw_first();
        SendGraphCommand(c.code);
        return true;
    }
    // The sub-mode keys follow their menu items' enabling.
    auto menu = [this](int id) {
        if (frame()) frame()->command(id);
    };
    struct MenuKey {
        GraphKey key;
        int id;
    };
    static constexpr MenuKey kMenuKeys[] = {
        {GraphKey::HeldC, ID_EDIT_CONVERT},     {GraphKey::HeldS, ID_EDIT_SCALE_WINDOW},
        {GraphKey::HeldT, ID_EDIT_TOLERANCE},   {GraphKey::HeldR, ID_EDIT_RESONANCE},
        {GraphKey::HeldG, ID_EDIT_GAIN_ADJUST},
    };
    for (const MenuKey& m : kMenuKeys) {
        if (m.key != k) continue;
        menu(m.id);
        // The key counts as handled whatever the frame does with the id.
        return true;
    }
    switch (k) {
        case GraphKey::Digit5:
            line_toggle();
            return true;
        case GraphKey::CtrlHome:
            full_redraw_first();
            center_limits();
            return true;
        case GraphKey::HeldW:
            // The key makes its own check of the pulse setting and the measured reference. It is
            // used up even when the check fails.
            if (pulse_on(g_typedb.loaded, 0, 0) != 0 && modes_state.ref_measured != 0)
                menu(ID_EDIT_POLARITY_WINDOW);
            return true;
        case GraphKey::HeldP:
            // power_off_on is 1 while the tone runs, so the same key stops a running tone and
            // starts a stopped one.
            switch_tone(enables_.power_off_on != 1);
            return true;
        default:
            return false;
    }
}

// --- Mouse

bool TstView2::panel_hit(int i, int x, int y) const {
    // The leading :: picks the free function; without it the name would find this method and call
    // itself without end.
    return ::panel_hit(i, x, y);
}

int TstView2::point_at(const LoadedType& loaded, int x) const {
    // Looks in the panel named by gv.mouse_panel, so that must already be set for this click.
    return point_at_x(loaded, x);
}

void TstView2::click_off_points() {
    // A click that hits no point column moves on to the next panel.
    next_panel();
    gv.view_kind = 3;
}

void TstView2::cursor_moved() {
    frame_resized_ = 0;
    modes_state.fb_monitor_point_changed = 1;
    engine_state.fb_point = gv.cursor_point;
    // The variant and any rescale request go in before the repaint command, so that the repaint
    // takes them into account.
    set_display_variant(display_mode_);
    if (rescale_check_ == 1) request_rescale();
    send(kRepaint);
    // A click may have moved the selection to another group, which can change the answer.
    em.gain_adjust_on = gain_adjust_rule(g_typedb.loaded, gv.selected_group);
    gv.view_kind = 3;
}

void TstView2::mark(graph::MarkRequest request) {
    using graph::MarkRequest;
    struct Code {
        MarkRequest request;
        int code;
    };
    static constexpr Code kCodes[] = {
        {MarkRequest::Changed, kMarkChanged}, {MarkRequest::Set, kMarkSet},
        {MarkRequest::MoveUp, kMoveUp},       {MarkRequest::MoveDown, kMoveDown},
        {MarkRequest::PartUp, kMarkedPartUp}, {MarkRequest::PartDown, kMarkedPartDown},
        {MarkRequest::PointsUp, kPointsUp},   {MarkRequest::PointsDown, kPointsDown},
    };
    // Each request appears once in the table, so at most one command is sent; a request without an
    // entry sends nothing.
    for (const Code& c : kCodes)
        if (c.request == request) SendGraphCommand(c.code);
}

void TstView2::limit_point(int point, int panel, int x, int y) {
    // x and y must lie inside the panel: outside it value_at_y gives 0, and that would be passed
    // on as the limit's value.
    set_limit_point(g_typedb.loaded, gv.selected_group, gv.selected_curve, point,
                    value_at_y(g_typedb.loaded, x, y, panel));
}

// --- Paint and print

void TstView2::on_draw(QImage* image) {
    // Leaving here keeps the pending flags for the next paint that has a usable image.
    if (!image || image->isNull()) return;
    // A paint caused only by a resize skips the second layout below; a requested legend refresh
    // overrides that.
    if (frame_resized_ == 1 && legend_refresh_ != 1) rescale_check_ = 0;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    // The layer hands every paint a blank image: each paint draws in full,
    // and cursor moves and edits draw into the image between paints.
    layout_graph_panels(g_typedb.loaded, canvas, gv.single_panel, 0, 0, 0, gv.selected_group, 0, 0,
                        0);
    if (rescale_check_ == 1) {
        // The panels are laid out again, now for the selected curve, if there is no stored scale,
        // if it differs from the present one, or if a refresh was asked for. A stored 50 against a
        // present 50 with no refresh skips it; 50 against 25 does not.
        double stored = 0, now = 0;
        if (!stored_grid_scale(g_typedb.loaded, gv.selected_group, 0, 0, stored, now) ||
            stored != now || legend_refresh_ == 1)
            layout_graph_panels(g_typedb.loaded, canvas, gv.single_panel, 0, 0, 0,
                                gv.selected_group, gv.selected_curve, 0, 0);
    }
    // Cleared only now because the tests above still read it.
    legend_refresh_ = 0;
    // The background saved under the cursor belongs to an earlier image and would not fit this
    // one.
    discard_cursor_background();
    PlotRequest r = plot_request_from_view_state(0, 0, 0, 0, 0);
    // The request starts from the view state, and these two fields are then overridden: a full
    // paint uses kind 0 and the C view chosen for this window.
    r.view_kind = 0;
    r.channel_c_view = display_mode_;
    draw_graph_curves(g_typedb.loaded, canvas, r);
    draw_curve_legend(g_typedb.loaded, canvas, gv.selected_curve, gv.selected_group, gv.system, 0);
    canvas.select_graph_font();
    draw_fast_cursor_label(canvas);
    canvas.restore_font();
    // Cleared at the end so that each request is served by one paint; left set, every later paint
    // would check the scale again.
    rescale_check_ = 0;
    frame_resized_ = 0;
    // The averages need a measured reference, and they are painted last so that the curves do not
    // cover them.
    if (modes_state.ref_measured == 1) {
        rundisplay::paint_band_average_result(g_typedb.loaded, canvas, 0, gv.single_panel,
                                              gv.selected_group, 0);
        rundisplay::paint_ave_results(g_typedb.loaded, canvas, 0, gv.single_panel,
                                      gv.selected_group, 0);
    }
}

// The monitor measures at the point the full redraw shows.
void TstView2::invalidate() {
    if (monitor_on()) engine_state.fb_point = gv.cursor_point;
    DisplayCursorView::invalidate();
}

void TstView2::on_size(int size_type, int cx, int cy) {
    // Set before the base class handles the new size, so the monitor is already on the cursor's
    // point if that causes a paint.
    if (monitor_on()) engine_state.fb_point = gv.cursor_point;
    DisplayCursorView::on_size(size_type, cx, cy);
}

// --- Frame

TstFrame2::TstFrame2()
    : DisplayCursorFrame(IDR_EDIT, " Z950 - Edit Mode", std::make_unique<TstView2>(),
                         ids::edit_toolbar::kToolbar),
      view_(static_cast<TstView2*>(view())) {
    view_->on_create();
    // Comes after on_create, so the graph state set here is the one the window starts with;
    // tone_on, for example, is 0 from here on.
    enables_ = open_edit_state(g_typedb.loaded);
    // Drops a resize noted during construction, which would otherwise count as a pending one.
    view_->set_frame_resized(false);
    // The tone stops and the display comes back as the window closes.
    add_destroy_listener([this] { view_->on_destroy(); });

    TstView2& v = *view_;
    // Wraps each command so that the mouse selection is dropped before it runs. A command given no
    // enable rule gets no update handler.
    auto command = [this](int id, std::function<void()> run,
                          std::function<bool()> enabled = nullptr) {
        on_command(id, [run = std::move(run)] {
            gv.mouse_selected = 0;
            run();
        });
        if (enabled)
            on_update(
                id, [enabled = std::move(enabled)](ui::CommandState& st) { st.enable(enabled()); });
    };
    // Evaluated at each query, so the menu items follow the selected group and curve.
    auto editable = [] { return curve_editable(gv.selected_group, gv.selected_curve); };
    // Refers to the frame's own member, not a copy, so the lambdas that hold it stay valid while
    // the frame lives.
    const EditFrameEnables& fe = enables_;
    command(
        ID_EDIT_CONVERT, [&v] { v.submode(kCurveConvert); },
        [&fe, editable] { return editable() && fe.convert_on == 1; });
    command(
        ID_EDIT_SCALE_WINDOW, [&v] { v.scale_window(); },
        [] { return curve_scalable(gv.selected_group, gv.selected_curve); });
    command(
        ID_EDIT_TOLERANCE, [&v] { v.submode(kToleranceCurve); }, editable);
    command(
        ID_EDIT_RESONANCE, [&v] { v.submode(kResonanceTest); },
        [&fe] { return fe.resonance_on == 1; });
    command(
        ID_EDIT_GAIN_ADJUST, [&v] { v.submode(kGainAdjust); },
        [] { return em.gain_adjust_on == 1; });
    command(
        ID_EDIT_POLARITY_WINDOW, [&v] { v.submode(kPolarityWindow); },
        [] { return em.pulse_window_on == 1; });
    command(
        ID_EDIT_FREQ_AVERAGE, [&v] { v.submode(kFreqAverage); },
        [&fe] { return fe.f_average_on == 1; });
    // A test's dialog: the tone stops first, the scale is checked after.
    auto test_dialog = [this, &v](int (*run)(ui::Window*)) {
        // The inner lambda copies the function pointer, because the outer call has returned long
        // before the command runs.
        return [this, &v, run] {
            v.power_off();
            run(this);
            v.after_dialog();
        };
    };
    command(ID_EDIT_SEN_AVE, test_dialog(testdialogs::run_sen_ave),
            [&fe] { return fe.sen_ave_on == 1; });
    command(ID_EDIT_SLOPE, test_dialog(testdialogs::run_slope_test),
            [&fe] { return fe.slope_on == 1; });
    command(ID_EDIT_POWER_SPECTRUM, [this, &v] {
        // The spectrum window gets the tone stop as a callback and decides itself when to call it.
        start_spectrum_window(*this, [&v] { v.power_off(); });
        v.invalidate();
    });
    // Bound directly and not through the helper, so print setup and exit leave the mouse selection
    // alone.
    on_command(ID_EDIT_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_EDIT_EXIT, [this] {
        g_graphcmd_links.set_output_level_all(-1, 0, 0);
        close();
    });
    using Enables = TstView2::Enables;
    // One table row ties an id to a view method and to the enable field that governs it; a null
    // field means no enable rule. Paired items such as Normal and Fast share a method and differ
    // only in that field.
    static constexpr CommandRow<TstView2, Enables> kViewCommands[] = {
        {ID_EDIT_POWER_ON, &TstView2::power_on, &Enables::power_on_on},
        {ID_EDIT_POWER_OFF, &TstView2::power_off, &Enables::power_off_on},
        {ID_EDIT_INVERT, &TstView2::invert_graphics, nullptr},
        {ID_EDIT_PRINT, &TstView2::print, nullptr},
        {ID_EDIT_SELECT_DISPLAY, &TstView2::select_display, nullptr},
        {ID_EDIT_ZOOM_IN, &TstView2::zoom_in, &Enables::zoom_in},
        {ID_EDIT_ZOOM_OUT, &TstView2::zoom_out, &Enables::zoom_out},
        {ID_EDIT_LINE_START, &TstView2::line_toggle, &Enables::line_start_on},
        {ID_EDIT_LINE_END, &TstView2::line_toggle, &Enables::line_end_on},
        {ID_EDIT_CENTER_LIMITS, &TstView2::center_limits, nullptr},
        {ID_EDIT_NORMAL, &TstView2::speed_toggle, &Enables::normal},
        {ID_EDIT_FAST, &TstView2::speed_toggle, &Enables::fast},
        {ID_EDIT_NEXT_CH, &TstView2::next_panel, nullptr},
        {ID_EDIT_LEFT, &TstView2::cursor_left, nullptr},
        {ID_EDIT_RIGHT, &TstView2::cursor_right, nullptr},
        {ID_EDIT_UP, &TstView2::next_curve, nullptr},
        {ID_EDIT_DOWN, &TstView2::previous_curve, nullptr},
    };
    for (const auto& c : kViewCommands) {
        std::function<bool()> enabled;
        // The pointer to the field is copied but the value is read through the view at each query,
        // so toggles show up at once.
        if (c.enabled) enabled = [&v, e = c.enabled] { return v.enables().*e == 1; };
        command(
            c.id, [&v, run = c.run] { (v.*run)(); }, std::move(enabled));
    }
    command(ID_EDIT_CURVE_EDITOR, [&v] { curve_editor_command(v); });
    command(ID_EDIT_FREQ_JITTER, [&v] { freq_jitter_command(v); });
    command(
        ID_EDIT_MONITOR_BUTTON, [this] { testdialogs::run_fb_monitor2(this); },
        [] { return testdialogs::monitor_commands_enabled(); });
    struct CodeCommand {
        int id, code;
    };
    static constexpr CodeCommand kCodes[] = {
        {32908, kMoveUp},     {32909, kMoveDown},    {32925, kPartLeft},
        {32926, kPartRight},  {32911, kLowLimitOff}, {32915, kResetChannelLimit},
        {32922, kPointsLeft}, {32917, kPointsRight}, {32918, kPointsUp},
        {32919, kPointsDown},
    };
    // These ids need no view method: each sends its graph command code straight on, without an
    // enable rule.
    for (const CodeCommand& c : kCodes)
        command(c.id, [&v, code = c.code] { v.SendGraphCommand(code); });
}

TstFrame2::~TstFrame2() {
    view_->on_destroy();
    // on_destroy sets the output level only when a tone was on; this call does so in every case.
    g_graphcmd_links.set_output_level_all(-1, 0, 0);
}

void start_tst2_window(ui::Window& opener) {
    // The frame is a local object and is destroyed as soon as open_mode_window returns, so nothing
    // may keep a reference to it.
    TstFrame2 frame;
    open_mode_window(opener, frame);
}
