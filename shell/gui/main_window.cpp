#include "shell/gui/main_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "adaptive/tables.h"
#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/dialog_resource.h"
#include "app/gui/boxes_gui.h"
#include "app/gui/placement.h"
#include "changelog/change_log.h"
#include "curves/curves_state.h"
#include "engine/engine_state.h"
#include "engine/sweep_plan.h"
#include "graph/gui/draw_canvas.h"
#include "graphcmd/commands.h"
#include "hwcal/gui/hw_soft_cal_dialog.h"
#include "platform/audio/jack/driver.h"
#include "platform/audio/sim/gui/panel.h"
#include "platform/dbase/dbase.h"
#include "platform/pcaudio/qt/qt_sink.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "resources/boxes_ids.h"
#include "resources/main_window_ids.h"
#include "run/ave_log.h"
#include "run/gui/information_view.h"
#include "run/gui/run_mode_window.h"
#include "run/run_entry.h"
#include "settings/access_codes.h"
#include "settings/code_prompts.h"
#include "settings/gui/code_dialogs.h"
#include "settings/gui/global_menu_dialog.h"
#include "settings/gui/graph_style_dialog.h"
#include "settings/gui/hw_config_dialog.h"
#include "settings/settings_state.h"
#include "settings/station_serial.h"
#include "settings/sw_config.h"
#include "setupeditor/gui/setup_dialog.h"
#include "shell/links.h"
#include "shell/startup.h"
#include "testdialogs/gui/modal_dialogs.h"
#include "typedb/current_type.h"
#include "typedb/curve_buffers.h"
#include "typedb/gui/dbf_manager_dialog.h"
#include "typedb/gui/type_list_dialog.h"
#include "typedb/table_groups.h"
#include "typedb/typedb_state.h"
#include "utility/gui/utility_select.h"

namespace {

constexpr int kMainMenu = 128;
constexpr const char* kProgramVersion = "Z950 Version 1.0";

// True when a code typed at the Setup prompt could open it: the list is
// disabled or holds a code.
bool setup_code_can_match() {
    CodeLists lists;
    read_access_code_records(g_app.home_path, lists);
    return g_settings.code_list_disabled[kSetupList] == 1 || !lists[kSetupList].empty();
}

// Allocates the curve buffers and opens a mode's tables behind a note that
// stays while they open; true when they opened. Not where a settings folder
// the mode writes in leads outside the drive folders.
bool open_mode_tables(ui::Window* owner, std::int16_t (*open_tables)()) {
    if (!folder_keys_usable()) return false;
    InfoBox note(dialog_resource(ids::message::kDialog), owner);
    note.set_message("\nPlease wait - working");
    note.CreateModeless(note.resource_id());
    alloc_curve_buffers();
    const bool opened = open_tables() == 0;
    note.DestroyWindow();
    return opened;
}

}  // namespace

// --- the view --------------------------------------------------------------

void CTavroView::on_initial_update() {
    loaded_ = picture_.MapBitmapFile(kInstrumentPicture, 1) == 1 ? 1 : 0;
}

void CTavroView::draw_picture(ui::DrawContext& dc, const ui::Rect& area) {
    if (!loaded_) return;
    picture_.Draw(dc, {area.left, area.top}, {area.width(), area.height()});
}

void CTavroView::on_draw(QImage* image) {
    ui::DrawContext dc(image);
    draw_picture(dc, client_rect());
}

void CTavroView::on_key_down(int vk, int, int) {
    if (vk == 'D' && ui::is_key_down(ui::VK_CONTROL) && !ui::is_key_down('U') &&
        !ui::is_key_down('C'))
        run_dbf_manager(frame());
}

bool CTavroView::on_prepare_printing(ui::PrintInfo& info) {
    info.min_page = info.max_page = 1;
    return true;
}

void CTavroView::on_print(ui::DrawContext& dc, ui::PrintInfo& info) {
    draw_picture(dc, info.draw_rect);
}

// --- the frame -------------------------------------------------------------

CMainFrame::CMainFrame() : ui::Frame(kMainMenu) {
    set_view(std::make_unique<CTavroView>());
    set_icon(128);
    on_command(ID_RUN, [this] { run_mode(); });
    on_command(ID_SETUP, [this] { setup_mode(); });
    on_command(ID_UTILITY, [this] { utility_mode(); });
    on_command(ID_SPL, [this] { spl_settings(); });
    on_command(ID_HW_CALIBRATION, [this] { hardware_calibration(); });
    on_command(ID_GLOBAL, [this] { global_menu(); });
    on_command(ID_PASSWORD_MANAGER, [this] { run_code_manager(g_app.home_path, this); });
    on_command(ID_ASIO_SETUP, [this] { asio_setup(); });
    on_command(ID_HW_CONFIG, [this] { hardware_config(); });
    on_command(ID_EXIT, [this] { close(); });
    on_command(ID_PRINT, [this] { ui::print_view(*picture_view()); });
}

