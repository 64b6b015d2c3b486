/*
 * Builds a dialog's Qt widgets from a resource template and lets the program work them by numeric
 * id. Each template entry becomes a Control record, kept in template order in order_ and by id in
 * controls_. Widget signals and the ControlWatch event filter feed command(), notify(),
 * scroll_action() and spin_step(), which look up the handlers the program has bound. While quiet_
 * is above zero the program's own changes reach no notify or scroll handler, and ending_ silences
 * a dialog that is closing. A dialog larger than the screen has its controls moved into a scroll
 * area that follows the focus.
 */
#include "platform/ui/dialog.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include "platform/ui/control_names.h"
#include "platform/ui/dialog_look.h"
#include "platform/ui/focus_mark.h"
#include "platform/ui/fonts.h"
#include "platform/ui/modal.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/text_pane.h"

namespace ui {

namespace {

constexpr const char* kIdProperty = "z950_id";

// The program's strings are Latin-1, one byte to a character; sstr() turns them back, and a
// character outside Latin-1 does not survive that way.
QString qstr(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
std::string sstr(const QString& s) {
    return s.toLatin1().toStdString();
}

// Takes Enter, Escape and the close button away from QDialog, which would click a button or close
// by itself. They become commands here, so that the program's handlers decide what happens.
class DialogWidget : public QDialog {
  public:
    explicit DialogWidget(Dialog* d) : d_(d) {}

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                d_->key_enter();
                return;
            case Qt::Key_Escape:
                d_->command(IDCANCEL);
                return;
            default:
                QDialog::keyPressEvent(e);
        }
    }
    void closeEvent(QCloseEvent* e) override {
        // A close is accepted only once the dialog is ending. Otherwise it is refused and turned
        // into IDCANCEL, whose handler may leave the dialog open.
        if (d_->ending()) {
            e->accept();
            return;
        }
        e->ignore();
        d_->command(IDCANCEL);
    }
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        // The controls have their sizes now, the scrolled area its room.
        if (!e->spontaneous()) d_->show_start();
        activateWindow();
    }
    // Tab, Shift+Tab and the focus leaving a control that hides or goes
    // disabled all come here.
    bool focusNextPrevChild(bool next) override { return d_->tab_move(next); }

  private:
    Dialog* d_;
};

// The dialog follows the focus itself, with the control's names; the scroll
// area's own following would scroll a margin further, the names out of view.
class DialogScrollArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

  protected:
    // QWidget's version hands the move up to the parent, so that it arrives at the dialog's
    // tab_move().
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    // A key the focused control leaves goes on to the dialog: scrolling the
    // view by it would take the focus out of sight.
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};

// Scrolls `area` until `r` (in the scrolled widget) shows whole, its top
// left where it is larger than the area's view.
void show_in_area(QScrollArea* area, const QRect& r) {
    const QSize view = area->viewport()->size();
    auto show = [](QScrollBar* bar, int from, int to, int room) {
        // The far edge is brought in first and the near edge last, so the near one wins when both
        // cannot show. With a room of 100 and a range from 50 to 200, the bar goes to 100 and then
        // back to 50.
        if (to > bar->value() + room) bar->setValue(to - room);
        if (from < bar->value()) bar->setValue(from);
    };
    show(area->horizontalScrollBar(), r.left(), r.right() + 1, view.width());
    show(area->verticalScrollBar(), r.top(), r.bottom() + 1, view.height());
}

// The row a list box holds selected, -1 for none: its selection, which a
// key or a click has set by the time either of the list's signals comes.
int selected_row(const QListWidget* l) {
    const QModelIndexList rows = l->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A list shows whole rows, so that a list one row high shows one entry and
// none of the next: its height in the template less what does not hold a
// whole row, and never less than one row.
int whole_rows_height(QListWidget* list, int height) {
    // The sample row added for measuring must not reach the list's handlers as a change.
    const QSignalBlocker quiet(list);
    list->addItem(QStringLiteral("X"));
    const int row = std::max(1, list->sizeHintForRow(0));
    delete list->takeItem(0);
    const int frame = 2 * list->frameWidth();
    // With rows of 16 pixels and a frame of 2, a height of 49 holds two whole rows and gives 34,
    // while a height of 50 holds three and stays 50.
    return frame + row * std::max(1, (height - frame) / row);
}

// Static texts wrap as the templates' texts did, a word longer than the line included.
class StaticText : public QLabel {
  public:
    StaticText(const QString& text, int align, QWidget* parent)
        : QLabel(text, parent), align_(align) {
        // Plain text keeps Qt from reading a text with tags in it as markup.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::Alignment(align) | Qt::AlignTop);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        // Drawn by the same module that measures static texts for fit_text(), not by QLabel, whose
        // word wrap leaves an overlong word whole.
        draw_static_text(p, contentsRect(), text(), align_);
    }

  private:
    int align_;
};

// The frame's top line runs through the title, as the templates place it.
class GroupFrame : public QGroupBox {
  public:
    GroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        GroupBoxLook look = group_box_look(font(), title(), size());
        QRect f = look.frame;
        p.setPen(palette().color(QPalette::Dark));
        // A dark rectangle and a light one a pixel further in and down give the etched line. The
        // title's background is filled after both, so that the line breaks where the title stands.
        p.drawRect(f.adjusted(0, 0, -2, -2));
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(f.adjusted(1, 1, -1, -1));
        if (!look.title.isEmpty()) {
            p.fillRect(look.title, palette().color(QPalette::Window));
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::WindowText));
            p.drawText(look.title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                       shown_static_text(title()));
        }
    }
};

// Two arrow buttons; the position lives in the dialog's control record.
class SpinWidget : public QWidget {
  public:
    SpinWidget(Dialog* d, int id, bool horizontal, QWidget* parent) : QWidget(parent) {
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        up->setObjectName("up");
        down->setObjectName("down");
        // Held down, an arrow goes on stepping, as desktop spin controls do.
        for (auto* b : {up, down}) {
            // Without a focus of their own, the arrows leave it with the control the user is
            // working in.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
        }
        QObject::connect(up, &QToolButton::clicked, [d, id] { d->spin_step(id, +1); });
        QObject::connect(down, &QToolButton::clicked, [d, id] { d->spin_step(id, -1); });
        horizontal_ = horizontal;
        up_ = up;
        down_ = down;
    }

  protected:
    void resizeEvent(QResizeEvent*) override {
        if (horizontal_) {
            down_->setGeometry(0, 0, width() / 2, height());
            // The second button takes the odd pixel: a width of 15 splits into 7 and 8.
            up_->setGeometry(width() / 2, 0, width() - width() / 2, height());
        } else {
            up_->setGeometry(0, 0, width(), height() / 2);
            down_->setGeometry(0, height() / 2, width(), height() - height() / 2);
        }
    }

  private:
    bool horizontal_;
    QToolButton* up_;
    QToolButton* down_;
};

// Watches the controls' key presses and focus changes for the dialog. It holds back only a key
// that control_key() has used; focus events go on to the widget after the dialog has heard of
// them.
class ControlWatch : public QObject {
  public:
    explicit ControlWatch(Dialog* d) : d_(d) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            auto* w = qobject_cast<QWidget*>(o);
            return w && d_->control_key(w, k->key(), k->modifiers());
        }
        if (e->type() == QEvent::FocusIn) {
            // Comes before the notification, so that the handler finds the scrolling and the
            // default button's look already settled.
            if (auto* w = qobject_cast<QWidget*>(o)) d_->control_focused(w);
            if (QVariant v = o->property(kIdProperty); v.isValid())
                d_->notify(v.toInt(), Notify::SetFocus);
            return false;
        }
        // A popup, such as a combo box's open list or a context menu, takes the focus only for a
        // while and does not count as leaving the control.
        if (e->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            QVariant v = o->property(kIdProperty);
            if (v.isValid()) {
                int id = v.toInt();
                d_->notify(id, Notify::KillFocus);
                // An editable combo box has its inner line edit watched under the same id, hence
                // the look at the parent as well.
                if (qobject_cast<QComboBox*>(o) || qobject_cast<QComboBox*>(o->parent()))
                    d_->notify(id, Notify::SelEndCancel);
            }
        }
        return false;
    }

  private:
    Dialog* d_;
};

}  // namespace

