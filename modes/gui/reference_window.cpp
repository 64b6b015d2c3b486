/*
 * Runs the window in which a reference unit is measured and the type's limits are built from it.
 * Each command calls a function on the loaded type, then refreshes the command states, the graph
 * or both, according to what it changed. Measuring goes through a worker while the view shows a
 * frozen picture, and what is drawn afterwards depends on the shared ref_measured flag. The Thiele
 * & Small window, the test tools and the monitor are separate windows that the frame takes down in
 * its destructor. The opener saves the graph display before the mode is prepared and puts it back
 * at the end.
 */
#include "modes/gui/reference_window.h"
#include "app/dialog_resource.h"

#include <QPainter>
#include <QWidget>

#include "adaptive/gui/ai_monitor_dialog.h"
#include "app/app_state.h"
#include "app/boxes.h"
#include "app/gui/command_rows.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "engine/audio_engine.h"
#include "graph/colours.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "modes/gui/limit_chooser_dialog.h"
#include "modes/gui/mode_windows.h"
#include "modes/gui/submode_drawing.h"
#include "modes/gui/thiele_small_window.h"
#include "modes/modes_state.h"
#include "modes/reference.h"
#include "platform/ui/draw.h"
#include "platform/ui/print.h"
#include "platform/ui/worker.h"
#include "resources/modes_ids.h"
#include "run/run_state.h"
#include "rundisplay/level_drawing.h"
#include "settings/settings_state.h"
#include "testdialogs/gui/modal_dialogs.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;
auto& ref = modes_state.reference_mode;

}  // namespace

// One set of choosers is made at the first call and returned by reference, so a function assigned
// to it is used by every later Include or Reset.
ReferenceChoosers& reference_choosers() {
    static ReferenceChoosers choosers{ask_include_family, ask_reset_family};
    return choosers;
}

// --- View

TstView1::TstView1() : graph::GraphView(0, 0) {
    set_screen_layout(graph::ScreenLayout(graph::ScreenLayout::Readout::Own, 0));
}

// Freezes the view in three steps: draw the present state, write "Running" into the backing image,
// and keep a copy of that image. The copy has its own pixels, so later drawing into the backing
// image does not alter it.
void TstView1::begin_measure() {
    draw_now();
    QImage* image = backing_image();
    if (image && !image->isNull()) {
        ui::DrawContext dc(image);
        graph::DrawCanvas canvas(dc);
        canvas.select_graph_font();
        const graph::Rgb bk = canvas.set_bk_colour({15, 15, 15});
        const graph::Rgb text = canvas.set_text_colour(graph::colour_white);
        canvas.text_out(1, 1, "Running");
        canvas.set_text_colour(text);
        canvas.set_bk_colour(bk);
        canvas.restore_font();
        frozen_ = image->copy();
    }
    // Set only after draw_now and the copy. Set earlier, on_draw would take its suppressed branch
    // and there would be no fresh picture to freeze.
    suppress_draw_ = 1;
    refresh();
}

// Lifts the freeze without asking for a redraw; the caller does that once the results are ready.
void TstView1::end_measure() {
    suppress_draw_ = 0;
    frozen_ = QImage();
}

void TstView1::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    // While suppressed, a paint touches neither the loaded type nor the plotter, which matters
    // because the worker is changing measurement data at that time. With no frozen picture the
    // image is left as it is.
    if (suppress_draw_ == 1) {
        if (!frozen_.isNull()) {
            QPainter p(image);
            p.drawImage(0, 0, frozen_);
        }
        return;
    }
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    discard_cursor_background();
    layout_graph_panels(g_typedb.loaded, canvas, 0, 0, 0, 0, 0, 0, 0, 0);
    // The flag decides both the kind of plot and whether the result texts follow. Without a
    // measurement the view kind is 1 and no averages are painted, as there are none to show.
    const bool measured = modes_state.ref_measured == 1;
    PlotRequest r;
    r.view_kind = measured ? 0 : 1;
    r.stat_view = 1;
    r.line_start_mark = -1;
    r.part_mark_point = -1;
    draw_graph_curves(g_typedb.loaded, canvas, r);
    if (measured) {
        rundisplay::paint_band_average_result(g_typedb.loaded, canvas, 0, 0, 0, 0);
        rundisplay::paint_ave_results(g_typedb.loaded, canvas, 0, 0, 0, 0);
    }
}

bool TstView1::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void TstView1::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    restore_view_image(dc, this, g_app.home_path);
}