bool CMainFrame::create() {
    owner_drawn_menu_ = make_owner_drawn_menu(*this);
    if (!create_toolbar(dialog_resource(ids::main_toolbar::kToolbar)) || !create_status_bar())
        return false;
    changelog::check_log_size(this, g_app.home_path);
    return true;
}

CTavroView* CMainFrame::picture_view() const {
    return static_cast<CTavroView*>(view());
}

void CMainFrame::repaint() {
    view()->invalidate();
}

void CMainFrame::run_mode() {
    engine_state.filter_chain_step.store(0);
    if (!read_instrument_before_mode()) return;
    save_main_placement(*this);
    // A log that cannot be written keeps the Run mode closed (its box said why).
    if (open_mode_tables(this, open_run_tables)) {
        if (open_ave_log()) {
            // An operator of an earlier entry does not sign this one's units.
            g_settings.operator_number = 0;
            RunEntrySteps steps;
            steps.choose_type = [](int caption) { return choose_setup_type(caption); };
            steps.ask_id_code = [] { return ask_id_code(g_app.home_path); };
            steps.show_help_file = [this](int s) { show_type_help_file(*this, s); };
            steps.start_run_window = [this] { start_run_window(*this); };
            start_run_mode(g_typedb.loaded, steps);
            close_ave_log();
        }
        close_run_tables();
    }
    free_curve_buffers();
    repaint();
}

namespace {

// The adaptive records of the type: its save writes them back.
std::int16_t read_ai_setup_of_type(const char* type_name, int s) {
    return read_ai_setup_record(g_typedb.loaded, type_name, s);
}
std::int16_t read_ai_curves_of_type(const char* type_name, int s) {
    return read_ai_curves(g_typedb.loaded, type_name, s);
}

// A loaded type's limits count as made with its own data smoothing.
void reset_edit_state_for_loaded_type(int last_group) {
    for (int g = 0; g <= last_group && g < GROUP_COUNT; ++g) {
        g_graphcmd.edit_smoothing[g] = g_typedb.loaded.setup.smooth_d[0][0][g];
        g_curves.group_smoothing[g] = 0;
        g_curves.limits_smoothed[0][g] = 0;
        g_graphcmd.limits_edited_smoothed[g] = 0;
    }
}

}  // namespace

void CMainFrame::setup_mode() {
    engine_state.filter_chain_step.store(0);
    if (!read_instrument_before_mode()) return;
    save_main_placement(*this);
    if (g_settings.setup_access == 0) ask_setup_key_code(g_app.home_path);
    if (g_settings.setup_access != 1) {
        repaint();
        return;
    }
    if (open_mode_tables(this, open_setup_tables)) {
        TypeLoadSteps steps;
        steps.choose_setup_type = [](int caption) { return choose_setup_type(caption); };
        steps.read_ai_setup_record = read_ai_setup_of_type;
        steps.read_ai_curves = read_ai_curves_of_type;
        steps.reset_edit_state_for_loaded_type = reset_edit_state_for_loaded_type;
        steps.run_setup_editor = run_setup_editor;
        steps.sweep_refusal = [](const LoadedType& loaded) {
            const TypeSetup& t = loaded.setup;
            const std::string why = unplanned_sweep_text(loaded.type_name[0], t.START_FREQ[0],
                                                         t.END_FREQ[0], t.POINT[0]);
            return why.empty() ? unplayable_sweep_text(loaded, 0) : why;
        };
        load_current_type(this, steps);
        close_setup_tables();
    }
    free_curve_buffers();
    g_settings.setup_access = 0;
    repaint();
}

void CMainFrame::utility_mode() {
    engine_state.filter_chain_step.store(0);
    save_main_placement(*this);
    if (g_settings.setup_access == 0) ask_setup_key_code(g_app.home_path);
    if (g_settings.setup_access != 1) {
        repaint();
        return;
    }
    const short multi_system = g_settings.multi_system;
    g_settings.multi_system = 0;
    if (open_mode_tables(this, open_util_tables)) {
        run_utility_menu(this);
        close_util_tables();
    }
    free_curve_buffers();
    g_settings.multi_system = multi_system;
    g_settings.setup_access = 0;
    repaint();
}

void CMainFrame::global_menu() {
    save_main_placement(*this);
    engine_state.filter_chain_step.store(0);
    {
        ProtectedAccess access(ask_global_key_code, g_app.home_path);
        if (access.granted()) run_global_menu(g_app.home_path, this);
    }
    repaint();
}

void CMainFrame::asio_setup() {
    save_main_placement(*this);
    ProtectedAccess access(ask_hw_calibration_key_code, g_app.home_path);
    if (!access.granted()) {
        repaint();
        return;
    }
    g_instrument_steps.control_panel();
    message_box("ASIO Setup need to close Program", "Restart Program");
    engine_state.asio_setup_done = 1;
    // Opened again so that the buffer size chosen in the panel is the one
    // Z950-HW.CFG keeps.
    open_instrument_link();
    destroy_window();
}

