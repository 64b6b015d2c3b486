/*
 * Runs the two graph windows opened from the statistics: one shows the best-fitting record, the
 * other edits the limit curves over a marked part. Both views work on the shared graph state,
 * which their constructors set up before the first paint. Cursor, curve and zoom commands go out
 * with a copy of the loaded type that has the processed groups enabled, while limit edits go to
 * the loaded type itself. The frames bind menu ids to view methods and refresh the command states
 * after each one.
 */
#include "utility/gui/limit_windows.h"
#include "resources/utility_windows2_ids.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/gui/placement.h"
#include "graph/colours.h"
#include "graph/cursor.h"
#include "graph/graph_state.h"
#include "graph/gui/draw_canvas.h"
#include "graph/layout.h"
#include "graph/plotter.h"
#include "graphcmd/commands.h"
#include "platform/ui/print.h"
#include "settings/settings_state.h"
#include "typedb/typedb_state.h"
#include "utility/gui/processed_groups.h"
#include "utility/new_limits.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;
auto& gv = g_graph.view;

// The count is held within 0 to MAX_POINTS before it places the cursor or maps a mouse position,
// so a negative count in the type acts as 0.
int point_count() {
    return std::clamp<int>(g_typedb.loaded.setup.POINT[0], 0, MAX_POINTS);
}

// A variant other than 1 or 2 falls back to v0: with (32, 40, 48), variant 1 gives 40 and variant
// 7 gives 32.
int by_variant(int v0, int v1, int v2, int variant) {
    return variant == 2 ? v2 : (variant == 1 ? v1 : v0);
}

// 0 when the statistics show one group alone, else 1: a curve step then
// checks whether its panel needs another grid scale.
bool multi_group_display() {
    // Entries equal to 1 are counted. One such entry gives false; two give true, and so does none
    // at all.
    int shown = 0;
    for (std::int16_t g : u.stat_groups) shown += g == 1 ? 1 : 0;
    return shown != 1;
}

// A paint starts on a blank image: the plotter draws the group's include
// marks anew.
void forget_drawn_include_marks(int group) {
    if (group >= 0 && group < 4)
        g_graph.include_marks[0][group] = g_graph.include_marks[1][group] = -1;
}

// What the graph state holds when either window opens.
void open_graph_state(int draw_mode) {
    // The cursor starts on the middle point, so 100 points put it on 50, and in the group kept in
    // util_group.
    graph::open_cursor_view(0, point_count() / 2, u.util_group, draw_mode);
    gv.show_overlays = 0;
    gv.grid_mode = 0;
}

// The handler keeps references to the frame and the view, so both must live as long as the
// binding. The view qualifies because the frame owns it.
template <class Frame, class View, class Act>
void bind(Frame& frame, View& view, int id, Act act) {
    frame.on_command(id, [&frame, &view, act] {
        (view.*act)();
        // An action can change what is allowed next, such as a zoom or a new mark, so the command
        // states are asked again after it.
        frame.update_commands();
    });
}

template <class Frame, class View, class Act, class Enabled>
void bind(Frame& frame, View& view, int id, Act act, Enabled enabled) {
    bind(frame, view, id, act);
    frame.on_update(id, [&view, enabled](ui::CommandState& st) { st.enable((view.*enabled)()); });
}

}  // namespace

// --- shared --------------------------------------------------------------------------

namespace {

graph::GraphCursorInput::Rules cursor_rules(int wheel_step) {
    graph::GraphCursorInput::Rules r;
    r.page_up_needs_all_panels = false;
    // The best-fit view passes 240 and the new-limits view 60, so the latter steps a curve on a
    // quarter of the wheel travel.
    r.wheel_step = wheel_step;
    return r;
}

}  // namespace

UtilGraphView::UtilGraphView(int view_kind, int wheel_step)
    : GraphCursorView(cursor_rules(wheel_step), view_kind), view_kind_(view_kind) {
    // The speed commands follow the fast cursor as the previous window left it.
    items_.open(gv.panel_count, gv.fast_cursor != 0);
    set_display_variant(u.util_c_mode);
}

// The copy is built anew for each command, so panel and curve steps follow the groups currently in
// the statistics.
void UtilGraphView::command(int code) {
    set_display_variant(u.util_c_mode);
    LoadedType shown = with_processed_groups(g_typedb.loaded);
    send(shown, code);
}

