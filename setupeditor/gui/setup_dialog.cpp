/*
 * Shows the parameter dialog over the editor's working copy and loops until the engineer leaves.
 * The constructor ties the controls to route(), which passes each accepted event to the shared
 * rules with the dialog itself as both controls and host. Buttons that write back first take the
 * value still being typed. After the dialog closes, the loop picks the next step from the result
 * code in g_setup_editor, not from the modal return value: save, reference mode and another round,
 * delete, or leave.
 */
#include "setupeditor/gui/setup_dialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "app/gui/file_dialogs.h"
#include "platform/sys/paths.h"
#include "resources/setup_editor_ids.h"
#include "settings/code_prompts.h"
#include "settings/settings_state.h"
#include "setupeditor/gui/store_dialogs.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "setupeditor/store_type.h"
#include "typedb/as_read.h"
#include "typedb/typedb_state.h"

namespace {

using namespace ids::setup;

// Every control with a rule, by what it notifies.
constexpr int kClickIds[] = {kHelpButton,  kThreeLimit,  kReverse,        kSlow,
                             kProcessOut,  kMove,        kPolarityOn,     kNegative,
                             kAfter,       kSyncDelayOn, kWasOn,          kMuteOut,
                             kMuteMonitor, kLeft,        kRight,          kDataApp,
                             kDataRej,     kResults,     kDataPathButton, kResultPathButton,
                             kValid[0],    kValid[1],    kValid[2],       kValid[3],
                             kFilterOn[0], kFilterOn[1], kFilterOn[2]};
constexpr int kEditIds[] = {
    kName,   kChain,    kDescription,  kHelpFile,      kStart,         kStop,         kDelay,
    kPoints, kTime,     kProcessDelay, kSenFreq,       kSyncDelay,     kVolt,         kDb,
    kWakeup, kDataPath, kResultPath,   kFilterFreq[0], kFilterFreq[1], kFilterFreq[2]};
// kMux[2] and kGain[2] are left out: their selection is not routed to the rules, and the
// constructor only adjusts their height.
constexpr int kListIds[] = {kIo,
                            kPulseTime,
                            kOutput,
                            kRefCh,
                            kMux[0],
                            kMux[1],
                            kMux[3],
                            kDetector[0],
                            kDetector[1],
                            kDetector[2],
                            kDetector[3],
                            kGain[0],
                            kGain[1],
                            kGain[3],
                            kSmoothing[0],
                            kSmoothing[1],
                            kSmoothing[2],
                            kSmoothing[3],
                            kSmoothingC2,
                            kFilterType[0],
                            kFilterType[1],
                            kFilterType[2],
                            kFilterHar[0],
                            kFilterHar[1],
                            kFilterHar[2],
                            kFilterBw[0],
                            kFilterBw[1],
                            kFilterBw[2],
                            kFilterGain[0],
                            kFilterGain[1],
                            kFilterGain[2],
                            kFilterDisplay[0],
                            kFilterDisplay[1],
                            kFilterDisplay[2],
                            kFilterLimit[0],
                            kFilterLimit[1],
                            kFilterLimit[2]};

// The lists show whole rows (a row and a half showed values cut), the
// narrow ones one value that their slim arrows step, clipped at the edge
// rather than shortened to "...".
void show_whole_rows(QListWidget* list) {
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    // Has to come before the measuring below, since padding and margin change the row height.
    list->setStyleSheet(
        "QScrollBar:vertical { width: 8px; } QListView::item { padding: 0px; margin: 0px; }");
    // A throwaway row gives the height to measure while the list is still empty. takeItem hands
    // over ownership, so the item has to be deleted here.
    list->addItem("0");
    const int row = list->sizeHintForRow(0);
    delete list->takeItem(0);
    // Without a usable row height the division below would fail, so the list keeps its size.
    if (row <= 0) return;
    const int frames = 2 * list->frameWidth();
    // Rounds down to whole rows but keeps at least one. With height 50, frames 4 and rows of 14,
    // 46 / 14 gives 3 rows, so the height becomes 3 * 14 + 4 = 46, and the list moves down by (50
    // - 46) / 2 = 2 to stay centred.
    const int height = std::max(1, (list->height() - frames) / row) * row + frames;
    if (list->height() == height) return;
    const QRect r = list->geometry();
    list->setGeometry(r.x(), r.y() + (r.height() - height) / 2, r.width(), height);
}

}  // namespace

