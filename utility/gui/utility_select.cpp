/*
 * Shows the utility menu and carries out the choice, again and again until the engineer leaves.
 * The dialog only turns a button into a number and closes; run_utility_menu then reads the number
 * and starts the action, so no action runs inside the menu's own modal loop.
 */
#include "utility/gui/utility_select.h"

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "changelog/gui/log_manager_dialog.h"
#include "utility/gui/stat_driver.h"
#include "utility/links.h"
#include "utility/stat_job_mark.h"
#include "utility/utility_state.h"

QsmUtil_Z3::QsmUtil_Z3(ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::utility_select::kDialog), owner) {
    // Each button is paired with the code that run_utility_menu switches on, so the two lists must
    // change together; 6 is not used.
    static const int kButtons[][2] = {{ids::utility_select::kProcessStat, 1},
                                      {ids::utility_select::kCopyReference, 2},
                                      {ids::utility_select::kExportReference, 3},
                                      {ids::utility_select::kImportReference, 4},
                                      {ids::utility_select::kConvertStat, 5},
                                      {ids::utility_select::kLogManager, 7},
                                      {ids::utility_select::kExit, 0}};
    for (const auto& b : kButtons) {
        const int code = b[1];
        on(b[0], ui::Notify::Clicked, [this, code] {
            code_ = code;
            end_dialog(ui::IDOK);
        });
    }
}

void QsmUtil_Z3::on_cancel() {
    // One dialog object serves all rounds, so code_ still holds the last choice, for example 5
    // after a conversion; 0 ends the loop instead.
    code_ = 0;
    end_dialog(ui::IDCANCEL);
}

void run_utility_menu(ui::Window* main) {
    recover_stat_jobs();
    QsmUtil_Z3 menu(main);
    changelog::TreeList log_manager(main);
    for (bool finished = false; !finished;) {
        menu.run_modal();
        if (main) main->update_window();
        switch (menu.code()) {
            case 0:
                finished = true;
                break;
            case 1:
                run_stat_data_utility(main, kProcessStatistics);
                break;
            case 2:
                g_utility_links.run_reference_utility(main);
                break;
            case 3:
                g_utility_links.export_types_to_text(main);
                break;
            case 4:
                g_utility_links.import_setup_text(main);
                continue;
            case 5:
                run_stat_data_utility(main, kConvertStatistics);
                break;
            case 7:
                log_manager.setup_list = 1;
                log_manager.global_list = 1;
                log_manager.run_modal();
                continue;
            default:
                continue;
        }
        // Import and the log manager reach the next round through continue and skip this repaint,
        // as does leaving the menu.
        if (main && !finished) main->invalidate();
    }
}