// --- Frame

TstFrame1::TstFrame1() : ui::Frame(IDR_REFERENCE) {
    set_text(" Z950 - Reference  Mode");
    auto owned = std::make_unique<TstView1>();
    // Taken before the move into set_view, which leaves `owned` empty. The commands reach the view
    // through this pointer but do not own it.
    view_ = owned.get();
    set_view(std::move(owned));
    menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(ids::reference_toolbar::kToolbar));
    create_status_bar();

    gv.system = 0;
    open_reference_state();
    // The Hi-2 rule on the sweep, the test windows and the feedback monitor
    // off; the phase, Bl and Hi-2 buttons wait for a measurement.
    tools_.create(this);
    create_ai_monitor(this);

    static constexpr CommandRow<TstFrame1, ReferenceModeState> kCommands[] = {
        {ID_REF_MEASURE, &TstFrame1::measure, nullptr},
        {ID_REF_INCLUDE, &TstFrame1::include, &ReferenceModeState::include_on},
        {ID_REF_RESET, &TstFrame1::reset, nullptr},
        {ID_REF_EDIT, &TstFrame1::edit, nullptr},
        {ID_REF_COMPENSATE, &TstFrame1::compensate, &ReferenceModeState::compensate_on},
        {ID_REF_MASTER_COMP, &TstFrame1::master_comp, &ReferenceModeState::master_comp_on},
        {ID_REF_MAKE_MCOMP, &TstFrame1::make_mcomp, &ReferenceModeState::make_mcomp_on},
        {ID_REF_OUT_COMPRESS, &TstFrame1::out_compress, &ReferenceModeState::out_compress_on},
        {ID_REF_INVERT, &TstFrame1::invert_graphics, nullptr},
        {ID_REF_PRINT, &TstFrame1::print, nullptr},
        {ID_REF_TSMALL, &TstFrame1::thiele_small, &ReferenceModeState::tsmall_on},
    };
    add_command_rows(*this, *this, ref, kCommands);
    for (int id : {testdialogs::ID_PHASE_TEST_SETUP, testdialogs::ID_THD_TEST,
                   testdialogs::ID_NOISE_CHECK_SETUP, testdialogs::ID_BL_TEST,
                   testdialogs::ID_HI2_TEST, testdialogs::ID_R23_TEST}) {
        // The id is captured by value because the loop variable is gone by the time a command
        // runs. The noise check is the one tool whose enabling comes from the reference mode
        // state; the others ask the tool windows.
        on_command(id, [this, id] { tools_.command(id); });
        on_update(id, [this, id](ui::CommandState& st) {
            st.enable(id == testdialogs::ID_NOISE_CHECK_SETUP ? ref.noise_on != 0
                                                              : tools_.command_enabled(id));
        });
    }
    on_command(ID_REF_MONITOR, [this] { testdialogs::run_fb_monitor(this); });
    on_update(ID_REF_MONITOR,
              [](ui::CommandState& st) { st.enable(testdialogs::monitor_commands_enabled()); });
    on_command(ID_REF_AI_MODE, [] { show_ai_monitor(); });
    on_update(ID_REF_AI_MODE,
              [](ui::CommandState& st) { st.enable(ref.ai_mode_on != 0 && ai_monitor_made()); });
    on_command(ID_REF_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_REF_EXIT, [this] { close(); });
}

TstFrame1::~TstFrame1() {
    // The window may have been closed by the user already while its object is still held, so it is
    // destroyed only if that has not happened. The object is then deleted here, ahead of the tools
    // and the monitor.
    if (tsmall_ && !tsmall_->is_destroyed()) tsmall_->destroy_window();
    tsmall_.reset();
    tools_.destroy();
    destroy_ai_monitor();
}

void TstFrame1::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_calls_);
}

void TstFrame1::on_close() {
    // A measurement under way finishes first.
    if (ui::worker_running()) return;
    destroy_window();
}

void TstFrame1::redraw() {
    view_->invalidate();
}

// The work after the worker call relies on both steps being finished when run_on_worker returns.
// The instrument is prepared before the unit is measured, and the view stays frozen until both are
// done.
void TstFrame1::measure() {
    view_->begin_measure();
    ui::run_on_worker([] {
        reference_prepare_instrument(g_typedb.loaded);
        reference_measure_and_evaluate(g_typedb.loaded);
    });
    view_->end_measure();
    // A break found by the measurement ends the program here.
    if (finish_broken_link() || end_program_if_asked()) return;
    reference_measured(g_typedb.loaded);
    testdialogs::enable_measured_tools();
    update_commands();
    redraw();
}

