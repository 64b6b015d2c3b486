#pragma once
// The "Spectrum" window of the Edit mode: the live spectrum of input 1
// while the test tone plays at the cursor point.

#include <functional>
#include <memory>

#include "app/gui/my_menu.h"
#include "curves/curves_state.h"
#include "graph/graph_state.h"
#include "graphcmd/gui/graph_command_view.h"
#include "platform/ui/frame.h"

enum SpectrumIds {
    IDR_SPECTRUM = 835,
    ID_FFT_POWER_ON = 71,
    ID_FFT_POWER_OFF = 77,
    ID_FFT_INVERT = 69,
    ID_FFT_PRINT = 33369,
    ID_FFT_PRINT_SETUP = 57606,
    ID_FFT_EXIT = 2,
    ID_FFT_NORMAL = 76,
    ID_FFT_FAST = 75,
    ID_FFT_LEFT = 37639,
    ID_FFT_RIGHT = 37640,
};

inline constexpr int kFftTimer = 2;

class TstViewFFT : public graphcmd::GraphCommandView {
  public:
    TstViewFFT();
    ~TstViewFFT() override;

    void on_create();
    // Display, curve and drawing mode back as they were; once.
    void on_destroy();

    void SendGraphCommand(int code);
    void SendToneCommand();
    void MoveCursorLeft();
    void MoveCursorRight();
    void RepaintCursor();
    void ToggleFastCursor();
    void power_on();
    void power_off();
    // One timer tick: the newest block transformed and drawn.
    void fft_view_update();

    void on_draw(QImage* image) override;
    void on_timer(int id) override;
    void on_key_down(int vk, int repeat, int flags) override;
    void on_mouse(const ui::MouseEvent& e) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

    int fast_enabled = 0, normal_enabled = 0, power_on_enabled = 0, power_off_enabled = 0;
    int transform_length = 0;

  private:
    void set_fft_timer();
    void draw_pending_whole();
    void move(int code);
    bool in_plot_area(ui::Point p) const;
    int point_at_x(int x) const;

    std::int16_t saved_curve_code_ = 0;
    std::int16_t saved_draw_mode_ = 0;
    DisplaySelect saved_display_{};
    std::int16_t saved_full_scale_ = 0;
    bool holds_spectrum_ = false;
    bool destroyed_ = false;
};

class TstFrameFFT : public ui::Frame {
  public:
    TstFrameFFT();
    ~TstFrameFFT() override;
    void on_size(int size_type, int cx, int cy) override;
    void on_close() override;

    TstViewFFT* spectrum_view() const { return view_; }

  private:
    void restore_state();
    short placement_calls_ = 0;
    std::int16_t saved_zoomed_panel_ = 0;
    PulseHold pulse_hold_;
    bool restored_ = false;
    std::unique_ptr<CMyMenu> menu_;
    TstViewFFT* view_ = nullptr;
};

// The Edit mode's "Power Spectrum": the spectrum window over `opener`; when
// it has closed, `tone_off` stops the tone and the sweep plan is system 0's
// again. A type whose sweep cannot be planned gets a box and no window.
void start_spectrum_window(ui::Window& opener, const std::function<void()>& tone_off);