// cursor_stepped comes after the command so that a derived view reads the new cursor point; the
// new-limits view refreshes its mark commands there.
void UtilGraphView::cursor_left() {
    command(kCursorLeft);
    cursor_stepped();
}

void UtilGraphView::cursor_right() {
    command(kCursorRight);
    cursor_stepped();
}

void UtilGraphView::step_curve(int code) {
    command(code);
}

void UtilGraphView::next_curve() {
    step_curve(kNextCurve);
}

void UtilGraphView::previous_curve() {
    step_curve(kPreviousCurve);
}

// panel_changed must follow the command, because it reads the group of the panel just reached.
void UtilGraphView::next_panel() {
    command(kNextPanel);
    panel_changed();
    gv.mouse_selected = 0;
}

void UtilGraphView::cursor_moved() {
    command(kRepaint);
}

// view_kind is cleared only after the command has run. The new-limits view sets it to 1 once this
// returns, so its own assignment has to stay behind the call.
void UtilGraphView::zoom(int code) {
    command(code);
    gv.view_kind = 0;
    invalidate();
}

void UtilGraphView::zoom_in() {
    if (items_.take_zoom_in(gv.single_panel)) zoom(kZoomIn);
}

void UtilGraphView::zoom_out() {
    zoom(kZoomOut);
    items_.zoomed_out();
}

void UtilGraphView::toggle_fast() {
    command(kFastMode);
    items_.toggle_speed();
}

// Sends the same command as cursor_fast; the two differ in the speed they record in items_, which
// feeds the enabled state of the menu entries.
void UtilGraphView::cursor_normal() {
    command(kFastMode);
    items_.set_speed(false);
}

void UtilGraphView::cursor_fast() {
    command(kFastMode);
    items_.set_speed(true);
}

// The scheme flips between 0 and 1, and a value other than 1 becomes 1. It is kept in the
// settings, so it outlasts the window.
void UtilGraphView::invert() {
    g_settings.print_scheme = g_settings.print_scheme == 1 ? 0 : 1;
    invalidate();
}

void UtilGraphView::print() {
    print_view();
}

int UtilGraphView::point_in_group(int g, int x) const {
    return graph::point_in_group_column(g, x, point_count());
}

// Paints in layers: panels, curves, legend, replace prompt, cursor label and, for the best-fit
// window, the line on the record. Later layers lie over earlier ones, so their order matters.
void UtilGraphView::draw_graph(QImage* image, int layout_group, bool check_scale) {
    ui::DrawContext dc(image);
    graph::DrawCanvas canvas(dc);
    LoadedType shown = with_processed_groups(g_typedb.loaded);
    layout_graph_panels(shown, canvas, gv.single_panel, u.util_c_mode, 0, 0, layout_group, 0, 2, 0);
    if (check_scale) {
        // The first layout passes curve 0. A second one with the selected curve follows when no
        // stored scale is found or when it differs from the present one: stored 10 against 20 now
        // lays out again, 10 against 10 does not.
        double stored = 0, now = 0;
        if (!stored_grid_scale(shown, gv.selected_group, view_kind_, 0, stored, now) ||
            stored != now)
            layout_graph_panels(shown, canvas, gv.single_panel, u.util_c_mode, 0, 0, layout_group,
                                gv.selected_curve, 2, 0);
    }
    // Every paint starts on a blank image: nothing saved under the cursor.
    discard_cursor_background();
    // The request starts from the shared view state; the fields set after it override that state
    // for these windows, with -1 as the part mark's point.
    PlotRequest r = plot_request_from_view_state(0, 0, 0, 2, 0);
    r.grid_mode = 0;
    r.channel_c_view = u.util_c_mode;
    r.part_mark_mode = 0;
    r.part_mark_point = -1;
    draw_graph_curves(shown, canvas, r);
    draw_curve_legend(shown, canvas, gv.selected_curve, gv.selected_group, gv.system, 0);
    if (gv.replace_mode == 1) draw_replace_prompt(canvas, view_kind_);
    canvas.select_graph_font();
    draw_fast_cursor_label(canvas);
    if (view_kind_ == kBestFitView) {
        // These colours serve the record line only; the previous ones are kept and put back after
        // it.
        const graph::Rgb bk = canvas.set_bk_colour(graph::colour_white);
        const graph::Rgb fg = canvas.set_text_colour(graph::g_background_colour);
        const int y = gv.area_bottom2 + 20;
        // At most 16 bytes of the serial are read, so a full field without a terminator does not
        // run on into other memory.
        const std::string line =
            "Tot:" + std::to_string(u.stat_best_total) + "/" + std::to_string(u.stat_total) +
            "     No:" + std::to_string(u.stat_best_seq) + "/" + std::to_string(u.stat_included) +
            "     Sn:" + std::string(u.stat_best_serial, strnlen(u.stat_best_serial, 16));
        canvas.text_out(by_variant(32, 40, 48, g_app.dialog_variant), y, line);
        // The date is placed back from the right edge, so in an area 136 wide or less it is left
        // out rather than crowded into the text on the left.
        if (gv.area_right2 - gv.area_right1 > 136)
            canvas.text_out(gv.area_right2 - by_variant(112, 140, 168, g_app.dialog_variant), y,
                            std::string("Date: ") + u.stat_prev_text);
        canvas.set_text_colour(fg);
        canvas.set_bk_colour(bk);
    }
    canvas.restore_font();
}

