/*
 * Builds menus from templates as trees of Qt actions and works on them through Menu, a handle that
 * does not own its widget. What Qt has no place for is kept in dynamic properties: command id and
 * item data on the action, the OwnerDraw pointer on the menu widget. OwnerDrawStyle reads these
 * while Qt measures and paints, and calls the handler, for painting with a PainterItemPainter.
 * Methods that take a position look at one menu, those that take an id search its whole tree.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "platform/ui/fonts.h"
#include "platform/ui/resources.h"

namespace ui {

namespace {

constexpr const char* kCmd = "z950_cmd";
constexpr const char* kItemData = "z950_item_data";
constexpr const char* kHandler = "z950_owner_draw";

QString qstr(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Red is the low byte: 0x0000FF is red, 0xFF0000 is blue.
QColor to_qcolor(unsigned c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
unsigned from_qcolor(const QColor& c) {
    return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
           (static_cast<unsigned>(c.blue()) << 16);
}

class PainterItemPainter : public ItemPainter {
  public:
    PainterItemPainter(QPainter& p, unsigned text, unsigned back)
        : p_(p), text_(text), back_(back) {}
    unsigned text_color() const override { return text_; }
    unsigned back_color() const override { return back_; }
    void fill_rect(const Rect& r, unsigned color) override {
        p_.fillRect(QRect(r.left, r.top, r.width(), r.height()), to_qcolor(color));
    }
    // y is the top of the cell while Qt draws text from the baseline, hence the ascent added
    // below.
    int draw_char(int x, int y, char ch, const FontSpec& font) override {
        QFont f = font_by_name(font.face, font.height, font.weight, font.underline);
        QFontMetrics fm(f);
        // Without the cast a char above 0x7F could be negative and become the wrong code point.
        QString s(QChar(static_cast<unsigned char>(ch)));
        int w = fm.horizontalAdvance(s);
        // Opaque text: the cell takes the background colour first.
        p_.fillRect(QRect(x, y, w, fm.height()), to_qcolor(back_));
        p_.setFont(f);
        p_.setPen(to_qcolor(text_));
        p_.drawText(x, y + fm.ascent(), s);
        return w;
    }

  private:
    QPainter& p_;
    unsigned text_, back_;
};

OwnerDraw* handler_of(const QWidget* w) {
    // A missing property and a stored null both come back as null, which leads to standard
    // drawing.
    QVariant v = w ? w->property(kHandler) : QVariant();
    return v.isValid() ? reinterpret_cast<OwnerDraw*>(v.value<quintptr>()) : nullptr;
}

void* data_of(const QAction* a) {
    QVariant v = a ? a->property(kItemData) : QVariant();
    return v.isValid() ? reinterpret_cast<void*>(v.value<quintptr>()) : nullptr;
}

// The style option does not name the action being drawn, so it is found by the centre of its
// rectangle.
QAction* action_at(const QWidget* w, const QRect& r) {
    if (auto* m = qobject_cast<const QMenu*>(w)) return m->actionAt(r.center());
    if (auto* b = qobject_cast<const QMenuBar*>(w)) return b->actionAt(r.center());
    return nullptr;
}

QAction* action_by_text(const QWidget* w, const QString& text) {
    // The text Qt passes may carry a shortcut behind a tab, so just the part before the tab is
    // compared.
    QString t = text.section('\t', 0, 0);
    for (QAction* a : w->actions())
        if (a->text() == t && data_of(a)) return a;
    return nullptr;
}

// Hands owner-drawn items of menus to their OwnerDraw object.
class OwnerDrawStyle : public QProxyStyle {
  public:
    void drawControl(ControlElement el, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override {
        if ((el == CE_MenuItem || el == CE_MenuBarItem) && w) {
            QAction* a = action_at(w, opt->rect);
            OwnerDraw* h = handler_of(w);
            // All three are needed: an ordinary item in an owner-drawn menu, or a menu without a
            // handler, takes the standard drawing.
            if (a && h && data_of(a)) {
                DrawItem d;
                d.data = data_of(a);
                d.selected = opt->state & State_Selected;
                // QRect's right() and bottom() are the last pixels inside, Rect's are one past
                // them: x 0 with width 100 has right() 99 and becomes 100.
                d.rect = {opt->rect.left(), opt->rect.top(), opt->rect.right() + 1,
                          opt->rect.bottom() + 1};
                PainterItemPainter ip(*p, from_qcolor(opt->palette.color(QPalette::WindowText)),
                                      from_qcolor(opt->palette.color(QPalette::Window)));
                d.painter = &ip;
                // A handler that draws text changes the font and pen; saving and restoring keeps
                // that from what Qt paints next with this painter.
                p->save();
                h->draw_item(d);
                p->restore();
                return;
            }
        }
        QProxyStyle::drawControl(el, opt, p, w);
    }

    QSize sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& size,
                           const QWidget* w) const override {
        if ((ct == CT_MenuItem || ct == CT_MenuBarItem) && w) {
            auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
            OwnerDraw* h = handler_of(w);
            QAction* a = mi && h ? action_by_text(w, mi->text) : nullptr;
            if (a) {
                MeasureItem m;
                m.data = data_of(a);
                h->measure_item(m);
                // The handler's size is final; nothing is added here for margins, check mark or
                // shortcut.
                return QSize(m.width, m.height);
            }
        }
        return QProxyStyle::sizeFromContents(ct, opt, size, w);
    }
};

// One style object is shared by the owner-drawn menus. setStyle() does not take ownership, so a
// menu that goes away leaves it alone.
OwnerDrawStyle* owner_draw_style() {
    // Lives as long as the process: menus may outlive any owner of it.
    static OwnerDrawStyle* s = new OwnerDrawStyle;
    return s;
}

// Null for a missing menu or a position out of range, so callers need just one check.
QAction* action(const QWidget* w, int pos) {
    if (!w) return nullptr;
    QList<QAction*> list = w->actions();
    return pos >= 0 && pos < list.size() ? list[pos] : nullptr;
}

template <typename F>
void for_each_action(const QWidget* w, F&& f) {
    if (!w) return;
    for (QAction* a : w->actions()) {
        // Depth first: an item is visited before the items of its pop-up.
        f(a);
        if (a->menu()) for_each_action(a->menu(), f);
    }
}

// The first match in tree order counts when an id occurs twice. Pop-ups and separators are left
// out because their missing id would read as 0.
QAction* find_command(const QWidget* w, int id) {
    QAction* found = nullptr;
    for_each_action(w, [&](QAction* a) {
        if (!found && !a->menu() && !a->isSeparator() && a->property(kCmd).toInt() == id) found = a;
    });
    return found;
}

void add_items(QWidget* menu, const std::vector<MenuItemTemplate>& items) {
    for (const MenuItemTemplate& t : items) {
        QAction* a = nullptr;
        if (t.kind == MenuItemTemplate::Separator) {
            a = new QAction(menu);
            a->setSeparator(true);
        } else if (t.kind == MenuItemTemplate::Popup) {
            auto* sub = new QMenu(qstr(t.text), menu);
            // The pop-up is filled recursively; the menu above holds its menuAction(), through
            // which a->menu() finds it again.
            add_items(sub, t.items);
            a = sub->menuAction();
        } else {
            a = new QAction(qstr(t.text), menu);
            a->setProperty(kCmd, t.id);
            if (t.flags & kChecked) {
                // Qt lets only checkable actions be checked, so this comes first.
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
        if (t.flags & kDisabled) a->setEnabled(false);
        menu->addAction(a);
    }
}

}  // namespace

bool Menu::attach(QWidget* handle) {
    // A handle must be detached before another is attached. A widget deleted in the meantime
    // counts as none, since the QPointer has become null.
    if (handle_ || !handle) return false;
    handle_ = handle;
    return true;
}

QWidget* Menu::detach() {
    QWidget* h = handle_;
    handle_ = nullptr;
    return h;
}

int Menu::item_count() const {
    // -1 tells a missing menu from an empty one, which gives 0.
    return handle_ ? static_cast<int>(handle_->actions().size()) : -1;
}

std::string Menu::item_text(int pos) const {
    QAction* a = action(handle_, pos);
    return a && !a->isSeparator() ? a->text().toLatin1().toStdString() : std::string();
}

int Menu::item_id(int pos) const {
    QAction* a = action(handle_, pos);
    if (!a || a->isSeparator()) return 0;
    if (a->menu()) return -1;
    return a->property(kCmd).toInt();
}

bool Menu::is_separator(int pos) const {
    QAction* a = action(handle_, pos);
    return a && a->isSeparator();
}

Menu Menu::sub_menu(int pos) const {
    QAction* a = action(handle_, pos);
    return Menu(a ? a->menu() : nullptr);
}

void Menu::make_separator(int pos) {
    if (QAction* a = action(handle_, pos)) {
        // The command id stays on the action, but item_id() now gives 0 and the search by id
        // passes the item over.
        a->setText(QString());
        a->setSeparator(true);
    }
}

// The pointer is just stored and handed back to the handler; the menu does not own what it points
// to. Null data leaves the item an ordinary one, since data_of() is the test for owner drawing.
void Menu::make_owner_draw(int pos, void* data) {
    if (QAction* a = action(handle_, pos)) {
        a->setProperty(kItemData, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
        handle_->setStyle(owner_draw_style());
        handle_->updateGeometry();
    }
}

bool Menu::is_owner_draw(int pos) const {
    return data_of(action(handle_, pos)) != nullptr;
}

// Holds for this one widget: a pop-up below it has its own property and needs its own call. The
// handler is not owned and has to outlive its use by the menu; null brings standard drawing back.
void Menu::set_owner_draw(OwnerDraw* handler) {
    if (!handle_) return;
    handle_->setProperty(kHandler, QVariant::fromValue(reinterpret_cast<quintptr>(handler)));
    handle_->setStyle(owner_draw_style());
}

void Menu::enable_item(int id, bool on) {
    if (QAction* a = find_command(handle_, id)) a->setEnabled(on);
}

void Menu::check_item(int id, bool on) {
    if (QAction* a = find_command(handle_, id)) {
        // An item built without a check mark is not checkable yet, so it is made so on first use.
        a->setCheckable(true);
        a->setChecked(on);
    }
}

bool Menu::is_item_enabled(int id) const {
    QAction* a = find_command(handle_, id);
    return a && a->isEnabled();
}

bool Menu::is_item_checked(int id) const {
    QAction* a = find_command(handle_, id);
    return a && a->isChecked();
}

QWidget* Menu::build(const MenuTemplate& t, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    add_items(bar, t.items);
    return bar;
}

// item is a copy, so the pointer to the local painter does not reach the caller's DrawItem. The
// default colours are black text on white.
void paint_owner_item(OwnerDraw& handler, DrawItem item, QImage& image) {
    QPainter p(&image);
    PainterItemPainter ip(p, 0x000000, 0xFFFFFF);
    item.painter = &ip;
    handler.draw_item(item);
}

int text_advance(std::string_view text, const FontSpec& font) {
    QFontMetrics fm(font_by_name(font.face, font.height, font.weight, font.underline));
    int w = 0;
    // Summed per character, as draw_char() advances; measuring the whole string could differ
    // through kerning.
    for (char ch : text) w += fm.horizontalAdvance(QString(QChar(static_cast<unsigned char>(ch))));
    return w;
}

}  // namespace ui
