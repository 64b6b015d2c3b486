/*
 * Shows the live spectrum in a window over the opener and switches the test tone from it. While
 * the tone is on, a timer drives the display: a tick transforms the captured block, restarts the
 * capture and redraws, and a cursor move or click chooses the transform length and timer period
 * anew. To do this the view overwrites shared graph state (display selection, full scale, curve,
 * drawing mode) and the frame overwrites the zoomed panel and holds the pulse. Both put their part
 * back once, guarded by a flag, whichever way the window goes. The view's on_create has to run
 * before its on_destroy, because some saved values are taken there.
 */
#include "modes/gui/spectrum_window.h"
#include "app/dialog_resource.h"

#include <QImage>
#include <algorithm>

#include "app/app_state.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "engine/sweep_plan.h"
#include "graph/colours.h"
#include "graph/gui/draw_canvas.h"
#include "graph/paint.h"
#include "graphcmd/commands.h"
#include "modes/gui/submode_drawing.h"
#include "modes/modes_state.h"
#include "modes/spectrum.h"
#include "platform/ui/draw.h"
#include "platform/ui/keys.h"
#include "platform/ui/print.h"
#include "resources/modes4_ids.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;

}  // namespace

// --- View

TstViewFFT::TstViewFFT() : graphcmd::GraphCommandView(kEditView, 0, 1) {
    // Taken in the constructor because on_create overwrites both.
    saved_display_ = g_graph.display_select;
    saved_full_scale_ = g_curves.full_scale[GROUP_A];
}

TstViewFFT::~TstViewFFT() {
    // Harmless after an earlier on_destroy: destroyed_ makes the second call return at once.
    on_destroy();
}

void TstViewFFT::on_create() {
    g_graph.display_select = DisplaySelect{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    g_curves.full_scale[GROUP_A] = 1;
    // The item for the speed already in use is greyed: with fast_cursor 1, Fast is 0 and Normal is
    // 1.
    fast_enabled = gv.fast_cursor == 1 ? 0 : 1;
    normal_enabled = gv.fast_cursor == 1 ? 1 : 0;
    // The length comes first, since prepare_fft sets up for exactly this transform.
    transform_length = choose_fft_size();
    prepare_fft(transform_length);
    build_fft_frequency_axis(g_typedb.loaded);
    if (gv.tone_on == 1) {
        set_fft_timer();
        power_off_enabled = 1;
        power_on_enabled = 0;
    } else {
        kill_timer(kFftTimer);
        engine_state.stream_idle.store(1, std::memory_order_release);
        power_on_enabled = 1;
        power_off_enabled = 0;
    }
    // Saved before the two lines below replace them; on_destroy writes these copies back.
    saved_curve_code_ = gv.selected_curve;
    saved_draw_mode_ = gv.view_kind;
    gv.selected_curve = 3;
    gv.view_kind = 2;
    install_spectrum_source(engine_state.fft_display_codes);
    holds_spectrum_ = true;
}

void TstViewFFT::on_destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    kill_timer(kFftTimer);
    gv.selected_curve = saved_curve_code_;
    gv.view_kind = saved_draw_mode_;
    g_graph.display_select = saved_display_;
    g_curves.full_scale[GROUP_A] = saved_full_scale_;
    if (holds_spectrum_) uninstall_spectrum_source();
    holds_spectrum_ = false;
}

void TstViewFFT::SendGraphCommand(int code) {
    send(code);
}

void TstViewFFT::SendToneCommand() {
    send(kTestTone);
    invalidate();
}

void TstViewFFT::set_fft_timer() {
    // The period follows the generator frequency, so the timer has to be set again whenever the
    // tone moves to another point.
    set_timer(kFftTimer, fft_period_ms(fft_generator_frequency()));
}

void TstViewFFT::power_on() {
    // Set before the command goes out, so that whatever handles it finds the new state.
    gv.tone_on = 1;
    SendToneCommand();
    power_on_enabled = 0;
    power_off_enabled = 1;
    transform_length = choose_fft_size();
    set_fft_timer();
}

void TstViewFFT::power_off() {
    gv.tone_on = 0;
    SendToneCommand();
    power_off_enabled = 0;
    power_on_enabled = 1;
    kill_timer(kFftTimer);
    // Stored once the timer is stopped; release order makes the earlier writes visible to a thread
    // that reads the flag with acquire.
    engine_state.stream_idle.store(1, std::memory_order_release);
}

