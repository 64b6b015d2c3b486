/*
 * Lets the operator test units, look at results and manage statistics from one window. Menu
 * commands and start codes polled on a timer both lead to run_command, which tests one unit on a
 * worker thread while the view shows a frozen picture. The view paints from the loaded type data,
 * so commands change that data or run_state, refresh the command states and then redraw or write a
 * note over the picture. Polling is held back during a test, a child window or the number dialog,
 * so that a second test cannot start inside the first. start_run_window wraps the frame and
 * restores the graph display afterwards.
 */
#include "run/gui/run_mode_window.h"
#include "resources/run_mode_ids.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <utility>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "app/gui/placement.h"
#include "app/gui/view_image.h"
#include "engine/audio_engine.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/instrument_outputs.h"
#include "graph/graph_state.h"
#include "platform/ui/worker.h"
#include "run/gui/run_cursor_window.h"
#include "run/gui/run_results_window.h"
#include "run/gui/run_statistics_window.h"
#include "run/run_screen_source.h"
#include "run/run_state.h"
#include "run/serial_numbers.h"
#include "run/stat_commands.h"
#include "run/whole_appends.h"
#include "rundisplay/gui/run_painter.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/typedb_state.h"

namespace {

// With this option on, run_command neither clears the drawing area nor shows the running notice.
constexpr int kP34GraphDelay = 34;
// Every start handled restarts the polling at 100 ms, View and Exit View
// at 200 ms.
constexpr int kPollMs = 100, kViewPollMs = 200;

rundisplay::RunGrid grid_of(const QImage& image) {
    return rundisplay::run_grid_for_client(image.width(), image.height());
}

rundisplay::RunFont table_font(const rundisplay::RunGrid& g) {
    return g.large() ? rundisplay::RunFont::Large : rundisplay::RunFont::Graph;
}

// The drawing area: the client area below the toolbar's strip, inside the
// frame's edges.
ui::Rect run_area(const ui::Rect& client) {
    // A client area from 0, 0 to 800, 600 gives 2, 32 to 798, 578.
    return {client.left + 2, client.top + 32, client.right - 2, client.bottom - 22};
}

}  // namespace

// --- the view ----------------------------------------------------------------

RunView1::RunView1()
    : rundisplay::RunTablesView([] { return current_run_screen_state(g_typedb.loaded); }) {}

void RunView1::on_draw(QImage* image) {
    if (!image || image->isNull()) return;
    // A redraw replaces the picture the notes were written on, so the list starts again.
    notes_.clear();
    // The frozen picture is drawn unscaled from the top left corner, so a window enlarged during a
    // test shows it at its old size.
    if (testing_) {
        QPainter p(image);
        p.drawImage(0, 0, frozen_);
        return;
    }
    rundisplay::RunTablesView::on_draw(image);
}

// Taken from the size, so that painting only reads.
void RunView1::on_size(int type, int cx, int cy) {
    rundisplay::RunTablesView::on_size(type, cx, cy);
    // The stored size is larger than the view: 796 by 548 is kept as 800 by 600.
    run_state.run_view_height = static_cast<short>(cy + 52);
    run_state.run_view_width = static_cast<short>(cx + 4);
}

// The order matters: draw_now brings the backing image up to date, the deep copy detaches the
// picture from later drawing, and testing_ is set last because on_draw would otherwise paint the
// old frozen picture.
void RunView1::begin_test() {
    draw_now();
    frozen_ = backing_image()->copy();
    testing_ = true;
}

// From here on painting reads the live data again, so the worker must have finished before this is
// called.
void RunView1::end_test() {
    testing_ = false;
    frozen_ = QImage();
}

void RunView1::paint_note(QImage* image, const rundisplay::RunCell& cell) {
    ui::DrawContext dc(image);
    // The grid is taken from the target image, since a note may go onto the backing image and onto
    // the frozen one.
    rundisplay::RunPicture pic(grid_of(*image));
    pic.text(cell.x, cell.y, cell.text, cell.text_colour, cell.back_colour, cell.font);
    rundisplay::paint_run_picture(dc, pic);
}

void RunView1::show_note(const rundisplay::RunCell& cell) {
    // Has to come first: a redraw clears notes_ and paints over the picture, so a note painted or
    // listed before it would be lost.
    draw_now();
    QImage* image = backing_image();
    paint_note(image, cell);
    // A resize while testing redraws from the frozen picture: keep the note.
    if (testing_) paint_note(&frozen_, cell);
    notes_.push_back(cell);
    refresh();
}

