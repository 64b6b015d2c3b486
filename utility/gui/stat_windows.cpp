/*
 * Runs the windows that go through the loaded type's records and show the statistics of those
 * included. open_stat_data_windows starts a selection, has the records taken by a work box or by
 * the stepping frame, and opens the statistics frame only if the user continued and at least one
 * record was included. The frames hand menu commands to their views, which change the shared
 * g_utility and g_typedb.loaded and then repaint from them. A StatPage carries the last picture of
 * the stepping view over to the statistics view. The order is fixed: the selection is begun,
 * finished once, used for statistics, and closed last.
 */
#include "utility/gui/stat_windows.h"
#include "resources/utility_windows_ids.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "curves/curves_state.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/ui/modal.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"
#include "utility/curve_choice.h"
#include "utility/gui/limit_windows.h"
#include "utility/gui/processed_groups.h"
#include "utility/gui/save_type_dialog.h"
#include "utility/gui/select_curve_dialog.h"
#include "utility/gui/stat_work_box.h"
#include "utility/stat_reader.h"
#include "utility/stat_result_page.h"
#include "utility/stat_selection.h"
#include "utility/stat_statistics.h"
#include "utility/utility_state.h"

namespace {

// The processing windows show the loaded type's groups at range and offset 0;
// the job shows them at the type's own scale again when it ends.
void show_processed_groups_unscaled() {
    // Groups 7 and 9 are not in the list and keep the scale flag they had.
    for (int g : {0, 1, 2, 3, 4, 5, 6, 8, 10}) g_curves.full_scale[g] = 1;
}

// A reference, not a copy: what the record reading functions change in g_utility is seen here at
// once, and the other way round.
UtilityState& u = g_utility;

constexpr int kCollectTimer = 1;
constexpr int kCollectSliceMs = 30;

// Either case of the letter M means stepping by hand; any other value collects on the timer.
bool manual() {
    return u.collect_mode == 'M' || u.collect_mode == 'm';
}

int toolbar_id(const int (&variants)[3]) {
    return g_app.toolbar_variant == 2 ? variants[2]
                                      : (g_app.toolbar_variant == 1 ? variants[1] : variants[0]);
}

// Must run before draw_status_line on the same image, because the status line takes its right and
// bottom edges from the laid out g_graph.view.
void lay_out(graph::Canvas& canvas) {
    LoadedType shown = with_processed_groups(g_typedb.loaded);
    layout_graph_panels(shown, canvas, 0, u.util_c_mode, 0, 0, 0, 0, 2, 0);
}

// stat_view 0: the record's curves and the limits; 6: the statistics curves
// the Select Curve settings tick.
void plot(graph::Canvas& canvas, int view_kind, int grid_mode, int stat_view) {
    LoadedType shown = with_processed_groups(g_typedb.loaded);
    PlotRequest r;
    r.view_kind = view_kind;
    r.grid_mode = grid_mode;
    r.selected_group = u.util_group;
    r.stat_view = stat_view;
    r.line_start_mark = -1;
    r.channel_c_view = u.util_c_mode;
    r.part_mark_point = -1;
    r.no_cursor_readout = 1;
    r.window_kind = 2;
    draw_graph_curves(shown, canvas, r);
}

// The type and the counters at the top, the record's date and serial under
// the graph; a narrow window drops Type, then Miss, then No.
void draw_status_line(graph::Canvas& dc, bool with_lines) {
    // The previous colours are kept here and put back at the end, as is the font, so the canvas
    // can go on being used by the caller.
    const graph::Rgb bk = dc.set_bk_colour(graph::colour_white);
    const graph::Rgb fg = dc.set_text_colour(graph::Rgb{0, 0, 0});
    dc.select_graph_font();
    // At least 1, since the room for the scale line is found by dividing by this width.
    const int w = std::max(1, dc.max_char_width());
    const auto& gv = g_graph.view;
    const int r = gv.area_right2, b = gv.area_bottom2;
    // Written at each counter's place before the counter, so that a number which got shorter
    // leaves no old digits when the line is drawn over an earlier picture.
    const std::string blanks(9, ' ');
    if (r > 45 * w) {
        std::string type = "Type: ";
        type += shown_type_name(
            {g_typedb.loaded.type_name[0], strnlen(g_typedb.loaded.type_name[0], NAME_SIZE)});
        dc.text_out(1, 1, type);
        // Records of another scale than the type's, between the type and the
        // counters, as much of it as fits.
        const int room = (r - 26 * w) / w - 20;
        // With w = 8 and r = 480, room is (480 - 208) / 8 - 20 = 14 characters. Just past the
        // 45-width limit, at r = 361, it is 19 - 20 = -1, so the test must come before the cast to
        // an unsigned length.
        if (!u.record_scale_line.empty() && room > 0)
            dc.text_out(1 + 20 * w, 1,
                        u.record_scale_line.substr(0, static_cast<std::size_t>(room)));
    }
    // The character widths by which the remaining counters move right when others are dropped.
    // With all three shown, Miss starts 6 widths from the edge, No 15 and Tot 25. Without Miss, s
    // = 9 puts No at 6 and Tot at 16; without No as well, s = 19 puts Tot at 6.
    int s = 0;
    if (r > 25 * w) {
        dc.text_out(r - 6 * w, 1, blanks);
        dc.text_out(r - 6 * w, 1, "Miss:" + std::to_string(u.stat_miss_count));
    } else {
        s = 9;
    }
    if (r > 15 * w) {
        dc.text_out(r - (15 - s) * w, 1, blanks);
        dc.text_out(r - (15 - s) * w, 1, "No:" + std::to_string(u.stat_included));
    } else {
        s = 19;
    }
    if (r > 6 * w) {
        dc.text_out(r - (25 - s) * w, 1, blanks);
        dc.text_out(r - (25 - s) * w, 1, "Tot:" + std::to_string(u.stat_total));
    }
    if (with_lines) {
        dc.text_out(4 * g_graph.char_width, b + g_graph.char_height, u.stat_date_line);
        dc.text_out(21 * g_graph.char_width, b + g_graph.char_height, u.stat_sn_line);
    }
    dc.restore_font();
    dc.set_text_colour(fg);
    dc.set_bk_colour(bk);
}

// A mode window over the opener; tests run the processing without a main
// window, over a stand-in.
void run_over(ui::Window* opener, ui::Frame& mode) {
    if (opener) {
        open_mode_window(*opener, mode);
        return;
    }
    // Lives on the stack for the whole modal run, so it outlasts the frame's use of it. The frame
    // gets a fixed 800 by 600 placement because there is no opener to place it over.
    ui::Window stand_in(new QWidget);
    ui::Placement p;
    p.normal_position = {0, 0, 800, 600};
    mode.set_placement(p);
    ui::run_mode_window(stand_in, mode);
}

// A frame's view holding a scroll view, which is a window of its own.
class HostView : public ui::View {
  public:
    // Takes ownership of the inner window; a raw pointer to it, such as the one UtilFrame5 keeps,
    // is good only as long as this host exists.
    explicit HostView(std::unique_ptr<ui::Window> inner) : inner_(std::move(inner)) {
        auto* layout = new QVBoxLayout(widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(inner_->widget());
    }
    // The inner window paints itself, so a repaint asked of the host has to be passed on to it.
    void invalidate() override {
        ui::View::invalidate();
        inner_->invalidate();
    }

  private:
    std::unique_ptr<ui::Window> inner_;
};

// The page font: Courier New, 200 to 300 logical units by the font size.
ui::Font page_font() {
    // Setting 0 gives 200, 2 gives 250 and 4 gives 300; a setting outside 0 to 4 is clamped first.
    return ui::Font{"Courier New", 200 + 25 * std::clamp(g_settings.font_size_setting, 0, 4), 400};
}

// Stretches the whole source over the whole target. After a resize the status line inside the
// picture is stretched too, which is why callers draw it again on top.
void draw_image_into(QImage* target, const QImage& source) {
    ui::DrawContext dc(target);
    dc.stretch_image({0, 0, target->width(), target->height()}, source,
                     {0, 0, source.width(), source.height()});
}

// Prints from the picture file in the home path and not from the live view, so save_view_image has
// to run before ui::print_view.
void print_stored_image(ui::DrawContext& dc, ui::PrintInfo& info) {
    const std::string path = std::string(g_app.home_path) + "\\" + kViewImageFile;
    std::FILE* f = sys::open_file(path, "rb");
    draw_view_image(dc, f, info.draw_rect);
    if (f) std::fclose(f);
}

}  // namespace

void draw_stepping_page(QImage* image) {
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    lay_out(canvas);
    plot(canvas, 2, 0, 0);
    draw_status_line(canvas, true);
}

void draw_statistics_page(QImage* image) {
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    lay_out(canvas);
    // Done on every draw, so marks set elsewhere do not survive a repaint of the statistics page.
    for (std::int16_t& m : g_graph.cursor_marks) m = -1;
    plot(canvas, 1, 2, 6);
    draw_status_line(canvas, true);
}

// --- the stepping view ----------------------------------------------------------

UtilView1::UtilView1(StatPage& page)
    : graph::ScreenView(graph::ScreenLayout(graph::ScreenLayout::Readout::None)),
      manual_(manual()),
      stat_page_(page) {
    // stat_page_ refers to the caller's page, which must outlive this view. It is emptied so that
    // no earlier picture is shown as this run's.
    stat_page_ = {};
    if (manual_) {
        // By hand only Skip is enabled at first, and its first use shows the first record. On the
        // timer route the three stepping commands are not enabled here.
        skip_ = true;
    } else {
        started_ = true;
        set_timer(kCollectTimer, 0);
    }
}

void UtilView1::on_draw(QImage* image) {
    // While print() has the flag set, the screen picture is left alone and the stored page is not
    // replaced.
    if (printing_) return;
    // The curves are drawn from the current record once only. The result is stored below and the
    // flag cleared, so later repaints use the picture and do not depend on which record is loaded
    // by then.
    if (record_pending_) {
        draw_stepping_page(image);
    } else if (!stat_page_.valid) {
        ui::DrawContext dc(image);
        graph::DrawCanvas canvas(dc);
        lay_out(canvas);
        if (u.util_show_limits == 1) plot(canvas, 1, 0, 0);
        draw_status_line(canvas, true);
    } else {
        // A resize or a repaint: the page as it was drawn, laid out anew for
        // the status line.
        {
            // The inner block ends this drawing context before draw_image_into opens its own on
            // the same image.
            ui::DrawContext dc(image);
            graph::DrawCanvas canvas(dc);
            lay_out(canvas);
        }
        draw_image_into(image, stat_page_.image);
        ui::DrawContext dc(image);
        graph::DrawCanvas canvas(dc);
        draw_status_line(canvas, true);
        return;
    }
    record_pending_ = false;
    stat_page_.image = image->copy();
    stat_page_.valid = true;
}

void UtilView1::show_record() {
    note_shown_stat_record();
    record_pending_ = true;
    invalidate();
}

// Brings the counters up to date without drawing curves, for when the current record is no longer
// the one shown. The stored page is renewed as well, or the next repaint would bring back the old
// picture. Does nothing before there is a picture.
void UtilView1::draw_status(QImage* image) {
    if (!image || image->isNull()) return;
    {
        ui::DrawContext dc(image);
        graph::DrawCanvas canvas(dc);
        draw_status_line(canvas, true);
    }
    stat_page_.image = image->copy();
    refresh();
}

// Back is left as it was, so a user stepping by hand can return from the end; back() then undoes
// these three flags.
void UtilView1::selection_ended() {
    continue_ = true;
    include_ = skip_ = false;
    draw_status(backing_image());
}

// The current record is counted first, because reading the next one replaces it in
// g_typedb.loaded.
void UtilView1::include() {
    if (!include_) return;
    include_stat_record(g_typedb.loaded);
    read_next_stat_record(g_typedb.loaded);
    if (u.stat_end)
        selection_ended();
    else
        show_record();
}

void UtilView1::skip() {
    if (!skip_) return;
    if (!started_) {
        // The first Skip shows the first record and skips nothing.
        started_ = true;
        include_ = back_ = true;
        // With no record to show, the selection goes straight to its ended state, and Include and
        // Skip, enabled or still on, are turned off again.
        if (u.stat_end) {
            selection_ended();
            return;
        }
        show_record();
        return;
    }
    skip_stat_record();
    read_next_stat_record(g_typedb.loaded);
    if (u.stat_end) {
        selection_ended();
        return;
    }
    show_record();
}

void UtilView1::back() {
    if (!back_) return;
    // A failed step only beeps. The read below is done either way, and the end test after it
    // decides what is shown.
    if (!step_back_stat_record(g_typedb.loaded)) QApplication::beep();
    read_next_stat_record(g_typedb.loaded);
    // Leaving the ended state turns Include and Skip on again. If the read has met the end once
    // more, selection_ended() reverses this just below.
    if (continue_) {
        continue_ = false;
        include_ = skip_ = true;
    }
    if (u.stat_end) {
        selection_ended();
        return;
    }
    show_record();
}

void UtilView1::results() {
    if (!results_enabled()) return;
    UtilFrame5 page;
    run_over(frame(), page);
    invalidate();
}

void UtilView1::on_timer(int id) {
    if (id != kCollectTimer) return;
    // Drawn at display rate: one page a slice, of the last record the slice
    // took. A slice that runs out of time stops before reading on, so that
    // record is still the current one; one read past (the end, or a record
    // outside the suppress limits) is read again.
    LoadedType& loaded = g_typedb.loaded;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kCollectSliceMs);
    // File offset of the last record this slice included; -1 means none, and then no new curves
    // are drawn.
    std::int64_t taken = -1;
    bool taken_is_current = false;
    for (;;) {
        // The flag outlives the slice: the read that follows a collected record is put off to the
        // next pass or the next slice, so the record can still be drawn in between.
        if (read_on_) {
            read_next_stat_record(loaded);
            read_on_ = false;
        }
        if (u.stat_end) break;
        const std::int64_t included = u.stat_included;
        collect_stat_record(loaded);
        read_on_ = true;
        // Whether the record was included is seen from the counter. If A is included and then B is
        // left out, taken still points to A but A is no longer current, so its curves are read
        // again before drawing.
        taken_is_current = u.stat_included != included;
        if (taken_is_current) {
            taken = u.stat_record_offset;
            note_shown_stat_record();
        }
        // Tested only after a record has been handled, so each slice moves on even if one record
        // takes longer than the slice.
        if (std::chrono::steady_clock::now() >= until) break;
    }
    settle_stat_sums();
    const bool shown =
        taken >= 0 && (taken_is_current || reread_stat_curves(loaded, u.stat_file, taken));
    if (u.stat_end) {
        kill_timer(kCollectTimer);
        continue_ = true;
    }
    if (!shown) {
        // The last slice may include nothing, yet the counters can have changed since the picture
        // was made.
        if (u.stat_end) draw_status(backing_image());
        return;
    }
    record_pending_ = true;
    invalidate();
    // Drawn now: the next slice reads on, which changes the current record.
    if (!widget()->size().isEmpty()) draw_now();
}

