#include "platform/ui/text_pane.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace ui {

namespace {
constexpr int kFocusFrame = 1;
}

TextPane::TextPane(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(kFocusFrame, kFocusFrame, kFocusFrame, kFocusFrame);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
}

int TextPane::around(const QStyle* style) {
    return style->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * kFocusFrame;
}

void TextPane::keyPressEvent(QKeyEvent* e) {
    QScrollBar* bar = verticalScrollBar();
    switch (e->key()) {
        case Qt::Key_Up:
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Qt::Key_Down:
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            break;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            break;
        default:
            e->ignore();
            return;
    }
    e->accept();
}

bool TextPane::event(QEvent* e) {
    const bool taken = QScrollArea::event(e);
    // The pane's own paint is its frame round the view: the focus shows there.
    if (e->type() == QEvent::Paint && hasFocus()) {
        QPainter p(this);
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
    return taken;
}

void TextPane::focusInEvent(QFocusEvent* e) {
    QScrollArea::focusInEvent(e);
    update();
}

void TextPane::focusOutEvent(QFocusEvent* e) {
    QScrollArea::focusOutEvent(e);
    update();
}

bool TextPane::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

}  // namespace ui