// Posted to the GUI thread by run_command's wrapped measurement. The backing image must exist, as
// it is used without a test.
void RunView1::show_running_notice() {
    const rundisplay::RunGrid g = grid_of(*backing_image());
    rundisplay::RunCell c;
    c.x = rundisplay::description_column(g);
    c.y = 7 * g.ru();
    c.text = kRunningText;
    c.text_colour = rundisplay::kWhite;
    c.back_colour = {0, 0, 127};
    c.font = table_font(g);
    show_note(c);
}

void RunView1::erase_area() {
    draw_now();
    const ui::Rect a = run_area(client_rect());
    {
        // The inner block ends the drawing on the backing image before refresh shows it.
        ui::DrawContext dc(backing_image());
        dc.fill_rect(a, ui::Brush{ui::BrushStyle::Solid, ui::rgb(255, 255, 255)});
    }
    refresh();
}

bool RunView1::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void RunView1::on_print(ui::DrawContext& dc, ui::PrintInfo&) {
    // The page is the window as it was when Print was chosen.
    restore_view_image(dc, this, g_app.home_path);
}

// --- the frame ---------------------------------------------------------------

RunFrame1::RunFrame1(UnitLoopStation station)
    : ui::Frame(IDR_RUN_MODE), station_(std::move(station)) {
    set_text("Run Mode");
    set_view(std::make_unique<RunView1>());
    owner_menu_ = make_owner_drawn_menu(*this);
    create_toolbar(dialog_resource(ids::run_mode_toolbar::kToolbar));
    create_status_bar();
    // Paired with close_run_mode in the destructor.
    open_run_mode(g_typedb.loaded);

    // The codes do not follow the menu numbers: Run 1 sends '0', Run 2 sends '2' and Run 3 sends
    // '3'.
    on_command(ID_RUN_1, [this] { run_command('0'); });
    on_command(ID_RUN_2, [this] { run_command('2'); });
    on_command(ID_RUN_3, [this] { run_command('3'); });
    on_command(ID_RUN_VIEW, [this] { view_command(); });
    on_command(ID_RUN_EXIT_VIEW, [this] { exit_view_command(); });
    on_command(ID_RUN_CURSOR, [this] { child_window(start_run_cursor_window); });
    // The position in this array is the chain step, and also the index into
    // run_state.step_enabled. The handlers copy k, since the loop variable is gone when they run.
    const int steps[4] = {ID_RUN_FIRST, ID_RUN_SECOND, ID_RUN_THIRD, ID_RUN_LAST};
    for (int k = 0; k < 4; ++k) {
        on_command(steps[k], [this, k] { step_command(k); });
        on_update(steps[k],
                  [k](ui::CommandState& st) { st.enable(run_state.step_enabled[k] != 0); });
    }
    on_command(ID_RUN_RESET, [this] { reset_command(); });
    on_command(ID_RUN_DELETE, [this] { delete_command(); });
    on_command(ID_RUN_STAT_A, [this] { child_window(start_run_statistics_window); });
    on_command(ID_RUN_STAT_B, [this] { child_window(start_run_results_window); });
    on_command(ID_RUN_USER_NUMBER, [this] { user_number_command(); });
    on_command(ID_RUN_INVERT, [this] {
        g_settings.print_scheme = g_settings.print_scheme == 0 ? 1 : 0;
        view()->invalidate();
    });
    on_command(ID_RUN_PRINT, [this] { print_command(); });
    on_command(ID_RUN_PRINT_SETUP, [] { ui::print_setup(); });
    on_command(ID_RUN_EXIT, [this] { close(); });
    // &Type and &User Code are in the menu but do nothing.
    on_command(ID_RUN_TYPE, [] {});
    on_command(ID_RUN_USER_CODE, [] {});

    // The four step commands are left out because they got their own update handlers above.
    for (int id :
         {ID_RUN_TYPE, ID_RUN_1, ID_RUN_2, ID_RUN_3, ID_RUN_USER_NUMBER, ID_RUN_USER_CODE,
          ID_RUN_VIEW, ID_RUN_EXIT_VIEW, ID_RUN_CURSOR, ID_RUN_RESET, ID_RUN_DELETE, ID_RUN_STAT_A,
          ID_RUN_STAT_B, ID_RUN_INVERT, ID_RUN_PRINT, ID_RUN_PRINT_SETUP, ID_RUN_EXIT})
        on_update(id, [this, id](ui::CommandState& st) { st.enable(enabled(id)); });

    if (external_start_on()) set_timer(kStartTimer, kPollMs);
}