void UtilView1::stop() {
    kill_timer(kCollectTimer);
}

void UtilView1::print() {
    // Must be off while the picture is saved, since on_draw does nothing when it is set, and on
    // while printing runs.
    printing_ = false;
    save_view_image(this, g_app.home_path);
    printing_ = true;
    ui::print_view(*this);
    printing_ = false;
}

bool UtilView1::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void UtilView1::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    print_stored_image(dc, info);
}

// --- the result page -----------------------------------------------------------------

UtilView5::UtilView5() {
    SetScrollSizes({11520, 15120});
}

void UtilView5::on_draw(ui::DrawContext& dc) {
    const ui::Font previous = dc.select_font(page_font());
    const ui::TextMetrics tm = dc.text_metrics();
    // Negative because rows run down the page towards lower y values: with a line height of 250,
    // row 3 is drawn at -750. on_print uses the character width kept here for its header.
    line_height_ = static_cast<short>(-(tm.height + tm.external_leading));
    char_width_ = static_cast<short>(tm.max_char_width);
    for (const ResultPageLine& line : stat_result_page_lines(g_typedb.loaded))
        dc.text_out({line.column * char_width_, line.row * line_height_}, line.text);
    dc.select_font(previous);
}

bool UtilView5::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void UtilView5::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    // Fractions by which the page is shrunk, one for each font size. They grow with the font, so
    // print comes out nearly equal in size: 200 / 5.5 is about 36.4, 250 / 6.8 about 36.8 and 300
    // / 8.25 about 36.4.
    static constexpr int kScale[5][2] = {{11, 2}, {12, 2}, {34, 5}, {15, 2}, {33, 4}};
    ui::Font bold = page_font();
    bold.weight = 700;
    const ui::Font previous = dc.select_font(bold);
    // Set before the extents are scaled, because a fixed mapping mode would ignore the scaling.
    // Both axes get the same fraction, which keeps the letters in proportion.
    dc.set_map_mode(ui::MapMode::Isotropic);
    const auto& f = kScale[std::clamp(g_settings.font_size_setting, 0, 4)];
    dc.scale_window_ext(f[0], f[1], f[0], f[1]);
    dc.text_out({8 * char_width_, 0}, stat_result_print_header(sys::make_date_stamp()));
    dc.select_font(previous);
    page_rect_ = info.draw_rect;
    SetScrollSizes({page_rect_.width(), -page_rect_.height()});
    ui::ScrollView::on_print(dc, info);
}

