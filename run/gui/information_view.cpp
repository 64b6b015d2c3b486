/*
 * Shows a test type's help file in a window of its own. show_type_help_file resolves the path,
 * checks that the file can be opened and leaves the path in run_state, from which the view loads
 * it as HTML or plain text. The browser class refuses whatever does not resolve to a local file.
 */
#include "run/gui/information_view.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/gui/placement.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "run/help_view_path.h"
#include "run/run_state.h"
#include "typedb/typedb_state.h"

namespace {

// Local files only: a page's links and images never reach the network.
class LocalBrowser : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;

    // Relative names are resolved against the current page before the check. An empty result
    // leaves the image or style sheet out and the page still shows.
    QVariant loadResource(int type, const QUrl& name) override {
        QUrl url = source().resolved(name);
        if (!url.isLocalFile()) return {};
        return QTextBrowser::loadResource(type, url);
    }

  protected:
    // The first page has no source to resolve against and is taken as given; a refused link leaves
    // the present page in place.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        QUrl url = source().isEmpty() ? name : source().resolved(name);
        if (!url.isLocalFile()) return;
        QTextBrowser::doSetSource(url, type);
    }
};

bool is_html(const QString& path) {
    QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "htm" || suffix == "html";
}

}  // namespace

// The browser is a child of the view's widget, so Qt deletes it and the plain pointer needs no
// cleanup.
RunView6::RunView6() : browser_(new LocalBrowser(widget())) {
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

void RunView6::on_initial_update() {
    QString path = QString::fromStdString(sys::to_native(run_state.help_view_path).string());
    if (is_html(path)) {
        browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
        return;
    }
    QFile file(path);
    // If the file can no longer be opened, the view simply stays empty.
    if (file.open(QIODevice::ReadOnly))
        browser_->setPlainText(QString::fromLocal8Bit(file.readAll()));
}

RunFrame6::RunFrame6() : ui::Frame(IDR_INFORMATION_VIEW) {
    set_text("Information View");
    set_view(std::make_unique<RunView6>());
    owner_menu_ = make_owner_drawn_menu(*this);
    on_command(ID_INFORMATION_EXIT, [this] { close(); });
}

RunFrame6::~RunFrame6() = default;

void RunFrame6::on_size(int, int, int) {
    keep_dialog_placement(*this, placement_count_);
}

void show_type_help_file(ui::Window& caller, int system) {
    std::string path = help_file_path(g_typedb.loaded.setup.HELP_FILE[system],
                                      sys::to_windows(sys::current_dir()));
    // Directories are refused separately, because opening one can succeed on some platforms.
    if (path.empty() || sys::dir_exists(path)) return;
    std::FILE* f = sys::open_file(path, "rb");
    if (!f) return;
    std::fclose(f);

    // The path must be set before on_initial_update, which reads it from there.
    run_state.help_view_path = path;
    RunFrame6 frame;
    static_cast<RunView6*>(frame.view())->on_initial_update();
    open_mode_window(caller, frame);
    caller.invalidate();
}