// --- the best-fit view ----------------------------------------------------------------

UtilView3::UtilView3() : UtilGraphView(kBestFitView, 240) {
    open_graph_state(0);
    gv.stat_view = 5;
    gv.line_start_value = -1;
    gv.replace_mode = 0;
    const int g = u.util_group;
    // The starting curve is settled by the first case that fits. Group C takes 37 in C mode 2,
    // else 3. For other groups phase is asked before THD, so 45 wins when both are on with their
    // panel setting at 2; with neither, curve 3 is used.
    if (g == GROUP_C)
        gv.selected_curve = u.util_c_mode == 2 ? 37 : 3;
    else if (g_typedb.loaded.setup.P_ON[0][0] == 1 && g_graph.phase_own_panel == 2)
        gv.selected_curve = 45;
    else if (g_typedb.loaded.setup.T_ON[0][0] == 1 && g_graph.thd_own_panel == 2)
        gv.selected_curve = 53;
    else
        gv.selected_curve = 3;
}

// Without a usable image nothing is painted. Unlike the new-limits view, this one passes group 0
// to the layout and asks for no scale check.
void UtilView3::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    draw_graph(image, 0, false);
}

// --- the new-limits view --------------------------------------------------------------

UtilView4::UtilView4() : UtilGraphView(kNewLimitsView, 60) {
    // The order counts: the group must be open before a first curve can be found for it, and the
    // curve must be settled before the Replace and Include states are worked out.
    open_graph_state(1);
    gv.replace_mode = 1;
    gv.selected_curve = static_cast<std::int16_t>(
        first_new_limits_curve(g_typedb.loaded, gv.selected_group, gv.selected_curve));
    gv.stat_view = 6;
    update_mark_commands();
    update_limit_commands();
}

UtilView4::~UtilView4() {
    // The statistics window and a later new-limits window go on with it.
    u.util_group = gv.selected_group;
}

void UtilView4::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    const int g = gv.selected_group;
    forget_drawn_include_marks(g);
    draw_graph(image, g, check_scale_);
    update_limit_commands();
    // The scale check is spent by one paint; later repaints skip the second layout until a zoom or
    // curve step asks again.
    check_scale_ = false;
}

// Start, End and Reset depend on the group and the cursor point, so this has to run after either
// changes.
void UtilView4::update_mark_commands() {
    const MarkCommands m = mark_commands(gv.selected_group, gv.cursor_point);
    start_ = m.start;
    end_ = m.end;
    reset_ = m.reset;
}

void UtilView4::update_limit_commands() {
    // The leading :: is needed, because the view's own replace_enabled, which takes no arguments,
    // would hide the free function.
    replace_ = ::replace_enabled(g_typedb.loaded, gv.selected_curve, gv.selected_group);
    include_ = ::include_enabled(g_typedb.loaded, gv.selected_curve, gv.selected_group);
}

void UtilView4::cursor_stepped() {
    update_mark_commands();
}

// With several groups shown, the flag is up only while the command runs: a paint made during it
// checks the scale, a later one does not. The limit commands are updated last because they depend
// on the curve just reached.
void UtilView4::step_curve(int code) {
    check_scale_ = multi_group_display();
    if (check_scale_) request_rescale();
    command(code);
    check_scale_ = false;
    update_limit_commands();
}