UtilFrame5::UtilFrame5() : ui::Frame(IDR_UTIL_RESULTS) {
    set_text("Utility - Test Results");
    auto view = std::make_unique<UtilView5>();
    // Taken before ownership moves to the host and then to the frame; the commands below use this
    // pointer.
    view_ = view.get();
    set_view(std::make_unique<HostView>(std::move(view)));
    owner_menu_ = make_owner_drawn_menu(*this);
    on_command(ID_UTIL5_PRINT, [this] { ui::print_view(*view_); });
    on_command(ID_UTIL_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_UTIL5_EXIT, [this] { close(); });
}

void UtilFrame5::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

// --- the stepping frame ---------------------------------------------------------

UtilFrame1::UtilFrame1(StatPage& page) : ui::Frame(IDR_UTIL_STEPPING) {
    set_text("Utility functions");
    auto view = std::make_unique<UtilView1>(page);
    view_ = view.get();
    set_view(std::move(view));
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(toolbar_id(ids::utility_toolbar::kToolbar));
    create_status_bar();
    // Marks that the selection begun by the caller still has to be finished; release_selection()
    // clears it.
    files_held_ = true;
    // Only the Continue command sets this to 1, so closing the window in another way keeps the
    // statistics window from opening.
    u.stat_continue = 0;
    // Through invoke: with the sanitizer's vptr check, GCC 12 takes view_ in
    // view_->*act inside a lambda from the closure instead of this.
    auto bind = [this](int id, void (UtilView1::*act)(), bool (UtilView1::*enabled)() const) {
        on_command(id, [this, act] {
            std::invoke(act, view_);
            update_commands();
        });
        on_update(
            id, [this, enabled](ui::CommandState& st) { st.enable(std::invoke(enabled, view_)); });
    };
    bind(ID_UTIL_INCLUDE, &UtilView1::include, &UtilView1::include_enabled);
    bind(ID_UTIL_SKIP, &UtilView1::skip, &UtilView1::skip_enabled);
    bind(ID_UTIL_BACK, &UtilView1::back, &UtilView1::back_enabled);
    bind(ID_UTIL_RESULTS, &UtilView1::results, &UtilView1::results_enabled);
    on_command(ID_UTIL_CONTINUE, [this] {
        u.stat_continue = 1;
        // By hand the user may continue before the last record, so the selection is ended first.
        // It must still be open for that, hence before release_selection().
        if (manual()) end_stat_selection();
        release_selection();
        destroy_window();
    });
    on_update(ID_UTIL_CONTINUE, [this](ui::CommandState& st) {
        st.enable(u.stat_included >= 1 && view_->continue_enabled());
    });
    on_command(ID_UTIL1_PRINT, [this] { view_->print(); });
    on_command(ID_UTIL_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_UTIL1_EXIT, [this] { close(); });
}

