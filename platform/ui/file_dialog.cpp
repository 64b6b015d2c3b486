#include "platform/ui/file_dialog.h"

#include <cctype>

#include <QApplication>
#include <QFileDialog>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

QString qstr(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

bool is_windows_path(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// "Data Files(*.txt)|*.txt||" -> {"Data Files(*.txt) (*.txt)"}
QStringList name_filters(const std::string& filter) {
    QStringList parts = qstr(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns + ")";
    }
    return out;
}

}  // namespace

struct FileDialog::Impl {
    QFileDialog dlg;
    QWidget* parent = nullptr;
};

FileDialog::FileDialog(Mode mode, std::string title, std::string initial_name, std::string filter,
                       Window* parent)
    : mode_(mode), title_(std::move(title)), impl_(new Impl) {
    QFileDialog& d = impl_->dlg;
    impl_->parent = parent && parent->widget() ? parent->widget()->window() : nullptr;
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setWindowTitle(qstr(title_));
    switch (mode) {
        case Open:
            d.setFileMode(QFileDialog::ExistingFile);
            d.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case Save:
            d.setFileMode(QFileDialog::AnyFile);
            d.setAcceptMode(QFileDialog::AcceptSave);
            // Asked through our own box, after the choice.
            d.setOption(QFileDialog::DontConfirmOverwrite);
            break;
        case Folder:
            d.setFileMode(QFileDialog::Directory);
            d.setOption(QFileDialog::ShowDirsOnly);
            break;
    }
    QStringList filters = name_filters(filter);
    std::string folder, name = initial_name;
    size_t cut = initial_name.find_last_of("\\/");
    if (cut != std::string::npos) {
        folder = initial_name.substr(0, cut + 1);
        name = initial_name.substr(cut + 1);
    }
    d.setDirectory(QString::fromStdString(
        (folder.empty() ? sys::current_dir() : sys::to_native(folder)).string()));
    if (name.find_first_of("*?") != std::string::npos)
        filters.prepend(qstr(name) + " (" + qstr(name) + ")");
    else if (!name.empty())
        // Station file names match whatever their letter case, as everywhere
        // else; the dialog itself would call a default named in another case
        // missing, so it is given the file's own spelling.
        d.selectFile(QString::fromStdString(
            sys::to_native(folder.empty() ? name : folder + name).filename().string()));
    if (!filters.isEmpty()) d.setNameFilters(filters);
}

FileDialog::~FileDialog() {
    delete impl_;
}

QWidget* FileDialog::widget() const {
    return &impl_->dlg;
}

int FileDialog::run_modal() {
    QFileDialog& d = impl_->dlg;
    QWidget* parent = impl_->parent ? impl_->parent : QApplication::activeWindow();
    if (parent != &d) d.setParent(parent, d.windowFlags());
    for (;;) {
        finished_.reset();
        forced_ = false;
        ModalInfo info;
        info.kind = ModalKind::FileDialog;
        info.widget = &d;
        info.file_dialog = this;
        info.caption = title_;
        detail::announce_modal(info);
        int r = d.exec();
        std::string chosen;
        if (forced_) {
            if (!finished_) break;
            chosen = *finished_;
        } else {
            if (r != QDialog::Accepted || d.selectedFiles().isEmpty()) break;
            chosen = d.selectedFiles().first().toStdString();
        }
        path_ = is_windows_path(chosen) ? chosen : sys::to_windows(chosen);
        if (mode_ == Save && overwrite_prompt_ && sys::file_exists(path_) &&
            message_box(nullptr, path_ + " already exists.\nDo you want to replace it?", title_,
                        MessageIcon::Warning, MessageButtons::YesNo) != IDYES)
            continue;
        d.setParent(nullptr, d.windowFlags());
        return IDOK;
    }
    path_.clear();
    d.setParent(nullptr, d.windowFlags());
    return IDCANCEL;
}

void FileDialog::finish(const std::optional<std::string>& path) {
    finished_ = path;
    forced_ = true;
    static_cast<QDialog&>(impl_->dlg).done(path ? QDialog::Accepted : QDialog::Rejected);
}

std::optional<std::string> browse_folder(Window* owner, const std::string& title) {
    FileDialog d(FileDialog::Folder, title, "", "", owner);
    if (d.run_modal() != IDOK) return std::nullopt;
    return d.path();
}

}  // namespace ui