void TstViewFFT::draw_pending_whole() {
    // The frame sets this flag when it is maximized or minimized. The whole view is then drawn at
    // once, so that the next cursor command works on a current picture.
    if (modes_state.spectrum_redraw_pending) {
        invalidate();
        draw_now();
    }
    modes_state.spectrum_redraw_pending = 0;
}

void TstViewFFT::move(int code) {
    draw_pending_whole();
    SendGraphCommand(code);
    // With the tone off no timer runs, so length and period can wait until power_on chooses them.
    if (gv.tone_on == 1) {
        transform_length = choose_fft_size();
        set_fft_timer();
    }
}

void TstViewFFT::MoveCursorLeft() {
    move(kCursorLeft);
}

void TstViewFFT::MoveCursorRight() {
    move(kCursorRight);
}

void TstViewFFT::RepaintCursor() {
    move(kRepaint);
}

void TstViewFFT::ToggleFastCursor() {
    SendGraphCommand(kFastMode);
    // on_create gave the two flags opposite values, so a swap keeps exactly one of them at 1.
    std::swap(fast_enabled, normal_enabled);
}

void TstViewFFT::fft_view_update() {
    // The transform comes before the restart, so it works on the block already captured and not on
    // one just begun.
    fft_compute_codes(transform_length);
    fft_restart_capture();
    invalidate();
    draw_now();
    refresh();
}

void TstViewFFT::on_timer(int) {
    fft_view_update();
}

void TstViewFFT::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    discard_cursor_background();
    paint_graph_view(g_typedb.loaded, canvas, 0, 0, 1);
    canvas.select_graph_font();
    // The label is drawn in either state and hidden by colour: with the cursor normal it is white
    // on white. When fast it is the background colour on white in scheme 1, otherwise white on
    // dark grey.
    const bool fast = gv.fast_cursor == 1;
    const bool white = g_settings.print_scheme == 1;
    const graph::Rgb text =
        canvas.set_text_colour(white && fast ? graph::g_background_colour : graph::colour_white);
    const graph::Rgb bk =
        canvas.set_bk_colour(!white && fast ? graph::Rgb{63, 63, 63} : graph::colour_white);
    // Eleven and three quarter characters in: a char_width of 8 gives 88 + 6 = 94.
    canvas.text_out(11 * g_graph.char_width + static_cast<int>(0.75 * g_graph.char_width), 1,
                    "Fast cursor");
    canvas.set_text_colour(text);
    canvas.set_bk_colour(bk);
    canvas.restore_font();
}

void TstViewFFT::on_key_down(int vk, int, int) {
    switch (vk) {
        case '0':
        case ui::VK_NUMPAD0:
            ToggleFastCursor();
            return;
        case ui::VK_LEFT:
            MoveCursorLeft();
            return;
        case ui::VK_RIGHT:
            MoveCursorRight();
            return;
        case 'P':
            if (power_off_enabled == 1)
                power_off();
            else
                power_on();
            SendToneCommand();
            return;
        default:
            return;
    }
}

bool TstViewFFT::in_plot_area(ui::Point p) const {
    // Scheme 1 widens the area by one pixel on the right and shortens it by one at the bottom:
    // with a right edge of 400 and a bottom of 300, x may reach 403 instead of 402, and y 298
    // instead of 299.
    const int extra = g_settings.print_scheme == 1 ? 1 : 0;
    return gv.area_left1 <= p.x && p.x <= gv.area_right1 + 2 + extra && gv.area_top1 + 1 <= p.y &&
           p.y <= gv.area_bottom1 - 1 - extra;
}

int TstViewFFT::point_at_x(int x) const {
    // The clamps keep group and point count within the bounds used to index point_x_span, whatever
    // the loaded type holds.
    const int group = std::clamp<int>(gv.panels[0].group, 0, 10);
    const int points = std::clamp<int>(g_typedb.loaded.setup.POINT[0], 0, 500);
    // The first column that contains x wins; -1 tells the caller that x lies between columns.
    for (int i = 0; i < points; ++i)
        if (g_graph.point_x_span[group][0][i] <= x && x <= g_graph.point_x_span[group][1][i])
            return i;
    return -1;
}