// What the dialog keeps for one template entry. The widget belongs to its Qt parent; the record
// itself belongs to order_ and is deleted in the destructor.
struct Dialog::Control {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    QWidget* widget = nullptr;
    // Later fitting moves the widgets but starts again from this rectangle, so a change meant to
    // last must be made here too.
    QRect home;  // where the template puts it, in pixels
    unsigned flags = 0;
    // Counts up at each entry flagged kGroup; arrow keys and the clearing of radio buttons stay
    // within one number.
    int group = 0;
    std::string raw_text;                   // static texts as set, with their '&' marks
    int low = 0, high = 100, pos = 0;       // spin
    // The items belong to the tree widget; once it is cleared these pointers are dead and must be
    // dropped too.
    std::map<int, QTreeWidgetItem*> items;  // tree view, by handle
    // Starts at 1 because handle 0 means the root, or no item.
    int next_item = 1;
    TextPane* pane = nullptr;  // a static text taller than its room scrolls in it
    int told_row = -1;         // list box: the selection its handler last heard of
    // What stands in the dialog's layout: the pane, else the control.
    QWidget* placed() const { return pane ? static_cast<QWidget*>(pane) : widget; }
};

DialogUnits dialog_units(std::string_view face, int points) {
    QFontMetrics fm(font_by_points(face, points));
    DialogUnits u;
    int letters = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Half of a 26th of the 52 letters' width is their average, rounded: 364 pixels give 14, and
    // (14 + 1) / 2 is 7.
    u.base_x = (letters / 26 + 1) / 2;
    // The stand-in face is shorter for its width than the face the layouts
    // were drawn in; its own height would squeeze every dialog.
    u.base_y = std::max(fm.height(), (u.base_x * 13 + 3) / 6);
    return u;
}

namespace {
std::function<int()> g_variant_source;
}

void set_variant_source(std::function<int()> source) {
    g_variant_source = std::move(source);
}

// No source, or a value outside 0 to 2, counts as variant 0.
int current_variant() {
    int v = g_variant_source ? g_variant_source() : 0;
    return v >= 0 && v <= 2 ? v : 0;
}

// Without a template the widget is still made but stays empty; run_modal() and create_modeless()
// then refuse to run.
Dialog::Dialog(int resource_id, Window* owner)
    : Window(nullptr),
      resource_id_(resource_id),
      templ_(resources().dialog(resource_id, &variant_)),
      owner_(owner) {
    set_widget(new DialogWidget(this));
    follower_ = new FrameFollower(widget(), [this](const QMargins& frame) { refit(frame); });
    // Answers with the scrolling pane where a text has one, since that is what stands in the
    // layout, and with nothing once the dialog is ending.
    follow_focus(widget(), [this](QWidget* focus) -> QWidget* {
        const Control* c = ending_ ? nullptr : control_of(focus);
        return c ? c->placed() : nullptr;
    });
    if (templ_) build();
}

Dialog::~Dialog() {
    // Nothing may notify any more. The widgets go here, while this is still a
    // dialog: hiding them moves the focus, and the events that causes still
    // reach it.
    ending_ = true;
    // The widgets must go before the records: focus events sent during this delete still search
    // order_ through control_of().
    delete widget();
    set_widget(nullptr);
    controls_.clear();
    for (Control* c : order_) delete c;
    order_.clear();
}