// Covers ways out that pass neither Continue nor on_close. The view still exists here, as it goes
// only after this body has run.
UtilFrame1::~UtilFrame1() {
    release_selection();
}

void UtilFrame1::release_selection() {
    // The timer is stopped first, so no further slice can read from a selection that is being
    // finished.
    view_->stop();
    if (!files_held_) return;
    // Cleared before the work, so a second call, as when the destructor follows on_close, neither
    // finishes nor reports twice.
    files_held_ = false;
    finish_stat_selection(g_typedb.loaded);
    report_damaged_stat_records();
}

void UtilFrame1::on_close() {
    release_selection();
    destroy_window();
}

void UtilFrame1::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

// --- the statistics view ------------------------------------------------------------

UtilView2::UtilView2(const StatPage& page)
    : graph::ScreenView(graph::ScreenLayout(graph::ScreenLayout::Readout::None)),
      limit_(u.reject_graph == 0),
      statistics_(u.reject_graph == 0),
      stat_page_(page) {
    g_graph.display_select.noise = 1;
    // Without a picture from the stepping view there are no data to go back to, so the view opens
    // on the statistics and Limit and Statistics stay off.
    statistics_shown_ = u.reject_graph == 1 || !stat_page_.valid;
    if (statistics_shown_) limit_ = statistics_ = false;
    stat_commands_ = statistics_shown_;
}