void UtilView4::panel_changed() {
    update_mark_commands();
    update_limit_commands();
    u.util_group = gv.selected_group;
}

void UtilView4::cursor_moved() {
    command(kRepaint);
    update_mark_commands();
}

// view_kind is set to 1 after zoom(), which has just cleared it to 0. The scale check is requested
// even when take_zoom_in refuses the step.
void UtilView4::zoom_in() {
    gv.mouse_selected = 0;
    if (items_.take_zoom_in(gv.single_panel)) {
        reset_include_marks();
        zoom(kZoomIn);
        gv.view_kind = 1;
    }
    check_scale_ = multi_group_display();
}

void UtilView4::zoom_out() {
    gv.mouse_selected = 0;
    reset_include_marks();
    zoom(kZoomOut);
    gv.view_kind = 1;
    // Marks are reset a second time so that anything recorded during the command does not carry
    // over into the next paint.
    reset_include_marks();
    items_.zoomed_out();
    check_scale_ = multi_group_display();
}

// Curves in these ranges are measured in the column of a fixed group, whatever group is selected:
// curve 45 lies in 43 to 50 and uses GROUP_PHASE, while curve 3 goes to the base rule.
int UtilView4::point_at(const LoadedType& loaded, int x) const {
    const int c = gv.selected_curve;
    if (c >= 35 && c <= 42) return point_in_group(GROUP_C2, x);
    if (c >= 43 && c <= 50) return point_in_group(GROUP_PHASE, x);
    if (c >= 51 && c <= 58) return point_in_group(GROUP_THD, x);
    if (c >= 61 && c <= 68) return point_in_group(GROUP_BL, x);
    if (c >= 73 && c <= 80) return point_in_group(GROUP_R23, x);
    return GraphCursorView::point_at(loaded, x);
}

// Digits 1, 2 and 4 set the start, the end and the reset; any other key, 3 included, returns false
// and is not taken here.
bool UtilView4::own_key(graph::GraphKey k) {
    switch (graph::digit_of(k)) {
        case 1:
            select_start();
            return true;
        case 2:
            select_end();
            return true;
        case 4:
            select_reset();
            return true;
        default:
            return false;
    }
}

// Closes every edit of the limits or their marked part. The include marks go first, since the
// redraw asked for at the end must not rely on old ones.
void UtilView4::limits_changed() {
    reset_include_marks();
    update_limit_commands();
    invalidate();
}

// The call returns the curve to select next, and it is stored before limits_changed so that the
// command states are worked out for that curve.
void UtilView4::replace() {
    gv.selected_curve = static_cast<std::int16_t>(replace_limits_with_curve(
        g_typedb.loaded, gv.selected_curve, gv.selected_group, gv.selected_curve));
    limits_changed();
}

void UtilView4::include() {
    include_curve_in_limits(g_typedb.loaded, gv.selected_curve, gv.selected_group);
    limits_changed();
}

// The group indexes the mark arrays, so one outside 0 to GROUP_COUNT - 1 changes nothing.
void UtilView4::select_start() {
    const int g = gv.selected_group;
    if (g < 0 || g >= GROUP_COUNT) return;
    u.limit_part_start[g] = gv.cursor_point;
    limits_changed();
}

void UtilView4::select_end() {
    const int g = gv.selected_group;
    if (g < 0 || g >= GROUP_COUNT) return;
    u.limit_part_end[g] = gv.cursor_point;
    limits_changed();
}

void UtilView4::select_reset() {
    const int g = gv.selected_group;
    if (g < 0 || g >= GROUP_COUNT) return;
    // -1 stands for no mark. Only the selected group loses its marks; the other groups keep
    // theirs.
    u.limit_part_start[g] = u.limit_part_end[g] = -1;
    reset_ = false;
    start_ = end_ = true;
    limits_changed();
}

// --- the frames -------------------------------------------------------------------------

template <class View>
UtilGraphFrame<View>::UtilGraphFrame(int resource, const char* caption, const int (&toolbar)[3],
                                     bool repaint_on_state)
    : ui::Frame(resource), repaint_on_state_(repaint_on_state) {
    set_text(caption);
    auto view = std::make_unique<View>();
    // The plain pointer is taken before ownership moves to the frame, and it stays valid while the
    // frame holds this view.
    view_ = view.get();
    set_view(std::move(view));
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(by_variant(toolbar[0], toolbar[1], toolbar[2], g_app.toolbar_variant));
    create_status_bar();
}

