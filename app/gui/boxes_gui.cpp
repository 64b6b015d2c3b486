#include "app/gui/boxes_gui.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "platform/ui/message_box.h"
#include "platform/ui/worker.h"
#include "resources/boxes_ids.h"

namespace {
constexpr int kProgramIcon = 128;
}  // namespace

bool ModelessNote::CreateModeless(int resource_id) {
    if (resource_id != this->resource_id() || !valid()) return false;
    create_modeless();
    show();
    // Painted now: the work it announces runs without the event loop.
    update_window();
    return true;
}

Error_Box::Error_Box(std::string caption, std::string text, ui::Window* owner)
    : Dialog(dialog_resource(ids::error_box::kDialog), owner),
      caption_(std::move(caption)),
      text_(std::move(text)) {
    on(ids::error_box::kOk, ui::Notify::Clicked, [this] { end_dialog(ui::IDOK); });
}

bool Error_Box::on_init() {
    set_item_text(ids::error_box::kText, text_);
    fit_text(ids::error_box::kText);
    set_icon(kProgramIcon);
    set_text(caption_);
    return true;
}

YesNo::YesNo(std::string text, std::string caption, ui::Window* owner)
    : Dialog(dialog_resource(ids::yes_no::kDialog), owner),
      text_(std::move(text)),
      caption_(std::move(caption)) {
    on(ids::yes_no::kYes, ui::Notify::Clicked, [this] {
        answer_ = 0;
        end_dialog(ui::IDYES);
    });
    on(ids::yes_no::kNo, ui::Notify::Clicked, [this] {
        answer_ = 1;
        end_dialog(ui::IDNO);
    });
}

bool YesNo::on_init() {
    answer_ = 1;
    set_item_text(ids::yes_no::kText, text_);
    // A short question does not sit at the top of an empty box.
    fit_text(ids::yes_no::kText, true);
    set_icon(kProgramIcon);
    set_text(caption_);
    return true;
}

void InfoBox::set_message(std::string_view text) {
    text_ = std::string(text);
    set_item_text(ids::message::kText, text_);
    fit_text(ids::message::kText);
    if (is_visible()) update_window();
}

bool InfoBox::on_init() {
    set_icon(kProgramIcon);
    set_item_text(ids::message::kText, text_);
    fit_text(ids::message::kText);
    return true;
}

void InfoBox1::set_progress(int percent) {
    set_progress_pos(ids::convert_progress::kProgress, percent);
    if (is_visible()) update_window();
}

bool InfoBox1::on_init() {
    set_icon(kProgramIcon);
    set_item_text(ids::convert_progress::kType, type_text);
    set_item_text(ids::convert_progress::kOutputFile, output_file);
    fit_text(ids::convert_progress::kOutputFile);
    set_progress_range(ids::convert_progress::kProgress, 0, 100);
    return true;
}

namespace {

ui::MessageIcon icon_of(BoxIcon i) {
    switch (i) {
        case BoxIcon::Error:
            return ui::MessageIcon::Error;
        case BoxIcon::Warning:
            return ui::MessageIcon::Warning;
        case BoxIcon::Information:
            return ui::MessageIcon::Information;
        case BoxIcon::Question:
            return ui::MessageIcon::Question;
        case BoxIcon::None:
            break;
    }
    return ui::MessageIcon::None;
}

ui::MessageButtons buttons_of(BoxButtons b) {
    switch (b) {
        case BoxButtons::OkCancel:
            return ui::MessageButtons::OkCancel;
        case BoxButtons::YesNo:
            return ui::MessageButtons::YesNo;
        case BoxButtons::YesNoCancel:
            return ui::MessageButtons::YesNoCancel;
        case BoxButtons::RetryCancel:
            return ui::MessageButtons::RetryCancel;
        case BoxButtons::Ok:
            break;
    }
    return ui::MessageButtons::Ok;
}

BoxAnswer answer_of(int id) {
    switch (id) {
        case ui::IDOK:
            return BoxAnswer::Ok;
        case ui::IDYES:
            return BoxAnswer::Yes;
        case ui::IDNO:
            return BoxAnswer::No;
        case ui::IDRETRY:
            return BoxAnswer::Retry;
        default:
            return BoxAnswer::Cancel;
    }
}

// A fatal box's OK ends the program: the box says so, once.
std::string saying_it_ends(const std::string& text) {
    static constexpr std::string_view kEnds = "The program ends.";
    return text.ends_with(kEnds) ? text : text + "\n" + std::string(kEnds);
}

class GuiBoxes : public BoxBackend {
  public:
    BoxAnswer show(const BoxRequest& r) override {
        // Widgets live on the GUI thread: a box asked for by a worker (the
        // monitor output, a broken link in a measurement) is shown there, and
        // the worker waits for the answer. The GUI thread never waits on a
        // worker, so this cannot deadlock. The hand-over and the wait are our
        // own rather than Qt's blocking connection, whose futex hides from the
        // thread sanitizer that the GUI thread is done with the request on the
        // worker's stack before the worker goes on.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            std::mutex m;
            std::condition_variable answered;
            std::optional<BoxAnswer> answer;
            ui::post_to_gui([&] {
                const BoxAnswer a = show(r);
                const std::lock_guard lock(m);
                answer = a;
                answered.notify_one();
            });
            std::unique_lock lock(m);
            answered.wait(lock, [&] { return answer.has_value(); });
            return *answer;
        }
        switch (r.kind) {
            case BoxKind::Error:
            case BoxKind::FatalError:
            case BoxKind::Warning: {
                Error_Box box(r.caption,
                              r.kind == BoxKind::FatalError ? saying_it_ends(r.text) : r.text,
                              r.owner);
                return box.run_modal() == ui::IDOK ? BoxAnswer::Ok : BoxAnswer::Cancel;
            }
            case BoxKind::YesNo: {
                YesNo box(r.text, r.caption, r.owner);
                box.run_modal();
                return box.answer() == 0 ? BoxAnswer::Yes : BoxAnswer::No;
            }
            case BoxKind::Message:
                break;
        }
        return answer_of(
            ui::message_box(r.owner, r.text, r.caption, icon_of(r.icon), buttons_of(r.buttons)));
    }
};

}  // namespace

void install_gui_boxes() {
    static GuiBoxes backend;
    set_box_backend(&backend);
    ui::set_variant_source([] { return g_app.dialog_variant; });
}
