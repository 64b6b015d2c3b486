#pragma once
// A view with scroll bars whose scrolling its subclass decides. The bars
// report requests as classic scroll codes; the view keeps the positions,
// shows or hides the bars on request and paints by drawing into an image of
// its client area with the subclass's context preparation.

#include <QImage>

#include "platform/ui/draw.h"
#include "platform/ui/print.h"
#include "platform/ui/window.h"

class QWidget;

namespace ui {

class ScrollArea;

class ScrollView : public Window, public Printable {
  public:
    // Scroll-bar requests.
    enum Code {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
        kEndScroll = 8
    };
    enum Bar { kHorz = 0, kVert = 1 };

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    bool bar_visible(Bar bar) const;
    void show_bar(Bar bar, bool show);
    int bar_pos(Bar bar) const { return pos_[bar]; }
    void set_bar_pos(Bar bar, int pos);
    // A range of 0 .. total - 1 with a page of `page`.
    void set_bar_info(Bar bar, int total, int page);
    // The highest position: total - page.
    int bar_limit(Bar bar) const { return limit_[bar]; }
    // Width of a vertical bar, height of a horizontal one.
    int bar_thickness(Bar bar) const;
    // The client area without the bars, and with the room of the shown bars.
    Size client_size() const;
    Size true_client_size() const;
    // Pixels per inch of the display the view is on.
    int screen_dpi() const;
    // Repaints the client area at once.
    void update_now();

    // The client area as it is drawn now.
    QImage render();

    void on_print(DrawContext& dc, PrintInfo& info) override { on_draw(dc); }

  protected:
    virtual void on_draw(DrawContext& dc) = 0;
    virtual void on_hscroll(int code, int thumb_pos) {}
    virtual void on_vscroll(int code, int thumb_pos) {}

  private:
    friend class ScrollArea;
    ScrollArea* area_;
    int pos_[2] = {0, 0};
    int limit_[2] = {0, 0};
};

}  // namespace ui
