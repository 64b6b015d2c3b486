/*
 * Passes a widget's paint, resize and input events on to the View that owns it. Painting runs
 * draw_now(), which brings the backing image to the widget's size, calls on_draw() only while
 * dirty_ is set, and then copies the image to the widget. A size change found by either
 * backing_image() or a resize event goes through resized().
 */
#include "platform/ui/view.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

namespace ui {

class ViewWidget : public QWidget {
  public:
    explicit ViewWidget(View* v) : v_(v) {
        setFocusPolicy(Qt::StrongFocus);
        // Qt then skips clearing the background before a paint, so paint() has to cover the area
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override { v_->paint(); }
    void resizeEvent(QResizeEvent*) override { v_->resized(); }
    void keyPressEvent(QKeyEvent* e) override { detail::deliver_key(*v_, e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { detail::deliver_key(*v_, e, false); }
    void mousePressEvent(QMouseEvent* e) override { detail::deliver_mouse(*v_, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { detail::deliver_mouse(*v_, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { detail::deliver_mouse(*v_, e); }
    void mouseMoveEvent(QMouseEvent* e) override { detail::deliver_mouse(*v_, e); }
    void wheelEvent(QWheelEvent* e) override { detail::deliver_wheel(*v_, e); }

  private:
    View* v_;
};

View::View() : Window(nullptr), image_(new QImage) {
    set_widget(new ViewWidget(this));
}

View::~View() {
    delete image_;
}

QImage* View::backing_image() {
    QSize s = widget()->size();
    if (image_->size() != s) resized();
    return image_;
}

void View::invalidate() {
    dirty_ = true;
    widget()->update();
}

void View::refresh() {
    widget()->update();
}

void View::draw_now() {
    // Fetched before dirty_ is tested, since fetching can replace the image and set dirty_.
    QImage* img = backing_image();
    if (!dirty_) return;
    // Cleared before on_draw() so that an invalidate() made while drawing stays pending.
    dirty_ = false;
    img->fill(Qt::white);
    on_draw(img);
}

void View::paint() {
    draw_now();
    QPainter p(widget());
    p.drawImage(0, 0, *image_);
}

void View::resized() {
    QSize s = widget()->size();
    // An image drawn on (a command drawing around a mode window during which
    // the frame came back at another size) keeps its size until the drawing
    // ends; the next backing_image() brings it to the view's.
    if (image_->size() != s && !image_->paintingActive()) {
        // A QImage with a zero side is null and cannot be painted on: a 0 by 300 view gets a 1 by
        // 300 image.
        QImage next(s.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        next.fill(Qt::white);
        if (!image_->isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, *image_);
        }
        *image_ = next;
        dirty_ = true;
    }
    on_size(kSizeRestored, s.width(), s.height());
}

}  // namespace ui
