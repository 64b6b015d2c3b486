#pragma once
// The "Edit - Gain - Adjust Mode" window: one level channel with its limits
// and measured curve; New Value gives it a new 10 dB scale step and fine
// offset from the value wanted at the cursor, Move Data moves its measured
// curve, and both are taken back again.

#include <memory>

#include "app/gui/my_menu.h"
#include "modes/limit_submodes.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

enum GainAdjustWindowIds {
    IDR_GAIN_ADJUST_WINDOW = 2376,
    ID_GAIN_NEW_VALUE = 32883,
    ID_GAIN_RESET_VALUE = 32884,
    ID_GAIN_MOVE_DATA = 33048,
    ID_GAIN_RESET_MOVE = 33050,
    ID_GAIN_INVERT = 33308,
    ID_GAIN_PRINT = 33100,
    ID_GAIN_PRINT_SETUP = 57606,
    ID_GAIN_EXIT = 32885,
    ID_GAIN_NORMAL = 35619,
    ID_GAIN_FAST = 35620,
    ID_GAIN_LEFT = 37633,
    ID_GAIN_RIGHT = 37634,
};

class TstView7 : public ui::View, public ui::Printable {
  public:
    explicit TstView7(int channel);
    ~TstView7() override;
    // Only the adjusted channel shown, at range and offset 0.
    void on_create();
    // The Edit mode's display back; once.
    void put_back_display();

    void new_value();
    void reset_value();
    void move_data();
    void reset_move();
    void cursor_left();
    void cursor_right();
    void toggle_fast();
    void invert_graphics();
    void print();

    int fast_checked() const { return fast_checked_; }
    int normal_checked() const { return normal_checked_; }

    void on_draw(QImage* image) override;
    void on_key_down(int vk, int repeat, int flags) override;
    void on_mouse(const ui::MouseEvent& e) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    void after_cursor_move();
    int channel_;
    int fast_checked_ = 0;
    int normal_checked_ = 0;
    SavedSubmodeDisplay saved_;
    bool put_back_ = false;
};

class TstFrame7 : public ui::Frame {
  public:
    explicit TstFrame7(int channel);
    void on_size(int size_type, int cx, int cy) override;

    TstView7* gain_view() const { return view_; }

  private:
    short placement_calls_ = 0;
    int move_data_on_ = 1;
    int reset_move_on_ = 1;
    std::unique_ptr<CMyMenu> menu_;
    TstView7* view_ = nullptr;
};

// Graph command 24's window over the Edit window, for the selected group
// when it is channel A, B or D; another group opens nothing.
void start_tst7_window(ui::Window& opener);
