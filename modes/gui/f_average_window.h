#pragma once
// The "Edit - F-Average Mode" window: the band of the F-Ave test marked on
// channel A's measured curve, its reference, groups and limits set, and the
// band average shown with its group and verdict as the run judges it.

#include <memory>

#include "app/gui/my_menu.h"
#include "modes/limit_submodes.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

enum FAverageWindowIds {
    IDR_F_AVERAGE_WINDOW = 2379,
    ID_FAVE_LOW_MARK = 33030,
    ID_FAVE_HIGH_MARK = 33031,
    ID_FAVE_RESET = 33032,
    ID_FAVE_INCLUDE = 33034,
    ID_FAVE_GROUP = 33035,
    ID_FAVE_LIMITS = 33113,
    ID_FAVE_INVERT = 33323,
    ID_FAVE_PRINT = 33102,
    ID_FAVE_PRINT_SETUP = 57606,
    ID_FAVE_EXIT = 33033,
    ID_FAVE_NORMAL = 35615,
    ID_FAVE_FAST = 35616,
    ID_FAVE_LEFT = 37637,
    ID_FAVE_RIGHT = 37638,
};

class TstView9 : public ui::View, public ui::Printable {
  public:
    TstView9();
    ~TstView9() override;
    // Channel A alone at range and offset 0.
    void on_create();
    // The Edit mode's display back; once.
    void put_back_display();

    void low_mark();
    void high_mark();
    void reset_markers();
    void include();
    void group();
    void limits();
    void cursor_left();
    void cursor_right();
    void toggle_fast();
    void invert_graphics();
    void print();

    int fast_item_on() const { return fast_item_on_; }
    int normal_item_on() const { return normal_item_on_; }
    // The raw band average of the last drawing.
    int band_average() const { return band_average_; }

    void on_draw(QImage* image) override;
    void on_key_down(int vk, int repeat, int flags) override;
    void on_mouse(const ui::MouseEvent& e) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    void redraw();
    void after_cursor_move();
    int band_average_ = 0;
    int fast_item_on_ = 0;
    int normal_item_on_ = 0;
    SavedSubmodeDisplay saved_;
    bool put_back_ = false;
};

class TstFrame9 : public ui::Frame {
  public:
    TstFrame9();
    ~TstFrame9() override;
    void on_size(int size_type, int cx, int cy) override;

    TstView9* f_average_view() const { return view_; }

  private:
    void put_back();
    short placement_calls_ = 0;
    bool put_back_ = false;
    std::unique_ptr<CMyMenu> menu_;
    TstView9* view_ = nullptr;
};

// Graph command 29's window over the Edit window.
void start_tst9_window(ui::Window& opener);
