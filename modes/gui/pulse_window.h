#pragma once
// The "Edit - Puls window Mode" window: the pulse response of the last
// measurement on its time axis, the polarity test's time marks set at the
// cursor and the polarity judged again at once.

#include <memory>

#include "modes/gui/submode_window.h"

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

class TstView8 : public SubmodeView {
  public:
    TstView8();

    void low_mark();
    void high_mark();
    void reset_marks();

  protected:
    void cursor_step(int dir) override;
    void paint(graph::Canvas& canvas, int w, int h) override;
    void submode_click(int panel, int x) override;
};

class TstFrame8 : public SubmodeFrame {
  public:
    TstFrame8();
    ~TstFrame8() override;

    TstView8* pulse_view() const { return view_; }

  private:
    std::int16_t saved_points_ = 0;
    TstView8* view_ = nullptr;
};

// Graph command 25's window over the Edit window.
void start_tst8_window(ui::Window& opener);