void CMainFrame::hardware_config() {
    save_main_placement(*this);
    bool rate_changed = false;
    {
        ProtectedAccess access(ask_hw_config_key_code, g_app.home_path);
        if (access.granted()) rate_changed = run_hw_config(g_app.home_path, this);
    }
    repaint();
    if (rate_changed) {
        message_box("Sample rate changed", "Restart Program");
        destroy_window();
    }
}

void CMainFrame::spl_settings() {
    save_main_placement(*this);
    {
        ProtectedAccess access(ask_setup_key_code, g_app.home_path);
        if (access.granted()) testdialogs::run_spl_setting(g_app.home_path, this);
    }
    repaint();
}

void CMainFrame::hardware_calibration() {
    save_main_placement(*this);
    {
        // The code first: the dialog's making and unmaking already reach
        // the instrument and the curve buffers.
        ProtectedAccess access(ask_hw_calibration_key_code, g_app.home_path);
        if (access.granted()) run_hw_calibration(g_app.home_path, this);
    }
    repaint();
}

void CMainFrame::on_close() {
    // A Setup list that is on but holds no code could never be opened, and
    // the station could not be shut down: then no code is asked.
    if (!setup_code_can_match()) {
        destroy_window();
        return;
    }
    if (g_settings.setup_access == 0) ask_setup_key_code(g_app.home_path);
    if (g_settings.setup_access == 1) {
        destroy_window();
        g_settings.setup_access = 0;
    }
}

void CMainFrame::on_move(int, int) {
    save_main_placement(*this);
}

void CMainFrame::on_size(int, int, int) {
    save_main_placement(*this);
}

// --- the About box -----------------------------------------------------------

namespace {

class CAboutDlg : public ui::Dialog {
  public:
    explicit CAboutDlg(ui::Window* owner)
        : ui::Dialog(dialog_resource(ids::version::kDialog), owner) {}
    bool on_init() override {
        set_text(std::string(kProgramVersion) + "  sn ");
        set_item_text(ids::version::kText, "");
        return true;
    }
};

}  // namespace

void run_about_box(ui::Window* owner) {
    CAboutDlg about(owner);
    about.run_modal();
}

// --- the application -------------------------------------------------------

bool CTavroApp::init_instance() {
    install_links();
    install_gui_boxes();
    if (!check_links_installed()) return false;
    install_code_entry();
    audio::gui::register_sim_backend();
    audio::register_jack_backend();
    pcaudio::install_qt_sink();
    // A failure of the table engine that no operation's own box takes: the
    // file and the system's reason in the station's words; the work that met
    // it goes on.
    dbase::set_default_error_hook(
        [](const std::string& message) { show_error(message + "\nThe program goes on."); });
    // What the table engine mended by itself (indexes rebuilt after a crash)
    // goes into the change log; stderr when the log cannot take it.
    dbase::set_default_log_hook([](const std::string& line) {
        if (!changelog::write_log_note(g_app.home_path, line))
            std::fprintf(stderr, "z950: %s\n", line.c_str());
    });
    // The working directory is the station folder and the program folder.
    sys::set_station_dir(sys::current_dir());
    std::strncpy(g_app.home_path, sys::current_dir().c_str(), sizeof g_app.home_path - 1);
    load_instrument_serial(g_app.home_path);
    start_up_settings(g_app.home_path);

    on_command(ID_VERSION, [this] { run_about_box(main_window()); });
    on_command(ID_GRAPH_RESOLUTION, [this] { run_graph_style(g_app.home_path, main_window()); });
    on_command(ID_PRINT_SETUP, [] { ui::print_setup(); });

    frame_ = std::make_unique<CMainFrame>();
    if (!frame_->create()) return false;
    set_main_window(frame_.get());
    frame_->picture_view()->on_initial_update();
    frame_->set_text(main_window_title(g_app.instrument_serial));
    // Maximised over a normal rectangle of its own, centred: the one a window
    // manager restores it to and the mode windows take over, so it has to be
    // where the window manager shows it, its title bar on the screen.
    const ui::Rect area = ui::screen_area(*frame_);
    ui::Placement start;
    start.show_cmd = ui::kShowMaximized;
    const int width = 800, height = 600;
    const int left = area.left + (area.width() - width) / 2,
              top = area.top + (area.height() - height) / 2;
    start.normal_position = {left, top, left + width, top + height};
    frame_->set_placement(start);
    frame_->show(ui::kShowMaximized);
    frame_->update_window();
    if (!start_up_instrument(g_app.home_path)) {
        // The station cannot measure: a failure, not a normal end.
        set_exit_code(1);
        return false;
    }
    graph::init_graph_font(g_settings.font_size_setting);
    return true;
}

int CTavroApp::exit_instance() {
    shut_down(g_app.home_path);
    return ui::Application::exit_instance();
}
