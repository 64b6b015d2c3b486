#pragma once
// The view of a frame. It shows a backing image: on_draw() draws the whole
// view into it after invalidate() (and after every resize, which starts from
// a white image); code that draws outside on_draw draws into
// backing_image() and calls refresh(). Paint only shows the image.

#include "platform/ui/window.h"

class QImage;

namespace ui {

class Frame;

class View : public Window {
  public:
    View();
    ~View() override;

    // The image the view shows, as large as the client area.
    QImage* backing_image();
    // Redraw: white background, then on_draw(), at the next paint.
    void invalidate() override;
    // Show what the backing image holds now.
    void refresh();
    // Runs a pending on_draw() at once.
    void draw_now();

    virtual void on_draw(QImage* image) {}

    Frame* frame() const { return frame_; }

  private:
    friend class Frame;
    friend class ViewWidget;
    void paint();
    void resized();
    Frame* frame_ = nullptr;
    QImage* image_;
    bool dirty_ = true;
};

}  // namespace ui