// Turns the template into widgets in three steps: the window itself, then one control per entry,
// then the layout's correction for long words. quiet_ is up throughout, so that setting initial
// values calls no handler.
void Dialog::build() {
    QWidget* w = widget();
    ++quiet_;
    QFont font = font_by_points(templ_->font, templ_->points[variant_]);
    DialogUnits u = dialog_units(templ_->font, templ_->points[variant_]);
    w->setFont(font);
    w->setWindowTitle(qstr(templ_->caption));
    home_width_ = u.x(templ_->cx);
    home_height_ = u.y(templ_->cy);
    w->setFixedSize(home_width_, home_height_);
    set_icon(templ_->icon ? templ_->icon : resources().program_icon());
    Qt::WindowFlags wf = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (!(templ_->flags & kNoClose)) wf |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    w->setWindowFlags(wf);
    auto* watch = new ControlWatch(this);
    // As a child of the dialog's widget, the filter goes when the widget goes.
    watch->setParent(w);

    int group = 0;
    std::vector<QWidget*> group_boxes;
    for (const ControlTemplate& t : templ_->controls) {
        // Entries before the first kGroup flag share group 0.
        if (t.flags & kGroup) ++group;
        auto* c = new Control;
        c->kind = t.kind;
        c->id = t.id;
        c->flags = t.flags;
        c->group = group;
        c->raw_text = t.text;
        QWidget* cw = nullptr;
        const int id = t.id;
        switch (t.kind) {
            case ControlKind::PushButton: {
                auto* b = new QPushButton(qstr(t.text), w);
                // Left on, Qt would make a focused button the default by its own rules;
                // show_default_look() manages that here.
                b->setAutoDefault(false);
                if (t.flags & kDefault) {
                    b->setDefault(true);
                    // The first button flagged as default stays the one Enter falls back to, even
                    // if a later one carries the flag too.
                    if (!default_id_) default_id_ = id;
                }
                QObject::connect(b, &QPushButton::clicked, [this, id] {
                    // command() does not look at quiet_ itself, so it is checked here.
                    if (!quiet_) command(id);
                });
                cw = b;
                break;
            }
            case ControlKind::CheckBox: {
                auto* b = new QCheckBox(qstr(t.text), w);
                QObject::connect(b, &QCheckBox::clicked,
                                 [this, id] { notify(id, Notify::Clicked); });
                cw = b;
                break;
            }
            case ControlKind::RadioButton: {
                auto* b = new QRadioButton(qstr(t.text), w);
                // Qt's own exclusion would take in the radio buttons of the whole parent; here the
                // template's group number sets the limits.
                b->setAutoExclusive(false);
                QObject::connect(b, &QRadioButton::clicked, [this, id, b, group] {
                    // A radio button checks itself and clears the others of its group.
                    ++quiet_;
                    b->setChecked(true);
                    for (Control* oc : order_)
                        if (oc->widget != b && oc->kind == ControlKind::RadioButton &&
                            oc->group == group)
                            static_cast<QRadioButton*>(oc->widget)->setChecked(false);
                    --quiet_;
                    // Told after the others are cleared and quiet_ is back down, so that the
                    // handler reads the group in its final state and is not suppressed.
                    notify(id, Notify::Clicked);
                });
                cw = b;
                break;
            }
            case ControlKind::Edit: {
                if (t.flags & kMultiLine) {
                    auto* e = new QPlainTextEdit(qstr(t.text), w);
                    e->setReadOnly(t.flags & kReadOnly);
                    // Tab leaves the edit unless the template asks for tabs to be typed into it.
                    e->setTabChangesFocus(!(t.flags & kWantTab));
                    QObject::connect(e, &QPlainTextEdit::textChanged,
                                     [this, id] { notify(id, Notify::Changed); });
                    cw = e;
                } else {
                    auto* e = new QLineEdit(qstr(t.text), w);
                    e->setReadOnly(t.flags & kReadOnly);
                    if (t.flags & kPassword) e->setEchoMode(QLineEdit::Password);
                    // This signal also comes when the program sets the text, so set_item_text() on
                    // an edit of a created dialog reports Changed as well.
                    QObject::connect(e, &QLineEdit::textChanged,
                                     [this, id] { notify(id, Notify::Changed); });
                    cw = e;
                }
                break;
            }
            case ControlKind::Static: {
                int a = (t.flags & kCenter)  ? Qt::AlignHCenter
                        : (t.flags & kRight) ? Qt::AlignRight
                                             : Qt::AlignLeft;
                // The label holds the text as shown; raw_text keeps the '&' marks for item_text().
                cw = new StaticText(shown_static_text(t.text), a, w);
                break;
            }
            case ControlKind::GroupBox: {
                auto* g = new GroupFrame(qstr(t.text), w);
                // Clicks inside the frame pass through it to whatever lies beneath.
                g->setAttribute(Qt::WA_TransparentForMouseEvents);
                group_boxes.push_back(g);
                cw = g;
                break;
            }
            case ControlKind::ListBox: {
                auto* l = new QListWidget(w);
                // A row chosen by a key or by a click is told once, when the
                // list has settled: a click or an arrow moves the selection,
                // then the current row to it; Space selects the current row.
                auto tell = [this, id, c, l] {
                    const int now = selected_row(l);
                    if (now == c->told_row) return;
                    // Moved on even when notify() is quiet, so that a selection made by the
                    // program is not reported later as the user's.
                    c->told_row = now;
                    if (c->flags & kNotify) notify(id, Notify::SelChange);
                };
                QObject::connect(l, &QListWidget::currentRowChanged, tell);
                QObject::connect(l, &QListWidget::itemSelectionChanged, [l, tell] {
                    const int now = selected_row(l);
                    // While the selection is ahead of the current row, the list is halfway through
                    // a move. If row 3 is selected and row 1 still current, nothing is told yet;
                    // the change of the current row that follows tells it.
                    if (now < 0 || now == l->currentRow()) tell();
                });
                QObject::connect(l, &QListWidget::itemClicked, [this, id, c](QListWidgetItem*) {
                    if (c->flags & kNotify) notify(id, Notify::ItemClick);
                });
                QObject::connect(l, &QListWidget::itemDoubleClicked,
                                 [this, id, c](QListWidgetItem*) {
                                     if (c->flags & kNotify) notify(id, Notify::DoubleClick);
                                 });
                cw = l;
                break;
            }
            case ControlKind::ComboBox: {
                auto* cb = new QComboBox(w);
                cb->setEditable(t.flags & kDropDown);
                cb->setInsertPolicy(QComboBox::NoInsert);
                // The field keeps what is typed: no completion from the list.
                if (cb->isEditable()) cb->setCompleter(nullptr);
                if (cb->lineEdit()) {
                    // The inner line edit carries the combo box's id, so that its focus events
                    // count as the combo box's own.
                    cb->lineEdit()->setProperty(kIdProperty, id);
                    cb->lineEdit()->installEventFilter(watch);
                    // textEdited comes from typing only, so a text set through set_item_text()
                    // does not report Changed here.
                    QObject::connect(cb->lineEdit(), &QLineEdit::textEdited,
                                     [this, id](const QString&) { notify(id, Notify::Changed); });
                }
                QObject::connect(cb, &QComboBox::currentIndexChanged,
                                 [this, id](int) { notify(id, Notify::SelChange); });
                cw = cb;
                break;
            }
            case ControlKind::Spin:
                cw = new SpinWidget(this, id, t.flags & kHorizontal, w);
                break;
            case ControlKind::Progress: {
                auto* p = new QProgressBar(w);
                p->setRange(0, 100);
                p->setValue(0);
                p->setTextVisible(false);
                cw = p;
                break;
            }
            case ControlKind::Tree: {
                auto* tree = new QTreeWidget(w);
                tree->setHeaderHidden(true);
                tree->setRootIsDecorated(true);
                QObject::connect(tree, &QTreeWidget::currentItemChanged,
                                 [this, id, tree](QTreeWidgetItem* now, QTreeWidgetItem*) {
                                     // The item the dialog acts on shows chosen, also
                                     // where the focus coming in made it current.
                                     if (now && !now->isSelected()) {
                                         // Selecting the item must not be told on its own: the one
                                         // SelChange below covers both steps.
                                         ++quiet_;
                                         tree->setCurrentItem(now, 0,
                                                              QItemSelectionModel::ClearAndSelect);
                                         --quiet_;
                                     }
                                     notify(id, Notify::SelChange);
                                 });
                cw = tree;
                break;
            }
            case ControlKind::ScrollBar: {
                auto* bar =
                    new QScrollBar(t.flags & kHorizontal ? Qt::Horizontal : Qt::Vertical, w);
                QObject::connect(bar, &QScrollBar::actionTriggered, [this, id](int action) {
                    // Slider moves are passed over, so that a drag reaches the program once, on
                    // release, with its final position. Page steps and jumps to an end arrive as
                    // Scroll::Other.
                    if (action == QAbstractSlider::SliderSingleStepSub)
                        scroll_action(id, Scroll::LineBack, 0);
                    else if (action == QAbstractSlider::SliderSingleStepAdd)
                        scroll_action(id, Scroll::LineForward, 0);
                    else if (action != QAbstractSlider::SliderMove)
                        scroll_action(id, Scroll::Other, 0);
                });
                QObject::connect(bar, &QScrollBar::sliderReleased, [this, id, bar] {
                    scroll_action(id, Scroll::Thumb, bar->sliderPosition());
                });
                cw = bar;
                break;
            }
            case ControlKind::Icon: {
                auto* l = new QLabel(w);
                // The entry's text holds the icon's number; a text that is no number gives 0.
                std::string path = resources().icon_path(std::atoi(t.text.c_str()));
                if (!path.empty())
                    l->setPixmap(QIcon(QString::fromStdString(path)).pixmap(u.x(t.cx), u.y(t.cy)));
                cw = l;
                break;
            }
        }
        int height = u.y(t.cy);
        // The closed field gets no more than its natural height, however tall the template's entry
        // is.
        if (t.kind == ControlKind::ComboBox) height = std::min(height, cw->sizeHint().height());
        if (t.kind == ControlKind::ListBox)
            height = whole_rows_height(static_cast<QListWidget*>(cw), height);
        c->home = QRect(u.x(t.x), u.y(t.y), u.x(t.cx), height);
        cw->setGeometry(c->home);
        cw->setProperty(kIdProperty, id);
        cw->installEventFilter(watch);
        if (t.flags & kHidden) cw->hide();
        if (t.flags & kDisabled) cw->setEnabled(false);
        c->widget = cw;
        order_.push_back(c);
        // The first control with an id answers for it. One without an id, or with a repeated one,
        // is reached through order_ alone.
        if (id != -1 && !controls_.count(id)) controls_[id] = c;
    }
    // Group boxes go behind their siblings, or they could cover the controls they frame.
    for (QWidget* g : group_boxes) g->lower();
    widen_for_words();
    --quiet_;
}

// Widens the static texts whose longest word does not fit, and shifts the layout to match. It
// works on the home rectangles first and sets the widgets at the end, so that later fitting starts
// from the widened layout.
void Dialog::widen_for_words() {
    const QFont font = widget()->font();
    auto rightmost = [this] {
        int right = 0;
        // QRect::right() is the last pixel inside, hence the 1 added for the edge.
        for (const Control* o : order_) right = std::max(right, o->home.right() + 1);
        return right;
    };
    const int right_before = rightmost();
    bool grown = false;
    for (Control* c : order_) {
        if (c->kind != ControlKind::Static) continue;
        // A copy, since the neighbours are compared with the place the text had before it grew.
        const QRect t = c->home;
        const int dw = widest_word(font, static_cast<QLabel*>(c->widget)->text()) - t.width();
        if (dw <= 0) continue;
        // As a box grows: what stands right of it moves over, and a group
        // round it widens with it.
        for (Control* o : order_) {
            QRect& r = o->home;
            if (o == c) continue;
            // A text 40 wide at 10 that needs 52 moves a control at 60 to 72, and a group box
            // holding the text grows by 12.
            if (r.left() > t.right())
                r.translate(dw, 0);
            else if (o->kind == ControlKind::GroupBox && r.contains(t))
                r.setWidth(r.width() + dw);
        }
        c->home.setWidth(t.width() + dw);
        grown = true;
    }
    if (!grown) return;
    // The dialog keeps the margin it had beside its rightmost control.
    home_width_ += std::max(0, rightmost() - right_before);
    for (Control* o : order_) o->widget->setGeometry(o->home);
    widget()->setFixedSize(home_width_, home_height_);
}

