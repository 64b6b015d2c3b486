/*
 * Walks a dialog by Tab and lists what is wrong at each stop. focus_walk_faults first grabs each
 * focusable, visible control without the focus, and enabled ones also disabled, then sends Tab
 * through key() and compares each stop with those pictures. The pictures are keyed by the
 * control's index in the dialog template, which focused() also returns, so the two passes meet on
 * that index. The dialog must be open with its focus on a control, or the walk returns no faults
 * at all.
 */
#include "platform/ui/testing/focus_walk.h"

#include <algorithm>
#include <map>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>

#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/driver.h"
#include "platform/ui/text_pane.h"

namespace ui::testing {

namespace {

// The band along a control's edge that its mark must change, and what a
// change of one colour channel must reach to be seen at a glance.
constexpr int kEdge = 2;
// On the 0 to 255 scale of a channel: a pixel going from 200 to 136 in red alone counts, one going
// to 137 does not.
constexpr int kSeen = 64;
constexpr double kMostOfTheEdge = 0.6;

bool takes_focus(ControlKind k) {
    switch (k) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
        case ControlKind::Edit:
        case ControlKind::ListBox:
        case ControlKind::ComboBox:
        case ControlKind::Tree:
        case ControlKind::Static:  // a text that scrolls, in its pane
            return true;
        default:
            return false;
    }
}

// What stands in the dialog for control `w`: the pane of a text that
// scrolls, else the control.
QWidget* placed(QWidget* w) {
    // The search runs through all the ancestors, as the text may lie several widgets deep in its
    // pane.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* pane = dynamic_cast<TextPane*>(p)) return pane;
    return w;
}

// The template index of the control with the focus, or none. The focus may sit on a child, such as
// the edit inside a combo box, so an ancestor of the focus widget counts too.
std::optional<size_t> focused(Dialog& d, size_t count) {
    const QWidget* f = QApplication::focusWidget();
    if (!f) return std::nullopt;
    for (size_t n = 0; n < count; ++n) {
        const QWidget* p = placed(d.control_at(n));
        if (p == f || p->isAncestorOf(f)) return n;
    }
    return std::nullopt;
}

// The control as it shows in the dialog, what lies over it included.
QImage shown(QWidget* p) {
    return p->parentWidget()->grab(p->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The control alone.
QImage alone(QWidget* p) {
    return p->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

// A list or drop list with no entry that says anything.
bool nothing_to_choose(QWidget* w) {
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < l->count(); ++i)
            if (!blank(l->item(i)->text())) return false;
        return true;
    }
    // An editable combo box is left out, since the user can type a value that its list lacks.
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && !cb->isEditable()) {
        for (int i = 0; i < cb->count(); ++i)
            if (!blank(cb->itemText(i))) return false;
        return true;
    }
    if (auto* t = qobject_cast<QTreeWidget*>(w)) return t->topLevelItemCount() == 0;
    return false;
}

std::string name_of(const ControlTemplate& c) {
    return "control " + std::to_string(c.id) + " \"" + c.text + "\"";
}

}  // namespace

std::string focus_mark_fault(const QImage& unfocused, const QImage& focused) {
    // Must come before the pixel loop, which reads both images at the same coordinates.
    if (unfocused.size() != focused.size()) return "its size changes with the focus";
    const QImage a = unfocused.convertToFormat(QImage::Format_RGB32);
    const QImage b = focused.convertToFormat(QImage::Format_RGB32);
    const int w = a.width(), h = a.height();
    int edge = 0, seen = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Skips the inside. A 20x10 control has 200 pixels, 16x6 = 96 of them inside, so 104
            // count as edge and 63 must change (0.6 x 104 = 62.4).
            if (x >= kEdge && y >= kEdge && x < w - kEdge && y < h - kEdge) continue;
            ++edge;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int change =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
            if (change >= kSeen) ++seen;
        }
    // An image without pixels has no edge and so counts as a fault.
    if (edge > 0 && seen >= kMostOfTheEdge * edge) return {};
    return "no plain focus mark: " + std::to_string(seen) + " of the " + std::to_string(edge) +
           " pixels along its edge change with the focus";
}

std::vector<std::string> focus_walk_faults(Dialog& d) {
    const DialogTemplate& templ = *resources().dialog(d.resource_id());
    const size_t count = templ.controls.size();
    const std::optional<size_t> first = focused(d, count);
    if (!first) return {};  // nothing takes the focus
    // Each control as it looks without the focus, and as it looks disabled.
    QWidget* had = QApplication::focusWidget();
    // The pictures below must show no control with the focus, and disabling the focused widget
    // would make Qt move the focus during the loop.
    had->clearFocus();
    std::map<size_t, QImage> unfocused, on, off;
    for (size_t n = 0; n < count; ++n) {
        QWidget* p = placed(d.control_at(n));
        if (!takes_focus(templ.controls[n].kind) || !p->isVisibleTo(d.widget())) continue;
        // Taken through the parent, so that a mark drawn by a widget lying over the control is in
        // the picture. The disabled look is compared on the control alone.
        unfocused[n] = shown(p);
        if (!p->isEnabled()) continue;
        on[n] = alone(p);
        p->setEnabled(false);
        off[n] = alone(p);
        p->setEnabled(true);
    }
    had->setFocus(Qt::TabFocusReason);

    std::vector<std::string> faults;
    std::optional<size_t> at = first;
    // Stop 0 is the control focused at the start. The bound ends a walk that never comes back to
    // it, for example when Tab sticks on a later control.
    for (size_t k = 0; k <= count; ++k) {
        if (!at) {
            faults.push_back("Tab " + std::to_string(k) + " leaves the controls");
            break;
        }
        const size_t n = *at;
        QWidget* p = placed(d.control_at(n));
        const std::string where = "Tab " + std::to_string(k) + ", " + name_of(templ.controls[n]);
        if (!p->isEnabled())
            faults.push_back(where + ": disabled");
        else if (on.count(n) && on[n] == off[n])
            faults.push_back(where + ": looks as it does disabled");
        if (nothing_to_choose(d.control_at(n)))
            faults.push_back(where + ": a list with nothing to choose");
        // A stop that was hidden or not of a focusable kind in the first pass has no picture to
        // compare with.
        if (unfocused.count(n))
            if (std::string why = focus_mark_fault(unfocused[n], shown(p)); !why.empty())
                faults.push_back(where + ": " + why);
        key(d, VK_TAB);
        at = focused(d, count);
        if (at == first) break;
    }
    return faults;
}

}  // namespace ui::testing