UtilView2::~UtilView2() {
    auto& ds = g_graph.display_select;
    // These choices are in the shared g_graph, so they would otherwise carry over into the next
    // mode.
    ds.ch_a = ds.ch_b = ds.ch_c = ds.ch_d = ds.c2 = ds.phase = ds.thd = ds.bl = ds.noise = 0;
    // R-23 hidden by Select Curve is shown again by the other modes too.
    ds.r23 = 0;
}

void UtilView2::on_draw(QImage* image) {
    if (printing_) return;
    if (statistics_shown_) {
        draw_statistics_page(image);
        return;
    }
    {
        ui::DrawContext dc(image);
        graph::DrawCanvas canvas(dc);
        lay_out(canvas);
    }
    if (stat_page_.valid) draw_image_into(image, stat_page_.image);
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    draw_status_line(canvas, true);
    // Drawn last, over the stored picture, so switching the limits off needs no more than a
    // repaint without them.
    if (show_limits_) plot(canvas, 1, 0, 0);
}

void UtilView2::limit() {
    if (!limit_) return;
    show_limits_ = !show_limits_;
    invalidate();
}

void UtilView2::statistics() {
    if (!statistics_) return;
    // The limit curves are computed before the page is switched, since the repaint draws from
    // them.
    compute_stat_limit_curves(g_typedb.loaded);
    limit_ = statistics_ = false;
    page_ = true;
    statistics_shown_ = true;
    stat_commands_ = true;
    invalidate();
}