Dialog::Control* Dialog::find(int id) {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

const Dialog::Control* Dialog::find(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* Dialog::control(int id) const {
    const Control* c = find(id);
    return c ? c->widget : nullptr;
}

QWidget* Dialog::control_at(size_t n) const {
    return n < order_.size() ? order_[n]->widget : nullptr;
}

// An unknown id reads as Static, the same as a real static text; control() tells the two apart.
ControlKind Dialog::control_kind(int id) const {
    const Control* c = find(id);
    return c ? c->kind : ControlKind::Static;
}

// Runs the dialog in its own event loop and returns what end_dialog() was given, or -1 without a
// template. The owner's window becomes the parent for the run only.
int Dialog::run_modal() {
    if (!templ_) return -1;
    auto* d = static_cast<QDialog*>(widget());
    QWidget* parent =
        owner_ && owner_->widget() ? owner_->widget()->window() : QApplication::activeWindow();
    // The active window may be this dialog itself, which cannot be its own parent.
    if (parent == d) parent = nullptr;
    // The flags are passed again because setParent() without them would turn the window into a
    // plain child widget.
    d->setParent(parent, d->windowFlags());
    d->setWindowModality(Qt::ApplicationModal);
    result_ = 0;
    ending_ = false;
    modal_ = true;
    // Set before on_init(), since handlers and commands are held back until the dialog counts as
    // created.
    created_ = true;
    on_init();
    // on_init() may already have called end_dialog(); the dialog is then not shown at all and its
    // result is returned.
    if (!ending_) {
        before_show();
        // Fitting comes before placing, because the place depends on the final size.
        fit_to_screen(parent);
        place_modal(d, parent);
        ModalInfo info;
        info.kind = ModalKind::Dialog;
        info.widget = d;
        info.dialog = this;
        info.caption = text();
        detail::announce_modal(info);
        d->exec();
    }
    modal_ = false;
    // Detached again, so that the parent's end does not delete a widget this object still owns.
    d->setParent(nullptr, d->windowFlags());
    return result_;
}

bool Dialog::create_modeless() {
    if (!templ_) return false;
    created_ = true;
    ending_ = false;
    on_init();
    before_show();
    fit_to_screen(nullptr);
    // Without kVisible the dialog is made ready but stays hidden until the program shows it.
    if (templ_->flags & kVisible) {
        QWidget* w = widget();
        place_modal(w, nullptr);
        show(kShow);
        w->raise();
    }
    return true;
}

void Dialog::end_dialog(int result) {
    result_ = result;
    // A modal dialog leaves its event loop and stays silent until its next run. A modeless one is
    // just hidden: its controls and handlers go on working, and quiet_ covers the focus changes
    // the hiding causes.
    if (modal_) {
        ending_ = true;
        static_cast<QDialog*>(widget())->done(result);
    } else {
        ++quiet_;
        widget()->hide();
        --quiet_;
    }
}

// One handler per control and notification: binding again replaces the earlier one.
void Dialog::on(int id, Notify n, Handler h) {
    handlers_[{id, n}] = std::move(h);
}

namespace {
QTreeWidget* tree_of(QWidget* w) {
    return qobject_cast<QTreeWidget*>(w);
}
QScrollBar* bar_of(QWidget* w) {
    return qobject_cast<QScrollBar*>(w);
}
}  // namespace

// Adds an item and returns its handle, or 0 when the control is no tree or the parent is unknown.
// Parent 0 puts it at the top level, the one place where `sorted` is looked at; under another item
// it goes last.
int Dialog::tree_insert(int id, int parent, std::string_view text, bool sorted) {
    Control* c = find(id);
    QTreeWidget* tree = c ? tree_of(c->widget) : nullptr;
    if (!tree) return 0;
    auto* item = new QTreeWidgetItem(QStringList{qstr(text)});
    if (parent == 0) {
        int at = tree->topLevelItemCount();
        if (sorted) {
            at = 0;
            // Stops at the first entry not smaller, so a new item goes before its equals; the
            // comparison heeds case.
            while (at < tree->topLevelItemCount() &&
                   tree->topLevelItem(at)->text(0) < item->text(0))
                ++at;
        }
        // The first item put into a tree can become current, which would otherwise be reported as
        // a choice.
        ++quiet_;
        tree->insertTopLevelItem(at, item);
        --quiet_;
    } else {
        auto it = c->items.find(parent);
        if (it == c->items.end()) {
            // No tree has taken the item yet, so it is deleted here.
            delete item;
            return 0;
        }
        it->second->addChild(item);
    }
    // Handles are not used again, not even after tree_delete_all(), so an old one cannot come to
    // mean a new item.
    const int handle = c->next_item++;
    item->setData(0, Qt::UserRole, handle);
    c->items[handle] = item;
    return handle;
}

void Dialog::tree_delete_all(int id) {
    Control* c = find(id);
    if (QTreeWidget* tree = c ? tree_of(c->widget) : nullptr) {
        ++quiet_;
        tree->clear();
        --quiet_;
        c->items.clear();
    }
}

std::string Dialog::tree_item_text(int id, int item) const {
    const Control* c = find(id);
    if (!c) return {};
    auto it = c->items.find(item);
    return it == c->items.end() ? std::string() : it->second->text(0).toStdString();
}

// 0 stands for a top-level item as well as for an unknown one.
int Dialog::tree_parent(int id, int item) const {
    const Control* c = find(id);
    if (!c) return 0;
    auto it = c->items.find(item);
    if (it == c->items.end() || !it->second->parent()) return 0;
    return it->second->parent()->data(0, Qt::UserRole).toInt();
}

std::vector<int> Dialog::tree_children(int id, int parent) const {
    std::vector<int> out;
    const Control* c = find(id);
    QTreeWidget* tree = c ? tree_of(c->widget) : nullptr;
    if (!tree) return out;
    if (parent == 0) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out.push_back(tree->topLevelItem(i)->data(0, Qt::UserRole).toInt());
        return out;
    }
    auto it = c->items.find(parent);
    if (it == c->items.end()) return out;
    for (int i = 0; i < it->second->childCount(); ++i)
        out.push_back(it->second->child(i)->data(0, Qt::UserRole).toInt());
    return out;
}

void Dialog::tree_expand(int id, int item, bool expand) {
    Control* c = find(id);
    if (!c) return;
    if (auto it = c->items.find(item); it != c->items.end()) it->second->setExpanded(expand);
}

int Dialog::tree_selection(int id) const {
    const Control* c = find(id);
    QTreeWidget* tree = c ? tree_of(c->widget) : nullptr;
    if (!tree || !tree->currentItem()) return 0;
    return tree->currentItem()->data(0, Qt::UserRole).toInt();
}

void Dialog::tree_select(int id, int item) {
    Control* c = find(id);
    QTreeWidget* tree = c ? tree_of(c->widget) : nullptr;
    if (!tree) return;
    auto it = c->items.find(item);
    // Not quiet: a change of the current item made here reaches the SelChange handler. An unknown
    // handle, 0 included, leaves no item current.
    tree->setCurrentItem(it == c->items.end() ? nullptr : it->second);
}

void Dialog::set_scroll_range(int id, int low, int high) {
    Control* c = find(id);
    if (QScrollBar* bar = c ? bar_of(c->widget) : nullptr) {
        ++quiet_;
        bar->setRange(low, high);
        --quiet_;
    }
}

void Dialog::set_scroll_page(int id, int page) {
    Control* c = find(id);
    if (QScrollBar* bar = c ? bar_of(c->widget) : nullptr) bar->setPageStep(page);
}

void Dialog::set_scroll_pos(int id, int pos) {
    Control* c = find(id);
    if (QScrollBar* bar = c ? bar_of(c->widget) : nullptr) {
        ++quiet_;
        // Position and value are set together, so that scroll_pos() and the next thumb release
        // start from the same place.
        bar->setSliderPosition(pos);
        bar->setValue(pos);
        --quiet_;
    }
}

int Dialog::scroll_pos(int id) const {
    const Control* c = find(id);
    QScrollBar* bar = c ? bar_of(c->widget) : nullptr;
    return bar ? bar->value() : 0;
}

int Dialog::scroll_page(int id) const {
    const Control* c = find(id);
    QScrollBar* bar = c ? bar_of(c->widget) : nullptr;
    return bar ? bar->pageStep() : 0;
}

void Dialog::on_scroll(int id, std::function<void(Scroll, int)> h) {
    scroll_handlers_[id] = std::move(h);
}

void Dialog::scroll_action(int id, Scroll action, int thumb) {
    if (ending_ || !created_ || quiet_) return;
    auto it = scroll_handlers_.find(id);
    if (it != scroll_handlers_.end()) {
        // Copied before the call, so that the handler may bind another in its place.
        auto h = it->second;
        h(action, thumb);
    }
}

void Dialog::on_spin(int id, std::function<void(int, int)> h) {
    spin_handlers_[id] = std::move(h);
}

// Runs a button's action, or IDOK and IDCANCEL from the keyboard and the close button. A bound
// Clicked handler comes before on_ok() and on_cancel(), which serve as the fallback. quiet_ is not
// looked at, unlike in notify().
void Dialog::command(int id) {
    if (ending_ || !created_) return;
    auto it = handlers_.find({id, Notify::Clicked});
    if (it != handlers_.end())
        it->second();
    else if (id == IDOK)
        on_ok();
    else if (id == IDCANCEL)
        on_cancel();
}

void Dialog::notify(int id, Notify n) {
    // Three states hold a notification back: the dialog is closing, it has not been started yet,
    // or the program itself is making the change.
    if (ending_ || !created_ || quiet_) return;
    auto it = handlers_.find({id, n});
    if (it != handlers_.end()) {
        Handler h = it->second;  // the handler may rebind itself
        h();
    }
}

// The handler runs before the step with the old position and the change, and the step is dropped
// if spin_step_refused_ is set by the time it returns.
void Dialog::spin_step(int id, int delta) {
    Control* c = find(id);
    if (!c || ending_ || !created_) return;
    auto it = spin_handlers_.find(id);
    spin_step_refused_ = false;
    if (it != spin_handlers_.end()) {
        auto h = it->second;
        h(c->pos, delta);
    }
    if (spin_step_refused_) return;
    // A range may run downwards, while clamp needs its bounds in order: from 100 to 0, a step of
    // -1 at position 0 stays at 0.
    int lo = std::min(c->low, c->high), hi = std::max(c->low, c->high);
    c->pos = std::clamp(c->pos + delta, lo, hi);
}

// Enter runs the focused push button, else the default button, else IDOK. Any other kind of
// control with the focus leads to the default.
void Dialog::key_enter() {
    QWidget* f = QApplication::focusWidget();
    if (auto* b = qobject_cast<QPushButton*>(f); b && b->window() == widget()) {
        if (const Control* c = control_of(b)) command(c->id);
        return;
    }
    int id = default_id_ ? default_id_ : IDOK;
    // A disabled default button swallows the key. An id with no control behind it still goes to
    // command().
    if (const Control* c = find(id); c && !c->widget->isEnabled()) return;
    command(id);
}

// Climbs from a widget to the control it is part of, as events may come from an inner part such as
// a list's viewport or a combo box's line edit. Null for the dialog itself and for widgets outside
// it.
Dialog::Control* Dialog::control_of(QWidget* w) const {
    for (; w && w != widget(); w = w->parentWidget())
        for (Control* c : order_)
            if (c->widget == w || c->pane == w) return c;
    return nullptr;
}

namespace {
bool is_button(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::CheckBox ||
           k == ControlKind::RadioButton;
}

// A list, drop list or tree with an entry that says something: one with
// none is no stop, the focus there would show nothing and choose nothing.
bool has_choice(QWidget* w) {
    auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < l->count(); ++i)
            if (!blank(l->item(i)->text())) return true;
        return false;
    }
    // An editable combo box counts even with an empty list, as a text can be typed into it.
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && !cb->isEditable()) {
        for (int i = 0; i < cb->count(); ++i)
            if (!blank(cb->itemText(i))) return true;
        return false;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) return tree->topLevelItemCount() > 0;
    return true;
}
}  // namespace