template <class View>
void UtilGraphFrame<View>::on_size(int size_type, int, int) {
    if (repaint_on_state_ && (size_type == ui::kSizeMaximized || size_type == ui::kSizeMinimized))
        invalidate();
    keep_dialog_placement(*this, placement_count_);
}

// Member pointers are taken from the concrete View, so the new-limits window gets its own zoom
// methods here. Commands bound without a test stay available.
template <class View>
void UtilGraphFrame<View>::graph_commands(const GraphIds& id) {
    View& v = *view_;
    bind(*this, v, id.zoom_in, &View::zoom_in, &View::zoom_in_enabled);
    bind(*this, v, id.zoom_out, &View::zoom_out, &View::zoom_out_enabled);
    bind(*this, v, id.normal, &View::cursor_normal, &View::normal_enabled);
    bind(*this, v, id.fast, &View::cursor_fast, &View::fast_enabled);
    bind(*this, v, id.next_ch, &View::next_panel);
    bind(*this, v, id.left, &View::cursor_left);
    bind(*this, v, id.right, &View::cursor_right);
    bind(*this, v, id.up, &View::next_curve);
    bind(*this, v, id.down, &View::previous_curve);
    bind(*this, v, id.invert, &View::invert);
    bind(*this, v, id.print, &View::print);
    this->on_command(ID_UTIL34_PRINT_SETUP, [] { ui::print_setup(); });
    this->on_command(id.exit, [this] { this->close(); });
}

// The template bodies are in this source file, so each view type needs an instantiation here for
// the frame's members to link elsewhere.
template class UtilGraphFrame<UtilView3>;
template class UtilGraphFrame<UtilView4>;

UtilFrame3::UtilFrame3()
    : UtilGraphFrame(IDR_UTIL_BEST_FIT, "Utility - Best Fit", ids::best_fit_toolbar::kToolbar,
                     false) {
    // The ids must follow the field order of GraphIds: all are ints, so two swapped ones would
    // compile and trigger each other's action.
    graph_commands({ID_UTIL3_ZOOM_IN, ID_UTIL3_ZOOM_OUT, ID_UTIL3_NORMAL, ID_UTIL3_FAST,
                    ID_UTIL3_NEXT_CH, ID_UTIL3_LEFT, ID_UTIL3_RIGHT, ID_UTIL3_UP, ID_UTIL3_DOWN,
                    ID_UTIL3_INVERT, ID_UTIL3_PRINT, ID_UTIL3_EXIT});
}

UtilFrame4::UtilFrame4()
    : UtilGraphFrame(IDR_UTIL_NEW_LIMITS, "Utility - Process Statistical Data",
                     ids::new_limits_toolbar::kToolbar, true) {
    graph_commands({ID_UTIL4_ZOOM_IN, ID_UTIL4_ZOOM_OUT, ID_UTIL4_NORMAL, ID_UTIL4_FAST,
                    ID_UTIL4_NEXT_CH, ID_UTIL4_LEFT, ID_UTIL4_RIGHT, ID_UTIL4_UP, ID_UTIL4_DOWN,
                    ID_UTIL4_INVERT, ID_UTIL4_PRINT, ID_UTIL4_EXIT});
    UtilView4& v = *view_;
    bind(*this, v, ID_UTIL4_REPLACE, &UtilView4::replace, &UtilView4::replace_enabled);
    bind(*this, v, ID_UTIL4_INCLUDE, &UtilView4::include, &UtilView4::include_enabled);
    bind(*this, v, ID_UTIL4_START, &UtilView4::select_start, &UtilView4::start_enabled);
    bind(*this, v, ID_UTIL4_END, &UtilView4::select_end, &UtilView4::end_enabled);
    bind(*this, v, ID_UTIL4_RESET, &UtilView4::select_reset, &UtilView4::reset_enabled);
}

void open_best_fit_window(ui::Window& opener) {
    UtilFrame3 frame;
    open_mode_window(opener, frame);
}

// The frame is local and ends once the window has closed; its view's destructor then leaves the
// selected group in util_group for the opener.
void open_new_limits_window(ui::Window& opener) {
    UtilFrame4 frame;
    open_mode_window(opener, frame);
}