// The reverse of statistics(): the stored picture returns, and the commands that work on the
// statistics are disabled until they are shown again.
void UtilView2::view_data() {
    if (!page_) return;
    statistics_shown_ = false;
    limit_ = statistics_ = true;
    page_ = false;
    stat_commands_ = false;
    invalidate();
}

namespace {
constexpr const char* kNoBestFitChannel =
    "No channel is chosen for the best fit, so no record fits better than another.\n"
    "Choose Ch A, Ch B, Ch C or Ch D under \"Select Best Fit\" in the \"Select Curve \" "
    "dialog (Select).";
}  // namespace

void UtilView2::invert() {
    if (!page_) return;
    g_settings.print_scheme = g_settings.print_scheme ? 0 : 1;
    invalidate();
}

void UtilView2::print() {
    save_view_image(this, g_app.home_path);
    printing_ = true;
    ui::print_view(*this);
    printing_ = false;
    // on_draw did nothing while printing, so a paint asked for in that time is made up here.
    invalidate();
}

void UtilView2::find() {
    if (!stat_commands_) return;
    if (!best_fit_channel_chosen()) {
        message_box(kNoBestFitChannel, "Best Fit", BoxIcon::Information);
        return;
    }
    // Sixteen blanks and an end mark, so a search that finds nothing does not leave the serial of
    // an earlier one.
    std::memset(u.stat_best_serial, ' ', 16);
    u.stat_best_serial[16] = 0;
    // The search is given the list by its path, so entries still in the buffer have to be in the
    // file first.
    u.find_list.flush();
    // Any result but 0 ends the command with no window opened.
    if (find_best_fit_record(g_typedb.loaded, stat_work_path(kFindListName).c_str(),
                             read_included_records) != 0)
        return;
    open_best_fit_window(*frame());
    invalidate();
}

