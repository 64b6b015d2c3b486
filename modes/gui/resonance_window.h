#pragma once
// The "Edit - Resonance Mode" window: the resonance window and the R window
// set at the cursor on channel C's impedance curve, the limit dialogs of the
// F, Q, EBP, R and QR tests, and every value with its limits, judged as the
// run judges it.

#include <memory>

#include "curves/curves_state.h"
#include "modes/gui/submode_window.h"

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

class TstView6 : public SubmodeView {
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

  protected:
    void cursor_step(int dir) override;
    void paint(graph::Canvas& canvas, int w, int h) override;
    void submode_click(int panel, int x) override;
};

class TstFrame6 : public SubmodeFrame {
  public:
    TstFrame6();
    ~TstFrame6() override;

    TstView6* resonance_view() const { return view_; }

  private:
    PulseHold pulse_hold_;
    TstView6* view_ = nullptr;
};

// Graph command 23's window over the Edit window.
void start_tst6_window(ui::Window& opener);
