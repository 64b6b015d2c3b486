/*
 * Turns what the user does to the scroll bars into scroll codes and leaves the scrolling to the
 * subclass. A bar's action runs through ScrollArea to on_hscroll() or on_vscroll(), and the bar is
 * then set to the position the view holds in pos_. Painting goes the other way: the area asks the
 * view for render(), which has the subclass prepare the context and draw into an image. The area
 * and the view point at each other, and the view clears the area's pointer when it ends.
 */
#include "platform/ui/scroll_view.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

namespace ui {

class ScrollArea : public QAbstractScrollArea {
  public:
    ScrollArea(ScrollView* owner, QWidget* parent) : QAbstractScrollArea(parent), owner_(owner) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
                [this](int action) { bar_action(ScrollView::kHorz, action); });
        connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
                [this](int action) { bar_action(ScrollView::kVert, action); });
        connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
                [this] { bar_released(ScrollView::kHorz); });
        connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
                [this] { bar_released(ScrollView::kVert); });
    }
    // Null once the view has ended; the widget can still get events after that, so the handlers
    // test it first.
    ScrollView* owner_;

    QScrollBar* bar(ScrollView::Bar b) const {
        return b == ScrollView::kHorz ? horizontalScrollBar() : verticalScrollBar();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!owner_) return;
        QPainter p(viewport());
        // The whole client area is drawn anew for every paint event, however small the exposed
        // part.
        p.drawImage(0, 0, owner_->render());
    }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        // The size passed on is that of the viewport, without the shown bars.
        if (owner_) owner_->on_size(kSizeRestored, viewport()->width(), viewport()->height());
    }
    // Positions are the view's own; the bars only report requests.
    void scrollContentsBy(int, int) override { viewport()->update(); }

  private:
    // Gives -1 for actions that have no scroll code, which bar_action() then drops.
    static int code_for(int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                return ScrollView::kLineUp;
            case QAbstractSlider::SliderSingleStepAdd:
                return ScrollView::kLineDown;
            case QAbstractSlider::SliderPageStepSub:
                return ScrollView::kPageUp;
            case QAbstractSlider::SliderPageStepAdd:
                return ScrollView::kPageDown;
            case QAbstractSlider::SliderMove:
                return ScrollView::kThumbTrack;
            case QAbstractSlider::SliderToMinimum:
                return ScrollView::kTop;
            case QAbstractSlider::SliderToMaximum:
                return ScrollView::kBottom;
            default:
                return -1;
        }
    }
    void bar_action(ScrollView::Bar b, int action) {
        int code = code_for(action);
        if (!owner_ || code < 0) return;
        QScrollBar* sb = bar(b);
        // Qt has already moved the slider position for this action but not yet the value, so this
        // is where the bar would go: a single step down from 40 reads 41. If the handler leaves
        // the view at 40, the bar goes back to 40 below.
        int thumb = sb->sliderPosition();
        if (b == ScrollView::kHorz)
            owner_->on_hscroll(code, thumb);
        else
            owner_->on_vscroll(code, thumb);
        // The bar shows where the view went, not its own step.
        sb->setSliderPosition(owner_->bar_pos(b));
    }
    void bar_released(ScrollView::Bar b) {
        if (!owner_) return;
        int thumb = bar(b)->sliderPosition();
        if (b == ScrollView::kHorz)
            owner_->on_hscroll(ScrollView::kThumbPosition, thumb);
        else
            owner_->on_vscroll(ScrollView::kThumbPosition, thumb);
    }
};

ScrollView::ScrollView(QWidget* parent) : area_(new ScrollArea(this, parent)) {
    set_widget(area_);
}

ScrollView::~ScrollView() {
    area_->owner_ = nullptr;
}

// Answers from the policy, so it says what show_bar() asked for even while the window itself is
// hidden.
bool ScrollView::bar_visible(Bar bar) const {
    Qt::ScrollBarPolicy p =
        bar == kHorz ? area_->horizontalScrollBarPolicy() : area_->verticalScrollBarPolicy();
    return p == Qt::ScrollBarAlwaysOn;
}

void ScrollView::show_bar(Bar bar, bool show) {
    Qt::ScrollBarPolicy p = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == kHorz)
        area_->setHorizontalScrollBarPolicy(p);
    else
        area_->setVerticalScrollBarPolicy(p);
}

// The position is kept as given, while the bar clamps its own to the range. With the bar's signals
// blocked the area does not hear of the change, so the repaint has to be asked for here.
void ScrollView::set_bar_pos(Bar bar, int pos) {
    pos_[bar] = pos;
    QSignalBlocker block(area_->bar(bar));
    area_->bar(bar)->setValue(pos);
    area_->viewport()->update();
}

void ScrollView::set_bar_info(Bar bar, int total, int page) {
    // A total of 1000 with a page of 300 gives positions 0 to 700; a total of 200 gives just 0,
    // never a negative limit.
    limit_[bar] = std::max(0, total - page);
    QScrollBar* sb = area_->bar(bar);
    QSignalBlocker block(sb);
    sb->setRange(0, limit_[bar]);
    sb->setPageStep(std::max(1, page));
    // Set after the range, since the bar would clamp the position to the old one.
    sb->setValue(pos_[bar]);
}

int ScrollView::bar_thickness(Bar) const {
    return area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
}

Size ScrollView::client_size() const {
    return {area_->viewport()->width(), area_->viewport()->height()};
}

// Does not change as bars come and go, so a subclass can use it to decide which bars it needs.
Size ScrollView::true_client_size() const {
    QRect r = area_->contentsRect();
    return {r.width(), r.height()};
}

int ScrollView::screen_dpi() const {
    return area_->logicalDpiX();
}

// Paints before it returns, where update() would wait for the event loop.
void ScrollView::update_now() {
    area_->viewport()->repaint();
}

QImage ScrollView::render() {
    Size size = client_size();
    // At least one pixel each way: a view without a size would give a null image, which cannot be
    // painted on.
    QImage image(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawContext dc(&image);
    // The context has to be prepared before on_draw(), which draws with whatever was set there.
    on_prepare_dc(dc, nullptr);
    on_draw(dc);
    return image;
}

}  // namespace ui