RunFrame1::~RunFrame1() {
    kill_timer(kStartTimer);
    close_run_mode(g_typedb.loaded);
}

bool RunFrame1::enabled(int id) const {
    struct Flag {
        int id;
        int RunCommandEnables::*on;
    };
    // Commands listed here take their state from run_state.run_commands; the rest fall through to
    // the switch.
    static constexpr Flag kFlags[] = {
        {ID_RUN_1, &RunCommandEnables::run1},
        {ID_RUN_2, &RunCommandEnables::run2},
        {ID_RUN_3, &RunCommandEnables::run3},
        {ID_RUN_TYPE, &RunCommandEnables::type},
        {ID_RUN_USER_NUMBER, &RunCommandEnables::user_number},
        {ID_RUN_VIEW, &RunCommandEnables::view},
        {ID_RUN_EXIT_VIEW, &RunCommandEnables::exit_view},
        {ID_RUN_CURSOR, &RunCommandEnables::cursor},
        {ID_RUN_RESET, &RunCommandEnables::reset},
        {ID_RUN_DELETE, &RunCommandEnables::delete_stat},
        {ID_RUN_STAT_A, &RunCommandEnables::stat_a},
        {ID_RUN_STAT_B, &RunCommandEnables::stat_b},
        {ID_RUN_EXIT, &RunCommandEnables::exit},
    };
    for (const Flag& flag : kFlags)
        if (flag.id == id) return run_state.run_commands.*flag.on != 0;
    const auto& f = g_rundisplay.flags;
    switch (id) {
        case ID_RUN_INVERT:
            // Invert needs a result on show, either in the result area or in the view mode.
            return f.result_area == 1 || f.view_mode == 1;
        case ID_RUN_PRINT:
        case ID_RUN_PRINT_SETUP:
            // Starts at 0 and is set by the first run_command that reaches its end, so there is no
            // printing before a unit has been tested.
            return print_enabled_ != 0;
        case ID_RUN_USER_CODE:
        default:
            return false;
    }
}

void RunFrame1::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

// A close request during a test is dropped, not queued, so it has to be made again. Destroying the
// window then would take the view away from under run_command.
void RunFrame1::on_close() {
    // The unit under test is finished first.
    if (ui::worker_running()) return;
    destroy_window();
}

// Prepares the screen, runs the test on a worker thread and waits for it, then either ends the
// window or program or brings commands and picture up to date.
void RunFrame1::run_command(char code) {
    RunView1* v = run_view();
    begin_run_command(code);
    if (!global_option_on(kP34GraphDelay)) v->erase_area();

    // A copy, so that the callbacks set below last for this run. Wrapping station_ itself would
    // add another notice layer with each unit.
    UnitLoopStation st = station_;
    if (!global_option_on(kP34GraphDelay)) {
        // The original callback is kept by value before it is replaced; calling through st inside
        // the wrapper would call the wrapper itself.
        auto measure = st.measure_and_evaluate;
        st.measure_and_evaluate = [measure, v](UnitRecord& rec, int s, int k) {
            // Drawing belongs to the GUI thread, so the worker posts the notice and goes on to
            // measure.
            ui::post_to_gui([v] { v->show_running_notice(); });
            measure(rec, s, k);
        };
    }
    // The two numbers the test passes are ignored; the platform's standard beep is used, posted
    // for the same reason as the notice.
    st.beep = [](int, int) { ui::post_to_gui([] { QApplication::beep(); }); };
    // The view must be frozen before the worker starts to change the data that painting reads.
    v->begin_test();
    // The lambda holds code and st by reference, so this call must not return before the worker is
    // done.
    ui::run_on_worker([&] { run_mode_test(g_typedb.loaded, code, st); });
    v->end_test();
    // A break found by the test ends the program here, its threads joined.
    if (finish_broken_link() || end_program_if_asked()) return;
    // A file that ends in a part of a record takes no further unit.
    if (run_stopped_by_stores()) {
        destroy_window();
        return;
    }

    end_run_command();
    // Reached only when neither early return above was taken.
    print_enabled_ = 1;
    update_commands();
    v->invalidate();
}

// Does nothing with external start off, as the constructor then set no timer.
void RunFrame1::stop_polling() {
    if (external_start_on()) kill_timer(kStartTimer);
}

void RunFrame1::resume_polling(int ms) {
    if (external_start_on()) set_timer(kStartTimer, ms);
}

