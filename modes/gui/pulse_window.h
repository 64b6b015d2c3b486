#pragma once
// The "Edit - Puls window Mode" window: the pulse response of the last
// measurement on its time axis, the polarity test's time marks set at the
// cursor and the polarity judged again at once.

#include <memory>

#include "app/gui/my_menu.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

enum PulseWindowIds {
    IDR_PULSE_WINDOW = 2377,
    ID_PULSE_LOW_MARK = 32889,
    ID_PULSE_HIGH_MARK = 32890,
    ID_PULSE_RESET = 32891,
    ID_PULSE_INVERT = 33321,
    ID_PULSE_PRINT = 33101,
    ID_PULSE_PRINT_SETUP = 57606,
    ID_PULSE_EXIT = 32892,
    ID_PULSE_NORMAL = 35617,
    ID_PULSE_FAST = 35618,
    ID_PULSE_LEFT = 37635,
    ID_PULSE_RIGHT = 37636,
};

class TstView8 : public ui::View, public ui::Printable {
  public:
    TstView8();

    void low_mark();
    void high_mark();
    void reset_marks();
    void cursor_left();
    void cursor_right();
    void toggle_fast();
    void invert_graphics();
    void print();

    int fast_item_on() const { return fast_item_on_; }
    int normal_item_on() const { return normal_item_on_; }

    void on_draw(QImage* image) override;
    void on_key_down(int vk, int repeat, int flags) override;
    void on_mouse(const ui::MouseEvent& e) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    void redraw();
    int fast_item_on_ = 0;
    int normal_item_on_ = 0;
};

class TstFrame8 : public ui::Frame {
  public:
    TstFrame8();
    ~TstFrame8() override;
    void on_size(int size_type, int cx, int cy) override;

    TstView8* pulse_view() const { return view_; }

  private:
    short placement_calls_ = 0;
    std::int16_t saved_points_ = 0;
    std::unique_ptr<CMyMenu> menu_;
    TstView8* view_ = nullptr;
};

// Graph command 25's window over the Edit window.
void start_tst8_window(ui::Window& opener);