void UtilView2::cursor() {
    if (!stat_commands_) return;
    open_new_limits_window(*frame());
    // The statistics again, with the limits as window 4 left them.
    invalidate();
}

void UtilView2::select() {
    if (!stat_commands_) return;
    UtilSelectC8 dialog;
    dialog.run_modal();
    // Cancel too: the channel boxes it left are what the graphs show.
    dialog.apply_selection();
    // The choice is applied before the limits are computed, so the curves and the repaint both
    // follow it.
    set_c_mode_from_choice();
    compute_stat_limit_curves(g_typedb.loaded);
    statistics_shown_ = true;
    invalidate();
}

void UtilView2::save() {
    if (!stat_commands_) return;
    // The code is asked for only when access is 0, and access returns to 0 at the end whether or
    // not the type was saved, so the next save asks again.
    if (g_settings.setup_access == 0) ask_setup_key_code(g_app.home_path);
    if (g_settings.setup_access == 1) {
        // Filled in only while the dialog runs and set back to 0 afterwards, so the saved type
        // gets the value but the loaded one does not keep it.
        g_typedb.loaded.setup.PULS_ON[0][0] = u.util_puls_on;
        UtilSaveAi dialog;
        dialog.run_modal();
        g_typedb.loaded.setup.PULS_ON[0][0] = 0;
        invalidate();
    }
    g_settings.setup_access = 0;
}

bool UtilView2::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void UtilView2::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    print_stored_image(dc, info);
}

// --- the statistics frame -----------------------------------------------------------

