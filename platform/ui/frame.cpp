/*
 * Runs a main window: its menu, accelerators, toolbar, status bar and view, and the commands that
 * tie them together. Menu items, shortcuts and buttons all lead to command() with a number, which
 * checks the command's state, runs the frame's own handler or else hands it to the application,
 * and then refreshes the states shown. Actions carry their number as a property, by which the
 * refresh finds them. Once destroyed_ is set, commands are refused and the widget accepts its
 * close event.
 */
#include "platform/ui/frame.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include "platform/ui/resources.h"
#include "platform/ui/view.h"
#include "platform/ui/worker.h"

namespace ui {

namespace {

constexpr const char* kCmd = "z950_cmd";

QString qstr(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

class FrameWidget : public QMainWindow {
  public:
    explicit FrameWidget(Frame* f) : f_(f) {}

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (f_->is_destroyed()) {
            e->accept();
            return;
        }
        // The close is refused for now and on_close() decides; the window closes by itself only
        // once the frame counts as destroyed.
        e->ignore();
        f_->on_close();
    }
    void resizeEvent(QResizeEvent* e) override {
        QMainWindow::resizeEvent(e);
        sized();
    }
    void changeEvent(QEvent* e) override {
        QMainWindow::changeEvent(e);
        // Maximised or restored by the window manager (a double click on
        // the title bar): its size may have come before the new state did.
        if (e->type() == QEvent::WindowStateChange && e->spontaneous() && isVisible()) sized();
    }
    void moveEvent(QMoveEvent* e) override {
        QMainWindow::moveEvent(e);
        f_->on_move(x(), y());
    }

  private:
    Frame* f_;
    void sized() {
        int type = isMaximized() ? kSizeMaximized : isMinimized() ? kSizeMinimized : kSizeRestored;
        f_->on_size(type, width(), height());
    }
};

// Status prompts come from the string table: "prompt\ntooltip".
void set_prompts(QAction* a, int id) {
    // A string "Opens a file\nOpen" gives the status tip "Opens a file" and the tooltip "Open".
    // Without a second part the action keeps the tooltip it had.
    if (auto s = resources().string(id)) {
        QString text = qstr(*s);
        a->setStatusTip(text.section('\n', 0, 0));
        QString tip = text.section('\n', 1, 1);
        if (!tip.isEmpty()) a->setToolTip(tip);
    }
}

template <typename F>
void for_each_command(QWidget* w, F&& f) {
    if (!w) return;
    // Descends into submenus and skips separators and actions without a command number, so `f` may
    // read the property unchecked.
    for (QAction* a : w->actions()) {
        if (a->menu())
            for_each_command(a->menu(), f);
        else if (!a->isSeparator() && a->property(kCmd).isValid())
            f(a);
    }
}

}  // namespace

// With a resource id of 0 the frame starts without a menu and without accelerators.
Frame::Frame(int resource_id) : Window(nullptr), resource_id_(resource_id) {
    auto* w = new FrameWidget(this);
    set_widget(w);
    set_icon(resources().program_icon());
    if (resource_id) {
        if (const MenuTemplate* m = resources().menu(resource_id)) set_menu(Menu::build(*m, w));
        install_accelerators();
    }
}

Frame::~Frame() {
    // Set before the view goes, so a command raised while it is torn down is refused. The view is
    // released here, while the frame's other members still exist.
    destroyed_ = true;
    view_.reset();
}

void Frame::set_view(std::unique_ptr<View> view) {
    // The assignment deletes the former view before the new one becomes the central widget.
    view_ = std::move(view);
    if (view_) {
        view_->frame_ = this;
        static_cast<QMainWindow*>(widget())->setCentralWidget(view_->widget());
        view_->widget()->setFocus();
    }
}

Menu Frame::menu() const {
    auto* mw = static_cast<QMainWindow*>(widget());
    return Menu(mw->menuWidget());
}

void Frame::set_menu(QWidget* menu_bar) {
    auto* mw = static_cast<QMainWindow*>(widget());
    mw->setMenuWidget(menu_bar);
    connect_menu(menu_bar);
}

void Frame::connect_menu(QWidget* bar) {
    auto* mb = qobject_cast<QMenuBar*>(bar);
    if (!mb) return;
    // A menu bar also reports actions triggered in its submenus, so one connection serves the
    // whole tree.
    QObject::connect(mb, &QMenuBar::triggered, [this](QAction* a) {
        QVariant v = a->property(kCmd);
        if (v.isValid()) command(v.toInt());
    });
    std::function<void(QWidget*)> hook = [&](QWidget* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                // Captures only `this`, because `hook` is gone by the time the menu opens.
                QObject::connect(a->menu(), &QMenu::aboutToShow, [this] { update_commands(); });
                hook(a->menu());
            } else if (a->property(kCmd).isValid()) {
                set_prompts(a, a->property(kCmd).toInt());
            }
        }
    };
    hook(mb);
    update_commands();
}