void TstFrame1::include() {
    // Without a measured unit there is nothing to include, so the chooser is not even shown.
    if (modes_state.ref_measured != 1) return;
    include_in_limits(g_typedb.loaded, reference_choosers().include(this));
    redraw();
}

void TstFrame1::reset() {
    reset_limits(g_typedb.loaded, reference_choosers().reset(this), this);
    redraw();
}

namespace {

// A plain function with an untyped argument, as edit_around_ai_monitor takes a callback and a
// pointer to hand to it. The pointer must be a TstFrame1, which edit() ensures by passing `this`.
void run_edit_window(void* frame) {
    start_tst2_window(*static_cast<TstFrame1*>(frame));
}

}  // namespace

void TstFrame1::edit() {
    // before_edit_mode and after_edit_mode form a pair around the whole run of the Edit window;
    // the commands and the graph are refreshed only after the second, when the edited type is
    // settled.
    before_edit_mode(g_typedb.loaded);
    // With the adaptive limits on, the Edit mode works on the saved limits
    // and its result is saved back.
    edit_around_ai_monitor(run_edit_window, this);
    after_edit_mode(g_typedb.loaded);
    update_commands();
    redraw();
}

void TstFrame1::compensate() {
    compensate_reference_data(g_typedb.loaded);
    update_commands();
    redraw();
}

void TstFrame1::out_compress() {
    make_out_compress_curve(g_typedb.loaded);
    update_commands();
    redraw();
}

void TstFrame1::master_comp() {
    apply_master_compensation(g_typedb.loaded);
    update_commands();
    redraw();
}

// Unlike the other compensation commands this one asks for no redraw; only the command states are
// refreshed.
void TstFrame1::make_mcomp() {
    make_master_compensation(g_typedb.loaded, this);
    update_commands();
}

void TstFrame1::invert_graphics() {
    // The scheme is a shared setting, so the change outlasts this window. Any value other than 0
    // turns into 0.
    g_settings.print_scheme = g_settings.print_scheme == 0 ? 1 : 0;
    redraw();
}

void TstFrame1::print() {
    submode::print(*view_, *view_);
}

// A closed window can still be held in tsmall_, so a non-null pointer alone does not mean that the
// window is open.
TSmallFrame* TstFrame1::thiele_small_window() const {
    return tsmall_ && !tsmall_->is_destroyed() ? tsmall_.get() : nullptr;
}

// If the mode state says the window is open, it is brought forward, or made anew when its frame
// has gone. Otherwise the resonance point is checked first and the flag is set once the frame
// exists.
void TstFrame1::thiele_small() {
    if (ref.tsmall_open == 1) {
        if (TSmallFrame* open = thiele_small_window()) {
            // The Thiele & Small window comes forward, not this one.
            open->show();
            open->widget()->raise();
            open->widget()->activateWindow();
        } else {
            tsmall_ = std::make_unique<TSmallFrame>();
        }
        return;
    }
    const int n = g_typedb.loaded.setup.POINT[0];
    // A resonance point on the first or last point of the sweep counts as not found. With 200
    // points, 0 and 199 lead to the message, while 1 to 198 open the window.
    if (run_state.res_point == 0 || run_state.res_point == n - 1) {
        message_box(
            "Setup the Resonance test to find the resosance \nfrequency Fs before enter this "
            "menu.\nDo this in the Edit menu.",
            "Action needed", BoxIcon::Information);
        return;
    }
    tsmall_ = std::make_unique<TSmallFrame>();
    ref.tsmall_open = 1;
}

// --- Openers

void start_tst1_window(ui::Window& opener) {
    // The frame lives on the stack for one run of the window, so its destructor has taken down the
    // tools and the monitor before this function returns to the caller.
    TstFrame1 frame;
    open_mode_window(opener, frame);
}

void enter_reference_mode(ui::Window* opener) {
    // The Reference mode and the modes it opens change the graphs' display
    // for their own windows only.
    const GraphDisplay before = take_graph_display();
    // The mode is prepared even if `opener` is null; then no window follows. The two lines below
    // run in every case, so a failed preparation also gets the old display back.
    if (prepare_reference_mode(g_typedb.loaded) && opener) start_tst1_window(*opener);
    modes_state.show_passed_pulse = 0;
    put_back_graph_display(before);
}
