/*
 * Shows the keyboard focus as a ring on an overlay widget laid over the focused control. Focus
 * changes anywhere in the application reach follow(), which asks the caller's function which
 * control to mark and watches that control through an event filter. Changes of focus and events of
 * the control both end in place(), which fits the overlay to the control or hides it.
 */
#include "platform/ui/focus_mark.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace ui {

namespace {

QRegion ring(const QRect& r) {
    // Taking 2 pixels off each side leaves a 16 by 6 hole in a 20 by 10 control. A control 4
    // pixels wide or high has no inside left, so the whole rectangle is filled.
    const QRect inside =
        r.adjusted(kFocusMarkWidth, kFocusMarkWidth, -kFocusMarkWidth, -kFocusMarkWidth);
    return inside.isEmpty() ? QRegion(r) : QRegion(r).subtracted(QRegion(inside));
}

// Lies over the marked control, a sibling of it, and lets the clicks through;
// only its ring is its own, so the control shows through everywhere else.
class FocusMark : public QWidget {
  public:
    FocusMark(QWidget* window, std::function<QWidget*(QWidget*)> marked)
        : QWidget(window), window_(window), marked_(std::move(marked)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { follow(now); });
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        draw_focus_mark(p, rect(), palette());
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == target_) switch (e->type()) {
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::Hide:
                case QEvent::ParentChange:
                case QEvent::ZOrderChange:
                    place();
                    break;
                default:
                    break;
            }
        // False passes the event on, so the control still handles it as usual.
        return false;
    }

  private:
    void follow(QWidget* focus) {
        QWidget* target =
            focus && window_ && window_->isAncestorOf(focus) ? marked_(focus) : nullptr;
        if (target != target_) {
            if (target_) target_->removeEventFilter(this);
            target_ = target;
            if (target_) target_->installEventFilter(this);
        }
        place();
    }
    void place() {
        if (placing_) return;
        placing_ = true;
        if (!target_ || !target_->parentWidget() || target_->isHidden()) {
            hide();
        } else {
            // geometry() is in the parent's coordinates, so it fits the mark only while both share
            // a parent. setParent() hides a widget, so show() has to come after it.
            if (parentWidget() != target_->parentWidget()) setParent(target_->parentWidget());
            setGeometry(target_->geometry());
            setMask(ring(rect()));
            raise();
            show();
            update();
        }
        placing_ = false;
    }

    QPointer<QWidget> window_;
    std::function<QWidget*(QWidget*)> marked_;
    // Turns null when the control is deleted, so follow() and place() never reach a dead widget.
    QPointer<QWidget> target_;
    bool placing_ = false;
};

}  // namespace

void draw_focus_mark(QPainter& p, const QRect& r, const QPalette& palette) {
    p.save();
    p.setClipRegion(ring(r));
    p.fillRect(r, palette.color(QPalette::Active, QPalette::WindowText));
    p.restore();
}

void follow_focus(QWidget* window, std::function<QWidget*(QWidget*)> marked) {
    new FocusMark(window, std::move(marked));
}

}  // namespace ui