void Frame::install_accelerators() {
    const std::vector<Accelerator>* table = resources().accelerators(resource_id_);
    if (!table) return;
    for (const Accelerator& a : *table) {
        int key = qt_from_vk(a.vk);
        // A key without a Qt counterpart gets no shortcut; the rest of the table is still
        // installed.
        if (!key) continue;
        auto* s = new QShortcut(QKeySequence(key | qt_modifiers_from(a.modifiers)), widget());
        s->setContext(Qt::WindowShortcut);
        int id = a.command;
        QObject::connect(s, &QShortcut::activated, [this, id] { command(id); });
    }
}

bool Frame::create_toolbar(int id) {
    const ToolbarTemplate* t = resources().toolbar(id);
    if (!t) return false;
    auto* mw = static_cast<QMainWindow*>(widget());
    auto* bar = new QToolBar(mw);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(true);
    for (const auto& b : t->buttons) {
        // Id 0 marks a separator in the template.
        if (!b.id) {
            bar->addSeparator();
            continue;
        }
        QAction* a = bar->addAction(qstr(b.label));
        a->setProperty(kCmd, b.id);
        set_prompts(a, b.id);
        int cmd = b.id;
        QObject::connect(a, &QAction::triggered, [this, cmd] { command(cmd); });
    }
    mw->addToolBar(Qt::TopToolBarArea, bar);
    toolbar_ = bar;
    update_commands();
    // A menu is brought up to date as it opens; the buttons, always in
    // sight, each time the program has done what there was to do: a key, a
    // timer or the end of a work changes a command's state as a command does.
    // Not while a work runs, whose state the handlers may read.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(bar->thread()))
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, bar, [this] {
            if (!destroyed_ && widget()->isVisible() && !worker_running()) update_toolbar();
        });
    return true;
}

bool Frame::create_status_bar() {
    auto* mw = static_cast<QMainWindow*>(widget());
    QStatusBar* sb = mw->statusBar();
    // CAP, NUM and SCRL panes; Qt cannot tell the lock states, so they stay blank.
    for (const char* name : {"CAP", "NUM", "SCRL"}) {
        auto* l = new QLabel(sb);
        l->setObjectName(name);
        // All three panes get the width of the longest label plus 8 pixels, so they are equally
        // wide.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance("SCRL") + 8);
        sb->addPermanentWidget(l);
    }
    return true;
}

void Frame::set_status_text(std::string_view text) {
    auto* mw = static_cast<QMainWindow*>(widget());
    mw->statusBar()->showMessage(qstr(text));
}

std::string Frame::status_text() const {
    auto* mw = static_cast<QMainWindow*>(widget());
    return mw->statusBar()->currentMessage().toLatin1().toStdString();
}

void Frame::on_command(int id, std::function<void()> handler) {
    // One handler per command: registering an id again replaces the former one. The refresh
    // enables the command's items at once.
    commands_[id] = std::move(handler);
    update_commands();
}

void Frame::on_update(int id, std::function<void(CommandState&)> handler) {
    updates_[id] = std::move(handler);
    update_commands();
}

CommandState Frame::command_state(int id) {
    CommandState st;
    Application* app = Application::instance();
    // A command is enabled by default if the frame or the application handles it. The update
    // handler runs last and so has the final say.
    st.enabled = commands_.count(id) || (app && app->has_command(id));
    auto it = updates_.find(id);
    if (it != updates_.end()) it->second(st);
    return st;
}

bool Frame::command(int id) {
    // The state is worked out afresh, since a shortcut can fire without its menu item having been
    // refreshed.
    if (destroyed_ || !command_state(id).enabled) return false;
    auto it = commands_.find(id);
    if (it != commands_.end()) {
        // Runs a copy, so the handler stays alive even if it registers a new one for its own id.
        auto h = it->second;
        h();
    } else if (Application* app = Application::instance(); !app || !app->command(id)) {
        return false;
    }
    // The handler may have ended the window. The frame object itself must still exist here, as the
    // flag is read from it.
    if (!destroyed_) update_commands();
    return true;
}

void Frame::update_commands() {
    apply_states(static_cast<QMainWindow*>(widget())->menuWidget());
    apply_states(toolbar_);
}

void Frame::update_toolbar() {
    apply_states(toolbar_);
}

void Frame::apply_states(QWidget* commands) {
    auto apply = [this](QAction* a) {
        int id = a->property(kCmd).toInt();
        CommandState st = command_state(id);
        a->setEnabled(st.enabled);
        // Without an update handler the check mark is left alone. An action becomes checkable the
        // first time its state is checked and stays so, which lets a later refresh clear the mark.
        if (updates_.count(id)) {
            if (st.checked) a->setCheckable(true);
            if (a->isCheckable()) a->setChecked(st.checked);
        }
    };
    for_each_command(commands, apply);
}

void Frame::close() {
    if (!destroyed_) on_close();
}

void Frame::destroy_window() {
    if (destroyed_) return;
    // Set before the listeners run, so a listener that calls back in returns at once and each runs
    // a single time. The widget is only hidden, not deleted.
    destroyed_ = true;
    widget()->hide();
    // Moved out first, so a listener that adds another does not disturb the loop.
    auto listeners = std::move(destroy_listeners_);
    for (auto& f : listeners) f();
}

void Frame::add_destroy_listener(std::function<void()> f) {
    destroy_listeners_.push_back(std::move(f));
}

}  // namespace ui