// Tells whether the focus may stop here. Visibility is asked relative to the dialog, so that the
// answer also holds before the dialog is on the screen, when before_show() picks the first stop.
bool Dialog::takes_tab(const Control& c) const {
    switch (c.kind) {
        case ControlKind::ListBox:
        case ControlKind::ComboBox:
        case ControlKind::Tree:
            if (!has_choice(c.widget)) return false;
            [[fallthrough]];
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::Edit:
            return c.widget->isEnabled() && c.widget->isVisibleTo(widget());
        case ControlKind::Static:
            // A text that scrolls is a stop, so that keys can scroll it.
            return c.pane && c.pane->isVisibleTo(widget());
        default:
            return false;
    }
}

void Dialog::focus_control(Control& c, bool forward) {
    c.placed()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Moves the focus to the next stop in template order and wraps at the ends. False means that no
// control can take it.
bool Dialog::tab_move(bool forward) {
    const int n = static_cast<int>(order_.size());
    const Control* from = control_of(QApplication::focusWidget());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order_[i] == from) at = i;
    for (int k = 0; k < n; ++k) {
        // From the control after (before) the focused one round to itself.
        int i =
            at < 0 ? (forward ? k : n - 1 - k) : ((at + (forward ? k + 1 : -k - 1)) % n + n) % n;
        Control* c = order_[i];
        if (!takes_tab(*c)) continue;
        if (c->kind == ControlKind::RadioButton) {
            // A radio group is one stop: the checked button, else the first.
            if (from && from->kind == ControlKind::RadioButton && from->group == c->group &&
                from != c)
                continue;
            Control* stop = nullptr;
            for (Control* r : order_) {
                if (r->kind != ControlKind::RadioButton || r->group != c->group || !takes_tab(*r))
                    continue;
                if (!stop) stop = r;
                if (static_cast<QRadioButton*>(r->widget)->isChecked()) {
                    stop = r;
                    break;
                }
            }
            c = stop;
        }
        // Having come full circle, the focus stays where it is, and this counts as handled.
        if (c == from) return true;
        focus_control(*c, forward);
        return true;
    }
    return false;
}

// Sees a key before the focused control does and returns true when it has been used up. Enter in a
// multi-line edit, caret keys in a list box and arrows among buttons are treated here; keys with
// Ctrl or Alt go on to the control.
bool Dialog::control_key(QWidget* w, int key, int modifiers) {
    Control* c = control_of(w);
    if (!c) return false;
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    if (c->kind == ControlKind::Edit && (c->flags & kMultiLine)) {
        // An edit without kWantReturn gives Enter to the dialog instead of starting a new line.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(c->flags & kWantReturn) && plain) {
            key_enter();
            return true;
        }
        return false;
    }
    if (c->kind == ControlKind::ListBox && plain) return list_key(*c, key);
    if (!is_button(c->kind) || !plain) return false;
    bool forward;
    switch (key) {
        case Qt::Key_Down:
        case Qt::Key_Right:
            forward = true;
            break;
        case Qt::Key_Up:
        case Qt::Key_Left:
            forward = false;
            break;
        default:
            return false;
    }
    // Arrows go round the buttons of the group: radio buttons among
    // themselves, push buttons and check boxes among each other.
    const bool radio = c->kind == ControlKind::RadioButton;
    const int n = static_cast<int>(order_.size());
    int at = 0;
    for (int i = 0; i < n; ++i)
        if (order_[i] == c) at = i;
    // Starts one step away and ends before coming back to the button itself; controls of other
    // groups or kinds are passed over.
    for (int k = 1; k < n; ++k) {
        Control* o = order_[((at + (forward ? k : -k)) % n + n) % n];
        if (o->group != c->group || !is_button(o->kind) ||
            (o->kind == ControlKind::RadioButton) != radio || !takes_tab(*o))
            continue;
        focus_control(*o, forward);
        // The click checks the button, clears its group and notifies. The focus has moved first,
        // so the handler finds it on the new button.
        if (radio && !static_cast<QRadioButton*>(o->widget)->isChecked())
            static_cast<QRadioButton*>(o->widget)->click();
        break;
    }
    // Used up even when no other button was found, or Qt would move the focus by its own arrow
    // rules.
    return true;
}

// Handles the case where a list has a current row but no selection, as after the focus first comes
// in. Other cases return false and are left to QListWidget.
bool Dialog::list_key(Control& c, int key) {
    auto* l = static_cast<QListWidget*>(c.widget);
    const int row = l->currentRow(), last = l->count() - 1;
    if (row < 0 || selected_row(l) >= 0) return false;
    // As on the desktop, a key that moves the caret selects the entry it
    // stands on, also where it cannot move: Down on the only entry.
    bool stays = false;
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Home:
        case Qt::Key_PageUp:
            // At the first row an upward key has nowhere to go, and Qt would select nothing. In a
            // list of one entry row 0 is also the last, so Down selects it just as Up does.
            stays = row == 0;
            break;
        case Qt::Key_Down:
        case Qt::Key_End:
        case Qt::Key_PageDown:
            stays = row == last;
            break;
        default:
            break;
    }
    if (!stays) return false;
    // The current row does not change here, so the selection signal alone brings the SelChange.
    l->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    return true;
}

