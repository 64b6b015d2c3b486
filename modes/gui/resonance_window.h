#pragma once
// The "Edit - Resonance Mode" window: the resonance window and the R window
// set at the cursor on channel C's impedance curve, the limit dialogs of the
// F, Q, EBP, R and QR tests, and every value with its limits, judged as the
// run judges it.

#include <memory>

#include "app/gui/my_menu.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

enum ResonanceWindowIds {
    IDR_RESONANCE_WINDOW = 2375,
    ID_RES_LOW_LIMIT = 32872,
    ID_RES_HIGH_LIMIT = 32873,
    ID_RES_RESET = 32874,
    ID_RES_LOW2_LIMIT = 33500,
    ID_RES_HIGH2_LIMIT = 33502,
    ID_RES_RESET2 = 33495,
    ID_RES_F_SET = 32875,
    ID_RES_Q_SET = 32876,
    ID_RES_EBP = 33137,
    ID_RES_R_SET = 33496,
    ID_RES_QR = 37687,
    ID_RES_INVERT = 33318,
    ID_RES_PRINT = 33099,
    ID_RES_PRINT_SETUP = 57606,
    ID_RES_EXIT = 32877,
    ID_RES_NORMAL = 35613,
    ID_RES_FAST = 35614,
    ID_RES_LEFT = 37629,
    ID_RES_RIGHT = 37630,
};

class TstView6 : public ui::View, public ui::Printable {
  public:
    TstView6();

    void low_limit();
    void high_limit();
    void reset_limits();
    void low2_limit();
    void high2_limit();
    void reset2_limits();
    void f_set();
    void q_set();
    void ebp_set();
    void r_set();
    void qr_set();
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
    void after_cursor_move();
    int fast_item_on_ = 0;
    int normal_item_on_ = 0;
};

class TstFrame6 : public ui::Frame {
  public:
    TstFrame6();
    ~TstFrame6() override;
    void on_size(int size_type, int cx, int cy) override;

    TstView6* resonance_view() const { return view_; }

  private:
    short placement_calls_ = 0;
    std::int16_t saved_puls_on_ = 0;
    std::unique_ptr<CMyMenu> menu_;
    TstView6* view_ = nullptr;
};

// Graph command 23's window over the Edit window.
void start_tst6_window(ui::Window& opener);