UtilFrame2::UtilFrame2(const StatPage& page) : ui::Frame(IDR_UTIL_STATISTICS) {
    set_text("Utility - Process Statistical Data");
    // -1 in each group means no part is marked, so marks from an earlier run do not reach this
    // one.
    for (int g = 0; g < GROUP_COUNT; ++g) u.limit_part_start[g] = u.limit_part_end[g] = -1;
    // The statistics of what was included, before the view first paints.
    compute_stat_mean_curves(g_typedb.loaded);
    sum_stat_curves(g_typedb.loaded);
    // On the other route the limit curves wait until the Statistics command asks for them.
    if (u.reject_graph == 1) compute_stat_limit_curves(g_typedb.loaded);
    auto view = std::make_unique<UtilView2>(page);
    view_ = view.get();
    set_view(std::move(view));
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(toolbar_id(ids::process_stat_toolbar::kToolbar));
    create_status_bar();
    // Through invoke: with the sanitizer's vptr check, GCC 12 takes view_ in
    // view_->*act inside a lambda from the closure instead of this.
    auto bind = [this](int id, void (UtilView2::*act)(), bool (UtilView2::*enabled)() const) {
        on_command(id, [this, act] {
            std::invoke(act, view_);
            update_commands();
        });
        on_update(
            id, [this, enabled](ui::CommandState& st) { st.enable(std::invoke(enabled, view_)); });
    };
    bind(ID_UTIL_LIMIT, &UtilView2::limit, &UtilView2::limit_enabled);
    bind(ID_UTIL_STATISTICS, &UtilView2::statistics, &UtilView2::statistics_enabled);
    bind(ID_UTIL_VIEW_DATA, &UtilView2::view_data, &UtilView2::page_enabled);
    bind(ID_UTIL2_INVERT, &UtilView2::invert, &UtilView2::page_enabled);
    bind(ID_UTIL_FIND, &UtilView2::find, &UtilView2::stat_commands_enabled);
    bind(ID_UTIL_CURSOR, &UtilView2::cursor, &UtilView2::stat_commands_enabled);
    bind(ID_UTIL_SELECT, &UtilView2::select, &UtilView2::stat_commands_enabled);
    bind(ID_UTIL_SAVE, &UtilView2::save, &UtilView2::stat_commands_enabled);
    on_command(ID_UTIL2_PRINT, [this] { view_->print(); });
    on_command(ID_UTIL_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_UTIL2_EXIT, [this] { close(); });
}

void UtilFrame2::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

// --- the processing --------------------------------------------------------------------

void open_stat_data_windows(ui::Window* opener, int channel, char collect_mode, int kind) {
    u.collect_mode = collect_mode;
    u.stat_mode = static_cast<std::int16_t>(kind);
    // C2 has no group of its own here: it is shown as group C with C mode 2. A negative channel
    // falls back to group 0. Group C gives mode 1, and so does any other channel when C2 is not
    // enabled; with C2 enabled, those give mode 0.
    u.util_group = static_cast<std::int16_t>(channel == GROUP_C2 ? GROUP_C : std::max(0, channel));
    u.util_c_mode = channel == GROUP_C2 ? 2
                    : (channel == GROUP_C || g_typedb.loaded.setup.group_enabled[0][GROUP_C2] != 1)
                        ? 1
                        : 0;
    // The plotter draws the statistics curves from the utility's work area.
    static std::int16_t* curves = nullptr;
    // Fetched again on each call, since the buffer may have moved since the last one. The pointer
    // is static because its own address is what the plotter is given.
    curves = u.stat_curves.data();
    // And the new-limits window's part marks.
    StatisticsSources sources;
    sources.curves = &curves;
    sources.select_start = u.limit_part_start;
    sources.select_end = u.limit_part_end;
    // Held until this function returns, so both windows draw with these sources.
    const HeldStatisticsSources held(sources);
    u.stat_continue = 0;
    // The stepping window's last page, shown again under the statistics.
    StatPage page;
    begin_stat_selection(g_typedb.loaded);
    if (u.reject_graph == 1) {
        collect_under_work_box("\nPlease wait - processing data", opener);
        // No stepping frame exists on this route to finish the selection or to set stat_continue,
        // so both are done here.
        finish_stat_selection(g_typedb.loaded);
        report_damaged_stat_records();
        u.stat_continue = 1;
        if (u.stat_included == 0) message_box("No record found", "Z950", BoxIcon::Information);
    } else {
        g_typedb.loaded.setup.N_ON[0][0] = 0;
        g_typedb.loaded.setup.H_ON[0][0] = 0;
        show_processed_groups_unscaled();
        reset_marker_lines();
        UtilFrame1 stepping(page);
        run_over(opener, stepping);
    }
    // Neither a stepping window closed without Continue nor a run that included nothing gets to
    // the statistics.
    if (u.stat_continue == 1 && u.stat_included >= 1) {
        show_processed_groups_unscaled();
        UtilFrame2 statistics(page);
        run_over(opener, statistics);
    }
    // Reached on both routes, whether or not the statistics window was opened.
    close_stat_selection(g_typedb.loaded);
}