int setup_dialog_resource() {
    return dialog_resource(kDialog);
}

EditParZ9::EditParZ9(int resource_id, ui::Window* owner) : ui::Dialog(resource_id, owner) {
    for (int id : kClickIds)
        on(id, ui::Notify::Clicked, [this, id] { route(id, EditEvent::Clicked); });
    for (int id : kEditIds) {
        on(id, ui::Notify::Changed, [this, id] { route(id, EditEvent::Changed); });
        on(id, ui::Notify::KillFocus, [this, id] { route(id, EditEvent::FocusLost); });
    }
    for (int id : kListIds)
        on(id, ui::Notify::SelChange, [this, id] { route(id, EditEvent::Selected); });
    for (int id : kListIds)
        if (auto* list = qobject_cast<QListWidget*>(control(id))) show_whole_rows(list);
    for (int id : {kMux[2], kGain[2]})
        if (auto* list = qobject_cast<QListWidget*>(control(id))) show_whole_rows(list);
    // The dialog closes only if the write-back succeeds; otherwise it stays open with the values
    // as typed.
    on(kReference, ui::Notify::Clicked, [this] {
        take_focused_value();
        if (write_back_working_copy(g_typedb.loaded, true, this)) end_dialog(ui::IDOK);
    });
    // Nothing is written back here. IDCANCEL does not undo the choice, because run_setup_editor
    // looks at the result code and ignores how the dialog ended.
    on(kDeleteExit, ui::Notify::Clicked, [this] {
        delete_and_exit();
        end_dialog(ui::IDCANCEL);
    });
}

// The single gate for control events. Events raised while on_init fills the controls are dropped,
// so they neither run the rules nor mark the dialog as edited.
void EditParZ9::route(int id, EditEvent e) {
    // Leaving the dialog takes the focus from the last edit too; the
    // buttons have taken what they need by then.
    if (filling_ || ending()) return;
    // When the text was too long, description_fits has already set the cut text, and that raised a
    // nested Changed which ran the rules. Going on here would handle the same edit twice.
    if (id == kDescription && e == EditEvent::Changed && !description_fits()) return;
    // A browse button changes nothing by itself: its path edit does.
    if (e != EditEvent::FocusLost && id != kHelpButton && id != kDataPathButton &&
        id != kResultPathButton)
        edited_ = true;
    // Remembered because the rules may change the room; the edit's limit is touched only when they
    // did.
    const std::size_t room = g_setup_editor.description_room;
    handle_setup_event(g_typedb.loaded, *this, *this, id, e);
    if (g_setup_editor.description_room != room) {
        // The edit puts the caret at the end as its limit is set.
        auto* edit = qobject_cast<QLineEdit*>(control(kDescription));
        const int caret = edit ? edit->cursorPosition() : 0;
        limit_text(kDescription, static_cast<int>(g_setup_editor.description_room));
        if (edit) edit->setCursorPosition(caret);
    }
}

// Drops characters from the end until the box shows the whole text, wherever the typing took
// place. If the last two do not fit, two are removed. An empty text ends the loop in any case.
bool EditParZ9::description_fits() {
    std::string text = item_text(kDescription);
    if (edit_shows(kDescription, text)) return true;
    while (!text.empty() && !edit_shows(kDescription, text)) text.pop_back();
    set_item_text(kDescription, text);  // comes back here, fitting
    return false;
}