// Gives the default look to one push button and takes it from the others; null takes it from them
// all. The id Enter falls back to is not touched.
void Dialog::show_default_look(const Control* on) {
    for (Control* c : order_)
        if (c->kind == ControlKind::PushButton)
            static_cast<QPushButton*>(c->widget)->setDefault(c == on);
}

void Dialog::control_focused(QWidget* w) {
    // Before the dialog shows, its view has no size to scroll by; show_start() does this then.
    if (scroll_ && !quiet_ && widget()->isVisible()) show_control(w);
    const Control* c = control_of(w);
    // A focused push button takes over the default look, since key_enter() would run it. Elsewhere
    // the look goes back to the button of default_id_.
    if (c && c->kind == ControlKind::PushButton)
        show_default_look(c);
    else
        show_default_look(find(default_id_));
}

// Makes sure a control holds the focus before the window opens: the one on_init() chose, else the
// first that tab_move() finds.
void Dialog::before_show() {
    QWidget* f = widget()->focusWidget();
    if (!f || !control_of(f)) tab_move(true);
    f = widget()->focusWidget();
    if (f)
        control_focused(f);
    else
        show_default_look(find(default_id_));
}

// Gives a static text the room it needs and moves the rest of the dialog to suit. It widens first,
// then lets the text grow in height, and puts it in a scrolling pane when the screen has no more
// to give. With `shrink` a short text also gives up room it does not use.
void Dialog::fit_text(int id, bool shrink) {
    Control* c = find(id);
    if (!c || c->kind != ControlKind::Static) return;
    // From the template's layout each time: a short text after a long one
    // brings the box back to its size.
    unwrap_text(*c);
    for (Control* o : order_) o->placed()->setGeometry(o->home);
    const QRect t = c->home;
    const int align = (c->flags & kCenter)  ? Qt::AlignHCenter
                      : (c->flags & kRight) ? Qt::AlignRight
                                            : Qt::AlignLeft;
    const QString text = static_cast<QLabel*>(c->widget)->text();
    auto need = [&](int width) { return static_text_size(widget()->font(), text, width, align); };
    const int word = widest_word(widget()->font(), text);
    QSize n = need(t.width());
    // The text fits as the template has it, so the layout just restored stands and only the
    // dialog's size has to go back.
    if (word <= t.width() && n.height() <= t.height() && (!shrink || n.height() == t.height())) {
        set_client_size(home_width_, home_height_);
        return;
    }
    // The room the dialog's fitting gives it, with some slack for a frame
    // drawn larger than the one known before it shows.
    const QRect screen = available_area(widget());
    const QMargins frame = detail::frame_margins(widget());
    const int max_width =
        std::min(screen.width() - frame.left() - frame.right(), screen.width() - 16);
    const int max_height =
        std::min(screen.height() - frame.top() - frame.bottom(), screen.height() - 48);
    // The text may grow by what the dialog can still grow: in a dialog of 400 with 1000 to use, a
    // text 300 wide may reach 900.
    const int widest = t.width() + std::max(0, max_width - home_width_);
    const int highest = t.height() + std::max(0, max_height - home_height_);
    // Wider first, up to the screen, for a line longer than the control, a
    // word longer than the line or a text taller than the screen; wrapped then.
    const int line = need(1 << 20).width();
    int width = t.width();
    const int step = std::max(4, QFontMetrics(widget()->font()).averageCharWidth() * 4);
    // Grows by about four characters at a time and stops as soon as the lines, the words and the
    // height all fit, so the dialog gets little wider than it must.
    while (width < widest && (line > width || word > width || n.height() > highest)) {
        width = std::min(widest, width + step);
        n = need(width);
    }
    // Still too tall, it scrolls: as wide as its longest line, no wider.
    if (n.height() > highest) {
        width = std::clamp(need(width).width() + TextPane::around(widget()->style()), t.width(),
                           std::max(t.width(), widest));
        // Measured again, since the width just chosen changes where the lines break.
        n = need(width);
    }
    const int dw = width - t.width();
    // When shrinking, one line of the font is the least height, so that an empty text keeps a
    // line.
    const int least =
        shrink ? std::min(t.height(), QFontMetrics(widget()->font()).height()) : t.height();
    const int height = std::clamp(n.height(), least, std::max(least, highest));
    const int dh = height - t.height();
    for (Control* o : order_) {
        if (o == c) continue;
        QRect r = o->home;
        // What lies below moves down, by half the added width too under a centred text, to stay
        // centred with it; what lies beside it moves right. The home rectangles stay as they are,
        // so repeated calls do not add up.
        if (r.top() > t.bottom())
            r.translate((c->flags & kCenter) ? dw / 2 : 0, dh);
        else if (r.left() > t.right())
            r.translate(dw, 0);
        o->placed()->setGeometry(r);
    }
    c->widget->setGeometry(t.left(), t.top(), width, height);
    // Comes after the geometry is set, because wrap_text() takes the pane's place from the text's
    // own.
    if (n.height() > height) wrap_text(*c, align);
    set_client_size(home_width_ + dw, home_height_ + dh);
}

// Puts a text into a scrolling pane that takes over its place in the dialog. The label is then
// sized to its full height at the pane's narrower text width.
void Dialog::wrap_text(Control& c, int align) {
    ++quiet_;
    const QRect room = c.widget->geometry();
    // Read before the move: from here on the pane carries the control's visibility, and the label
    // inside it stays shown.
    const bool shown = !c.widget->isHidden();
    auto* pane = new TextPane(c.widget->parentWidget());
    pane->setGeometry(room);
    const int width = pane->text_width(room.width());
    const QString text = static_cast<QLabel*>(c.widget)->text();
    c.widget->setGeometry(0, 0, width,
                          static_text_size(c.widget->font(), text, width, align).height());
    pane->setWidget(c.widget);
    c.widget->show();
    pane->setVisible(shown);
    c.pane = pane;
    --quiet_;
}

// Undoes wrap_text(), and does nothing for a text without a pane. The visibility goes from the
// pane back to the label.
void Dialog::unwrap_text(Control& c) {
    if (!c.pane) return;
    ++quiet_;
    const bool shown = !c.pane->isHidden();
    QWidget* parent = c.pane->parentWidget();
    // The label is taken out first, or deleting the pane would delete it too. A changed parent
    // hides a widget, so it is shown again below.
    QWidget* text = c.pane->takeWidget();
    text->setParent(parent);
    text->setAutoFillBackground(false);
    text->setVisible(shown);
    delete c.pane;
    c.pane = nullptr;
    --quiet_;
}

void Dialog::set_client_size(int width, int height) {
    (scroll_ ? scroll_->widget() : widget())->setFixedSize(width, height);
}

// Finds the nearest scroll area around `w` and brings the widget into its view; without one it
// does nothing.
void scroll_into_view(QWidget* w) {
    QScrollArea* area = nullptr;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea*>(p);
    if (!area || !area->widget()) return;
    // The whole control, not only the part that takes input (a list's row).
    show_in_area(area, QRect(w->mapTo(area->widget(), QPoint(0, 0)), w->size()));
}

void Dialog::show_control(QWidget* w) {
    Control* c = control_of(w);
    if (!c || !scroll_) return scroll_into_view(w);
    QWidget* content = scroll_->widget();
    QWidget* placed = c->placed();
    // A control outside the scrolled content has no position in it to scroll to.
    if (!content->isAncestorOf(placed)) return;
    auto in_content = [content](const QWidget* x) {
        return QRect(x->mapTo(content, QPoint(0, 0)), x->size());
    };
    auto shown = [content](const QWidget* x) {
        return content->isAncestorOf(x) && x->isVisibleTo(content);
    };
    // With what names it, the nearest first, as far as the view holds them
    // together: a box in a grid tells what it is only by these.
    std::vector<PlacedControl> laid_out;
    laid_out.reserve(order_.size());
    for (const Control* o : order_) {
        const QWidget* ow = o->placed();
        // The placed widgets share one parent, so their geometries compare directly. A hidden or
        // blank text is listed all the same, to keep the indexes in step with order_, but cannot
        // serve as a name.
        laid_out.push_back({o->kind, o->id, ow->geometry(),
                            o->kind == ControlKind::Static && shown(ow) &&
                                !static_cast<QLabel*>(o->widget)->text().trimmed().isEmpty()});
    }
    const auto at =
        static_cast<size_t>(std::find(order_.begin(), order_.end(), c) - order_.begin());
    const ControlNames names = control_names(laid_out, at);
    const QSize view = scroll_->viewport()->size();
    QRect r = in_content(placed);
    auto add = [&](const QRect& name) {
        const QRect both = r.united(name);
        // A name is taken in only while the whole still fits the view. In a view 300 wide, a
        // control from 250 to 350 takes a label starting at 100, but not a title starting at 0,
        // which would need 350.
        if (both.width() <= view.width() && both.height() <= view.height()) r = both;
    };
    for (int i : {names.label, names.row, names.column})
        if (i >= 0) add(in_content(order_[i]->placed()));
    // Only the group's title has to show, not its whole frame, which may be larger than the view.
    if (names.group >= 0) {
        const auto* g = static_cast<const QGroupBox*>(order_[names.group]->widget);
        if (shown(g) && !shown_static_text(g->title()).isEmpty())
            add(group_box_look(g->font(), g->title(), g->size())
                    .title.translated(in_content(g).topLeft()));
    }
    show_in_area(scroll_, r);
}