void RunFrame1::on_timer(int id) {
    if (id != kStartTimer) return;
    // Not while a test, a window opened from here or a box of this poll runs.
    if (ui::worker_running() || polling_held_ || is_destroyed()) return;
    // A test started from poll_start lets further events in while it runs; the flag turns away
    // timer events among them.
    polling_held_ = true;
    poll_start();
    // The poll may have destroyed the window, but the frame object lives on in start_run_window's
    // block, so the member can still be written.
    polling_held_ = false;
}

void RunFrame1::poll_start() {
    send_i2c_enable_begin();
    const char code = poll_start_inputs(g_typedb.loaded, engine_state.run_record);
    // Five codes go on to an action. Anything else returns with the timer untouched, so the next
    // poll comes at the usual interval.
    switch (code) {
        case '0':
        case '2':
        case '5':
        case 'D':
        case 'W':
            break;
        default:
            return;
    }
    // Stopped for the length of the action and set again at the end, so the interval counts from
    // when the action is finished.
    kill_timer(kStartTimer);
    if (code == '5') {
        // Start code '5' becomes run code '3', and only with a third system set; otherwise nothing
        // runs and polling simply resumes.
        if (g_settings.third_system != 0) run_command('3');
    } else if (code == '2') {
        run_command('2');
    } else if (code == '0') {
        run_command('0');
    } else if (global_option_on(30) &&
               (global_option_on(7) || global_option_on(14) || global_option_on(18))) {
        // Only 'D' and 'W' get this far, and they need option 30 together with 7, 14 or 18. The
        // last argument is false here, where the menu's delete passes true.
        if (delete_last_unit(g_typedb.loaded, code, false)) note_deleted();
        update_commands();
    }
    // run_command can destroy the window, and a destroyed one gets no new timer.
    if (!is_destroyed()) set_timer(kStartTimer, kPollMs);
}

void RunFrame1::view_command() {
    stop_polling();
    enter_result_view();
    // Wipes the old picture at once, ahead of the redraw asked for in the next line.
    run_view()->erase_area();
    run_view()->invalidate();
    update_commands();
    resume_polling(kViewPollMs);
}

void RunFrame1::exit_view_command() {
    stop_polling();
    exit_result_view(g_typedb.loaded);
    run_view()->invalidate();
    update_commands();
    resume_polling(kViewPollMs);
}

void RunFrame1::step_command(int step) {
    stop_polling();
    // The step is 0 to 3, in the order the constructor gave the four commands.
    show_chain_step(g_typedb.loaded, step);
    run_view()->invalidate();
    update_commands();
    resume_polling(kViewPollMs);
}

void RunFrame1::reset_command() {
    if (run_stat_command(g_typedb.loaded, engine_state.run_record, 'R',
                         engine_state.run_record.stat_step)) {
        const rundisplay::RunGrid g = grid_of(*run_view()->backing_image());
        // Written only when the command reports success. With a column unit of 16 the text starts
        // at x = 544.
        run_view()->show_note({34 * g.cu(), 11 * g.ru(), kResetDoneText, rundisplay::kBlack,
                               rundisplay::kWhite, table_font(g)});
    }
    // Reset is switched off whether or not the command succeeded. No redraw is asked for
    // afterwards, because it would remove the note.
    run_state.run_commands.reset = 0;
    update_commands();
}

void RunFrame1::note_deleted() {
    const rundisplay::RunGrid g = grid_of(*run_view()->backing_image());
    run_view()->show_note({34 * g.cu(), 32, kRecordDeletedText, rundisplay::kYellow,
                           rundisplay::kGrey, table_font(g)});
}

// The menu's delete passes code 'D'. As with Reset, the view is not invalidated, so the note stays
// readable.
void RunFrame1::delete_command() {
    if (delete_last_unit(g_typedb.loaded, 'D', true)) note_deleted();
    update_commands();
}

void RunFrame1::user_number_command() {
    // The modal dialog still lets timer events through, and one of them could start a test behind
    // it.
    polling_held_ = true;
    GetSnNumber dlg(this);
    dlg.title = "User - Number";
    dlg.prompt = "Enter User Number";
    dlg.max_length = 16;
    dlg.system = engine_state.run_record.system;
    dlg.run_modal();
    polling_held_ = false;
    // Leaving without OK keeps result at 0, and then no number is stored.
    if (dlg.result != 1) return;
    set_user_number(g_typedb.loaded, dlg.text);
    view()->invalidate();
}