// The flag covers the whole set-up, so that filling the controls does not count as a change and
// Exit does not ask about discarding.
bool EditParZ9::on_init() {
    filling_ = true;
    init_setup_dialog(g_typedb.loaded, *this, *this);
    // The limit bounds typing only: a stored description written longer
    // (the field holds 27) is shown and kept whole.
    limit_text(kDescription, static_cast<int>(g_setup_editor.description_room));
    if (auto* e = qobject_cast<QLineEdit*>(control(kDescription)))
        e->setToolTip(QString("At most %1 characters, as many as the box shows")
                          .arg(static_cast<int>(kDescriptionChars)));
    filling_ = false;
    return true;
}

// Plays the focus loss the edit has not had yet. It must run before end_dialog, because route()
// ignores events once the dialog is ending. With no focused control the id is 0 and nothing
// happens.
void EditParZ9::take_focused_value() {
    if (const int id = focus_item()) route(id, EditEvent::FocusLost);
}

void EditParZ9::on_ok() {
    take_focused_value();
    if (write_back_working_copy(g_typedb.loaded, false, this)) end_dialog(ui::IDOK);
}

// Asks only after a change. An answer other than 0 keeps the dialog open and the working copy
// untouched.
void EditParZ9::on_cancel() {
    if (edited_ && ask_yes_no_parent("Discard the changes?", "Exit", this) != 0) return;
    cancel_setup_dialog(g_typedb.loaded);
    end_dialog(ui::IDCANCEL);
}

void EditParZ9::scroll_to_top(int id) {
    if (auto* list = qobject_cast<QListWidget*>(control(id))) list->scrollToTop();
}

// Keeps the folder part with its backslash: "C:\Help\a.htm" is cut after position 7, which
// proposes "C:\Help\HelpFile.htm". A path without a backslash proposes the bare file name.
std::optional<std::string> EditParZ9::choose_help_file(const std::string& current) {
    // The dialog's own name, in the folder the field names.
    const size_t cut = current.find_last_of('\\');
    const std::string folder =
        cut == std::string::npos ? std::string() : current.substr(0, cut + 1);
    W3ReadFile dialog("Select Help File", folder + "HelpFile.htm", "Help Files(*.htm)|*.htm||",
                      this);
    std::optional<std::string> chosen;
    if (dialog.run_modal() == ui::IDOK) chosen = dialog.path();
    // Done after Cancel as well as Ok, so the current folder does not depend on how the choice
    // ended.
    sys::set_current_dir(g_app.home_path);
    return chosen;
}

std::optional<std::string> EditParZ9::browse_folder(const std::string& start) {
    return ::browse_for_folder(this, nullptr, start);
}

// The as-read copy is taken before the working copy is built and lives until this function
// returns, so it still stands while the save or delete dialog runs.
void run_setup_editor(ui::Window* main_frame) {
    // What a save writes back is compared with the type as it was read.
    const KeptAsRead as_read(g_typedb.loaded, [] { write_editor_tables(g_typedb.loaded); });
    // Built once, outside the loop, so the reference round does not start over from a new copy
    // here.
    build_working_copy(g_typedb.loaded);
    g_setup_editor_links.clear_ai_include_flags();
    for (;;) {
        if (main_frame) main_frame->update_window();
        {
            // The inner block destroys the dialog before the switch, so whatever opens next does
            // not share the screen with it.
            EditParZ9 dialog(setup_dialog_resource());
            dialog.run_modal();
        }
        switch (g_setup_editor.dialog.result_code) {
            case 1:
                run_save_curve_dialog(main_frame);
                return;
            // The access is tested again because the prompt may have changed it. Without access 1
            // the dialog simply comes back. This branch does not clear the access, while the other
            // ways out do, directly or in the dialog function they call.
            case 2:
                if (g_settings.setup_access == 0) ask_setup_key_code(g_app.home_path);
                if (g_settings.setup_access == 1) {
                    g_setup_editor_links.enter_reference_mode(main_frame);
                    refresh_after_reference(g_typedb.loaded);
                }
                continue;
            case 3:
                run_delete_curve_dialog(main_frame);
                return;
            default:
                g_settings.setup_access = 0;
                return;
        }
    }
}