void Dialog::show_start() {
    if (!scroll_) return;
    // Back to the top left corner first, so that the dialog opens at its start unless the focused
    // control lies further on.
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
    if (QWidget* f = widget()->focusWidget()) show_control(f);
}

void Dialog::fit_to_screen(const QWidget* over) {
    fit_screen(available_area(widget(), over), detail::frame_margins(widget(), over));
}

// Fits the dialog again once its real window frame is known, on the screen area used the first
// time.
void Dialog::refit(const QMargins& frame) {
    QWidget* w = widget();
    QRect area(fit_area_.left, fit_area_.top, fit_area_.width(), fit_area_.height());
    if (area.isEmpty()) area = available_area(w);  // shown before it was fitted
    fit_screen(area, frame);
    // A modal dialog is placed anew over its parent; a modeless one stays where it is as far as
    // the screen allows.
    if (modal_)
        place_modal(w, w->parentWidget());
    else
        w->setGeometry(keep_on_screen(w->geometry(), frame, area));
}

// Keeps a dialog that fits at its size; one that does not is cut to the screen, with its controls
// moved into a scroll area. That area stays once made, and later calls only size it again.
void Dialog::fit_screen(const QRect& screen, const QMargins& frame) {
    QWidget* w = widget();
    // Kept for refit(), which has to work with the same area; the right and bottom stored are one
    // past the last pixel.
    fit_area_ = {screen.left(), screen.top(), screen.left() + screen.width(),
                 screen.top() + screen.height()};
    follower_->fitted(frame);
    // Controls that reach past the template's edge at a large font are
    // scrolled to as well.
    QSize full = scroll_ ? scroll_->widget()->size() : w->size();
    if (!scroll_)
        for (const QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(w))
                full =
                    full.expandedTo(QSize(c->geometry().right() + 1, c->geometry().bottom() + 1));
    const QSize room = screen.marginsRemoved(frame).size();
    if (!scroll_ && w->width() <= room.width() && w->height() <= room.height()) return;
    if (!scroll_) {
        // Collected before the scroll area exists, as it becomes a direct child of the dialog
        // itself and must not be moved into its own content.
        const QList<QWidget*> controls = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A control taken into another parent loses the focus on the way.
        QWidget* focused = w->focusWidget();
        // Moving the controls sends focus events, which must not reach the program's handlers.
        ++quiet_;
        scroll_ = new DialogScrollArea(w);
        scroll_->setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setFixedSize(full);
        scroll_->setWidget(content);
        for (QWidget* child : controls) {
            // Read before setParent(), which hides the child; the state is put back afterwards.
            const bool shown = child->isVisibleTo(w);
            const QFont font = child->font();
            child->setParent(content);
            // A control with a style sheet takes the application's font on
            // its way, not its new parent's.
            if (child->font() != font) child->setFont(font);
            child->setVisible(shown);
        }
        scroll_->show();
        if (focused) focused->setFocus(Qt::OtherFocusReason);
        --quiet_;
    }
    // A bar along one edge takes room from the other direction.
    const int bar = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    bool across = full.width() > room.width(), down = full.height() > room.height();
    // With a bar of 16, a content of 800 by 580 in a room of 700 by 590 needs the lower bar, which
    // leaves too little height (596 against 590), so the side bar comes as well.
    if (across && !down) down = full.height() + bar > room.height();
    if (down && !across) across = full.width() + bar > room.width();
    const QSize size(std::min(room.width(), full.width() + (down ? bar : 0)),
                     std::min(room.height(), full.height() + (across ? bar : 0)));
    w->setFixedSize(size);
    scroll_->setGeometry(QRect(QPoint(0, 0), size));
    // Before it shows, its view has no size yet: showing opens it at its start.
    if (QWidget* f = w->focusWidget(); f && w->isVisible()) show_control(f);
}

namespace {

// The width an edit needs to show `text` whole, its frame and margins included.
int edit_width_for(const QLineEdit* e, const QString& text) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QMargins m = e->textMargins();
    // The edit keeps a couple of pixels beside the text on each side.
    const int width = e->fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 4;
    // The style adds its own frame and padding, so the result suits whichever style is in use.
    return e->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(width, e->height()), e)
        .width();
}

}  // namespace

// Widens a single-line edit until `sample` shows whole; it does not narrow one. Controls beside it
// are not moved.
void Dialog::fit_edit(int id, std::string_view sample) {
    Control* c = find(id);
    auto* e = c ? qobject_cast<QLineEdit*>(c->widget) : nullptr;
    if (!e) return;
    const int need = edit_width_for(e, qstr(sample));
    if (need <= c->home.width()) return;
    // Changed in the layout too, so that a later fit_text() does not set the old width again.
    c->home.setWidth(need);
    e->setGeometry(c->home);
}

bool Dialog::edit_shows(int id, std::string_view text) const {
    const Control* c = find(id);
    const auto* e = c ? qobject_cast<const QLineEdit*>(c->widget) : nullptr;
    // True also where the id is no single-line edit, since there is nothing that could be cut off.
    return !e || edit_width_for(e, qstr(text)) <= e->width();
}

void Dialog::set_item_text(int id, std::string_view text) {
    Control* c = find(id);
    if (!c) return;
    QString q = qstr(text);
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(q);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(q);
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        c->raw_text = std::string(text);
        l->setText(shown_static_text(text));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(q);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // A fixed drop list shows one of its entries and takes no text of its own; set_cur_sel()
        // changes it.
        if (cb->isEditable()) cb->setEditText(q);
    }
}