// Opens one of the cursor, statistics or results windows and returns when it has closed. The timer
// keeps running, but on_timer ignores it while the flag is set.
void RunFrame1::child_window(void (*open)(ui::Window&)) {
    polling_held_ = true;
    open(*this);
    polling_held_ = false;
    // The closed window may have changed shared state, so commands and picture are both refreshed.
    update_commands();
    view()->invalidate();
}

void RunFrame1::print_command() {
    // The picture is drawn and saved before printing starts, because on_print reads that saved
    // picture back from the same path.
    run_view()->draw_now();
    save_view_image(run_view(), g_app.home_path);
    ui::print_view(*run_view());
}

// --- the dialogs -------------------------------------------------------------

RunAskDelStat::RunAskDelStat(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::run_ask_stat::kDialog), owner) {
    // The answer is carried out in the handler itself. Both buttons end with IDOK, so the dialog's
    // return value does not tell them apart.
    on(ids::run_ask_stat::kReset, ui::Notify::Clicked, [this] {
        answer_reset_statistics();
        end_dialog(ui::IDOK);
    });
    on(ids::run_ask_stat::kDisable, ui::Notify::Clicked, [this] {
        answer_disable_reload();
        end_dialog(ui::IDOK);
    });
}

bool RunAskDelStat::on_init() {
    set_icon(128);
    return true;
}

void warn_run_snapshot_mismatch(ui::Window* owner) {
    RunAskDelStat dlg(owner);
    dlg.run_modal();
}

GetSnNumber::GetSnNumber(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::number::kDialog), owner) {
    // The tick goes into run_state at once and does not wait for OK, so Cancel does not take it
    // back.
    on(ids::number::kIncrease, ui::Notify::Clicked, [this] {
        run_state.serial_auto[std::clamp(system, 0, SYSTEM_COUNT - 1)] =
            is_checked(ids::number::kIncrease) ? 1 : 0;
    });
    // The field takes digits only.
    on(ids::number::kEdit, ui::Notify::Changed, [this] {
        std::string t = item_text(ids::number::kEdit);
        // Turns "12a3" into "123". The cast is needed because isdigit is undefined for negative
        // character values.
        const auto end = std::remove_if(t.begin(), t.end(), [](char c) {
            return !std::isdigit(static_cast<unsigned char>(c));
        });
        // Setting the text can raise Changed again; with nothing left to remove, that second call
        // ends here.
        if (end == t.end()) return;
        t.erase(end, t.end());
        set_item_text(ids::number::kEdit, t);
    });
    on(ids::number::kEdit, ui::Notify::KillFocus, [this] { text = item_text(ids::number::kEdit); });
    on(ids::number::kOk, ui::Notify::Clicked, [this] {
        result = 1;
        // Read again because OK can be given from the keyboard while the field still has the
        // focus.
        text = item_text(ids::number::kEdit);
        end_dialog(ui::IDOK);
    });
    on(ids::number::kCancel, ui::Notify::Clicked, [this] {
        // text may already hold what was typed, from the loss of focus, so callers must go by
        // result.
        result = 0;
        end_dialog(ui::IDCANCEL);
    });
}

bool GetSnNumber::on_init() {
    set_icon(128);
    set_text(title);
    // Without a prompt from the caller the dialog template's own text stays.
    if (prompt.empty())
        max_length = 16;
    else
        set_item_text(ids::number::kPrompt, prompt);
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const bool increase = run_state.serial_auto[s] == 1;
    check(ids::number::kIncrease, increase);
    // A starting number is offered only with automatic increase on for this system.
    if (increase) set_item_text(ids::number::kEdit, user_number_start_text(s));
    return true;
}

// --- opening -----------------------------------------------------------------

void start_run_window(ui::Window& caller, const UnitLoopStation& station) {
    // The question is asked before the window opens, so the answer is already in effect when the
    // frame is built.
    if (reload_run_statistics(g_typedb.loaded)) warn_run_snapshot_mismatch(&caller);
    // The unit's curves show as on a new station, whatever another window
    // left of the graphs' display.
    const GraphDisplay before = take_graph_display();
    put_back_graph_display(GraphDisplay{});
    {
        // The block destroys the frame, and with it closes run mode, before the earlier display is
        // put back.
        RunFrame1 frame(station);
        open_mode_window(caller, frame);
    }
    put_back_graph_display(before);
}

// The form for normal use: it builds the station from the instrument and the loaded type, where
// the other form takes one from its caller.
void start_run_window(ui::Window& caller) {
    start_run_window(caller, instrument_station(g_typedb.loaded));
}
