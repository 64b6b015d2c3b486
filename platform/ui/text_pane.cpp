/*
 * A frameless scroll area that keeps a margin for the focus mark and turns reading keys into
 * actions of its vertical bar. Keys it has no use for are ignored, so they travel on to the parent
 * widget.
 */
#include "platform/ui/text_pane.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include "platform/ui/focus_mark.h"

namespace ui {

namespace {
// The focus mark's ring and a clear space inside it: the text touches neither.
constexpr int kAround = kFocusMarkWidth + 2;
}  // namespace

TextPane::TextPane(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so the text's width stays the same whether or not it overflows; around()
    // counts the bar in every case.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(kAround, kAround, kAround, kAround);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
}

int TextPane::around(const QStyle* style) {
    // The margin counts twice, left and right: with a bar of 16 and a kAround of 4 the result is
    // 24.
    return style->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * kAround;
}

void TextPane::keyPressEvent(QKeyEvent* e) {
    QScrollBar* bar = verticalScrollBar();
    // Modifiers are not looked at, so Ctrl+Home acts as Home.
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

bool TextPane::focusNextPrevChild(bool next) {
    // Calls QWidget's version directly, passing over QScrollArea's, which would scroll to the
    // newly focused child.
    return QWidget::focusNextPrevChild(next);
}

}  // namespace ui