std::string Dialog::item_text(int id) const {
    const Control* c = find(id);
    if (!c) return {};
    QWidget* w = c->widget;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return sstr(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return sstr(p->toPlainText());
    // Gives the text as it was set, with the '&' marks the label does not show.
    if (qobject_cast<QLabel*>(w)) return c->raw_text;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return sstr(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return sstr(g->title());
    if (auto* cb = qobject_cast<QComboBox*>(w)) return sstr(cb->currentText());
    return {};
}

void Dialog::check(int id, bool on) {
    if (Control* c = find(id))
        if (auto* b = qobject_cast<QAbstractButton*>(c->widget); b && b->isCheckable())
            b->setChecked(on);
}

bool Dialog::is_checked(int id) const {
    const Control* c = find(id);
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    return b && b->isChecked();
}

// Checks `id` and clears the rest from `first` to `last`. Numbers without a control are skipped,
// and an `id` outside the range leaves the whole range cleared.
void Dialog::check_radio(int first, int last, int id) {
    for (int i = first; i <= last; ++i)
        if (find(i)) check(i, i == id);
}

void Dialog::enable_item(int id, bool on) {
    if (Control* c = find(id)) c->widget->setEnabled(on);
}

bool Dialog::is_item_enabled(int id) const {
    const Control* c = find(id);
    return c && c->widget->isEnabled();
}

void Dialog::show_item(int id, bool on) {
    if (Control* c = find(id)) c->placed()->setVisible(on);
}

bool Dialog::is_item_visible(int id) const {
    const Control* c = find(id);
    // Asks for the control's own hidden state, so the answer is right before the dialog shows,
    // too.
    return c && !c->placed()->isHidden();
}

void Dialog::set_pushed(int id, bool on) {
    // Changes the pressed look only; no click follows from it.
    if (Control* c = find(id))
        if (auto* b = qobject_cast<QAbstractButton*>(c->widget)) b->setDown(on);
}

bool Dialog::is_pushed(int id) const {
    const Control* c = find(id);
    auto* b = c ? qobject_cast<QAbstractButton*>(c->widget) : nullptr;
    return b && b->isDown();
}

void Dialog::set_focus_item(int id) {
    if (Control* c = find(id)) c->widget->setFocus(Qt::OtherFocusReason);
}

int Dialog::focus_item() const {
    QWidget* f = QApplication::focusWidget();
    while (f && f != widget()) {
        // An inner part without an id leads up to its control. The id must be known to find(),
        // which rules out the -1 of unaddressed controls.
        QVariant v = f->property(kIdProperty);
        if (v.isValid() && find(v.toInt())) return v.toInt();
        // A scrolling pane has no id property, so the focus on it is traced to the text inside.
        if (const Control* c = control_of(f); c && c->pane == f) return c->id;
        f = f->parentWidget();
    }
    return 0;
}

void Dialog::limit_text(int id, int chars) {
    if (Control* c = find(id)) {
        if (auto* e = qobject_cast<QLineEdit*>(c->widget))
            e->setMaxLength(chars > 0 ? chars : 32767);
        else if (auto* cb = qobject_cast<QComboBox*>(c->widget); cb && cb->lineEdit())
            cb->lineEdit()->setMaxLength(chars > 0 ? chars : 32767);
    }
}

void Dialog::set_default_button(int id) {
    default_id_ = id;
    // A focused push button keeps the look until the focus leaves it.
    const Control* focused = control_of(QApplication::focusWidget());
    if (!focused || focused->kind != ControlKind::PushButton) show_default_look(find(id));
}

namespace {
// Where a SORT list takes a new entry: after the entries not greater than it.
template <typename TextAt>
int sorted_place(int count, const QString& s, TextAt text_at) {
    // Case is ignored and equals keep their order of arrival: after "Alpha" and "beta", a new
    // "BETA" goes to place 2.
    int at = 0;
    while (at < count && text_at(at).compare(s, Qt::CaseInsensitive) <= 0) ++at;
    return at;
}
}  // namespace

// Adds an entry to a list or combo box and returns its index, or -1 for another control. kSort
// decides the place; insert_string() puts an entry where it is told, even in a sorted list.
int Dialog::add_string(int id, std::string_view s) {
    Control* c = find(id);
    if (!c) return -1;
    QString q = qstr(s);
    if (auto* l = qobject_cast<QListWidget*>(c->widget)) {
        int at = c->flags & kSort
                     ? sorted_place(l->count(), q, [l](int i) { return l->item(i)->text(); })
                     : l->count();
        ++quiet_;
        l->insertItem(at, q);
        --quiet_;
        return at;
    }
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        int at = c->flags & kSort
                     ? sorted_place(cb->count(), q, [cb](int i) { return cb->itemText(i); })
                     : cb->count();
        ++quiet_;
        cb->insertItem(at, q);
        // Qt selects the first entry added to a fixed drop list; undone, so that nothing is chosen
        // until the user or the program chooses.
        if (cb->count() == 1 && !cb->isEditable()) cb->setCurrentIndex(-1);
        --quiet_;
        return at;
    }
    return -1;
}

int Dialog::insert_string(int id, int index, std::string_view s) {
    Control* c = find(id);
    if (!c) return -1;
    QString q = qstr(s);
    ++quiet_;
    int at = -1;
    if (auto* l = qobject_cast<QListWidget*>(c->widget)) {
        // An index outside the list, -1 included, means the end.
        at = index < 0 || index > l->count() ? l->count() : index;
        l->insertItem(at, q);
    } else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        at = index < 0 || index > cb->count() ? cb->count() : index;
        bool first = cb->count() == 0;
        cb->insertItem(at, q);
        if (first && !cb->isEditable()) cb->setCurrentIndex(-1);
    }
    --quiet_;
    return at;
}

// Returns how many entries are left, or -1 if there was no such entry. takeItem() hands over the
// list's item, which is why it is deleted here.
int Dialog::delete_string(int id, int index) {
    Control* c = find(id);
    if (!c || index < 0 || index >= count(id)) return -1;
    ++quiet_;
    if (auto* l = qobject_cast<QListWidget*>(c->widget))
        delete l->takeItem(index);
    else if (auto* cb = qobject_cast<QComboBox*>(c->widget))
        cb->removeItem(index);
    --quiet_;
    return count(id);
}

void Dialog::reset_content(int id) {
    Control* c = find(id);
    if (!c) return;
    ++quiet_;
    if (auto* l = qobject_cast<QListWidget*>(c->widget))
        l->clear();
    else if (auto* cb = qobject_cast<QComboBox*>(c->widget))
        cb->clear();
    --quiet_;
}

int Dialog::count(int id) const {
    const Control* c = find(id);
    if (!c) return -1;
    if (auto* l = qobject_cast<QListWidget*>(c->widget)) return l->count();
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) return cb->count();
    // For a control without entries -1 also makes the index checks in delete_string() and
    // item_string() fail.
    return -1;
}

int Dialog::cur_sel(int id) const {
    const Control* c = find(id);
    if (!c) return -1;
    if (auto* l = qobject_cast<QListWidget*>(c->widget)) return selected_row(l);
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) return cb->currentIndex();
    return -1;
}

bool Dialog::set_cur_sel(int id, int index) {
    Control* c = find(id);
    if (!c) return false;
    int n = count(id);
    // An index past the end clears the selection, as a negative one does, and the result is then
    // false.
    if (index >= n) index = -1;
    ++quiet_;
    if (auto* l = qobject_cast<QListWidget*>(c->widget)) {
        if (index < 0) {
            l->setCurrentRow(-1);
            // The current row and the selection are separate in a list, and cur_sel() reads the
            // selection, so both are cleared.
            l->clearSelection();
        } else {
            l->setCurrentRow(index);
            l->scrollToItem(l->item(index));
        }
    } else if (auto* cb = qobject_cast<QComboBox*>(c->widget)) {
        cb->setCurrentIndex(index);
    }
    --quiet_;
    return index >= 0;
}

std::string Dialog::item_string(int id, int index) const {
    const Control* c = find(id);
    if (!c || index < 0 || index >= count(id)) return {};
    if (auto* l = qobject_cast<QListWidget*>(c->widget)) return sstr(l->item(index)->text());
    if (auto* cb = qobject_cast<QComboBox*>(c->widget)) return sstr(cb->itemText(index));
    return {};
}

int Dialog::find_string(int id, int start, std::string_view prefix) const {
    int n = count(id);
    if (n <= 0) return -1;
    QString p = qstr(prefix);
    // The search begins after `start` and comes to `start` itself last: with 4 entries and a start
    // of 2 it looks at 3, 0, 1, 2. A start outside the list begins at the first entry.
    int first = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (qstr(item_string(id, i)).startsWith(p, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

int Dialog::select_string(int id, int start, std::string_view prefix) {
    int i = find_string(id, start, prefix);
    if (i >= 0) set_cur_sel(id, i);
    return i;
}

void Dialog::set_spin_range(int id, int low, int high) {
    if (Control* c = find(id)) {
        c->low = low;
        c->high = high;
        // The position is pulled into the new range at once. The bounds keep the order given, as a
        // range may run downwards.
        c->pos = std::clamp(c->pos, std::min(low, high), std::max(low, high));
    }
}

void Dialog::set_spin_pos(int id, int pos) {
    if (Control* c = find(id))
        c->pos = std::clamp(pos, std::min(c->low, c->high), std::max(c->low, c->high));
}

int Dialog::spin_pos(int id) const {
    const Control* c = find(id);
    return c ? c->pos : 0;
}

void Dialog::set_progress_range(int id, int low, int high) {
    if (Control* c = find(id))
        if (auto* p = qobject_cast<QProgressBar*>(c->widget)) p->setRange(low, high);
}

void Dialog::set_progress_pos(int id, int pos) {
    if (Control* c = find(id))
        if (auto* p = qobject_cast<QProgressBar*>(c->widget))
            p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
}

int Dialog::progress_pos(int id) const {
    const Control* c = find(id);
    auto* p = c ? qobject_cast<QProgressBar*>(c->widget) : nullptr;
    return p ? p->value() : 0;
}

}  // namespace ui