void TstViewFFT::on_mouse(const ui::MouseEvent& e) {
    const int count = std::clamp<int>(gv.panel_count, 0, 4);
    auto qualifies = [&](int i) {
        // single_panel is 0 for no zoom, otherwise the group number plus one. The frame sets it to
        // 1, so a panel of group 0 qualifies.
        return (gv.single_panel == 0 || gv.single_panel == gv.panels[i].group + 1) &&
               in_plot_area(e.pos);
    };
    if (e.kind == ui::MouseEvent::Down && e.button == ui::kMouseLeft) {
        for (int i = 0; i < count; ++i) {
            if (!qualifies(i)) continue;
            gv.mouse_panel = static_cast<std::int16_t>(i);
            // A click between the points' columns keeps the cursor where it is.
            if (const int point = point_at_x(e.pos.x); point >= 0)
                gv.cursor_point = static_cast<std::int16_t>(point);
            draw_pending_whole();
            SendGraphCommand(kRepaint);
            if (gv.tone_on == 1) {
                transform_length = choose_fft_size();
                set_fft_timer();
            }
            RepaintCursor();
        }
    } else if (e.kind == ui::MouseEvent::DoubleClick && e.flags == ui::kMouseMiddle) {
        for (int i = 0; i < count; ++i)
            if (qualifies(i)) ToggleFastCursor();
    }
}

bool TstViewFFT::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void TstViewFFT::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    // Draws the image that submode::print saved just before the print dialog, not the live
    // spectrum.
    restore_view_image(dc, this, g_app.home_path);
}

// --- Frame

TstFrameFFT::TstFrameFFT() : ui::Frame(IDR_SPECTRUM) {
    // Saved before the zoom is forced to the first group; restore_state writes it back.
    saved_zoomed_panel_ = gv.single_panel;
    gv.single_panel = 1;
    pulse_hold_.hold();

    set_text(" FFT - Spectrum");
    auto owned = std::make_unique<TstViewFFT>();
    view_ = owned.get();
    set_view(std::move(owned));
    menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(ids::spectrum_toolbar::kToolbar));
    create_status_bar();
    modes_state.spectrum_redraw_pending = 0;
    // Called once the view sits in the frame, because it may start the view's timer.
    view_->on_create();

    TstViewFFT& v = *view_;
    // A row holds the command, its handler and the flag that enables it; nullptr stands for a
    // command without such a flag.
    static constexpr CommandRow<TstViewFFT, TstViewFFT> kCommands[] = {
        {ID_FFT_POWER_ON, &TstViewFFT::power_on, &TstViewFFT::power_on_enabled},
        {ID_FFT_POWER_OFF, &TstViewFFT::power_off, &TstViewFFT::power_off_enabled},
        {ID_FFT_NORMAL, &TstViewFFT::ToggleFastCursor, &TstViewFFT::normal_enabled},
        {ID_FFT_FAST, &TstViewFFT::ToggleFastCursor, &TstViewFFT::fast_enabled},
        {ID_FFT_LEFT, &TstViewFFT::MoveCursorLeft, nullptr},
        {ID_FFT_RIGHT, &TstViewFFT::MoveCursorRight, nullptr},
    };
    add_command_rows(*this, v, v, kCommands);
    on_command(ID_FFT_INVERT, [&v] { submode::invert_scheme(v); });
    on_command(ID_FFT_PRINT, [&v] { submode::print(v, v); });
    on_command(ID_FFT_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_FFT_EXIT, [this] { close(); });
    // Covers a window that is destroyed without passing through on_close.
    add_destroy_listener([this] { restore_state(); });
}

TstFrameFFT::~TstFrameFFT() {
    restore_state();
}

void TstFrameFFT::restore_state() {
    // Reached from on_close, the destroy listener and the destructor; the first call does the
    // work.
    if (restored_) return;
    restored_ = true;
    // Everything is back before the opener goes on.
    view_->on_destroy();
    gv.single_panel = saved_zoomed_panel_;
    pulse_hold_.release();
}

void TstFrameFFT::on_size(int size_type, int, int) {
    if (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized)
        modes_state.spectrum_redraw_pending = 1;
    keep_dialog_placement(*this, placement_calls_);
}

void TstFrameFFT::on_close() {
    restore_state();
    destroy_window();
}

void start_spectrum_window(ui::Window& opener, const std::function<void()>& tone_off) {
    if (refuse_unplanned_sweep(g_typedb.loaded, 0)) return;
    {
        // The inner block ends the frame's life first, so the graph state is back before the tone
        // stops and the sweep is planned again.
        TstFrameFFT frame;
        open_mode_window(opener, frame);
    }
    tone_off();
    init_osc_setup_or_exit(g_typedb.loaded, g_typedb.loaded.setup.START_FREQ[0],
                           g_typedb.loaded.setup.END_FREQ[0], g_typedb.loaded.setup.POINT[0], 0);
}
