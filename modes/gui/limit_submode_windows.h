/*
 * Declares one view class and one frame class that serve three limit-editing windows, with a
 * LimitSubmode given to each constructor to say which window is being made. The frame has a
 * separate set of commands for each sub-mode and keeps the pulse hold and the tolerance state as
 * its own members. The view overrides the drawing and printing hooks of the graph view and carries
 * the saved display state along with its draw mode.
 */
#pragma once
// The "Edit - Convert Mode", "Edit - Scale  Window mode" and "Edit -
// Tolerance Mode" windows: the selected family alone on its panel and the
// sub-mode's commands.

#include <memory>

#include "app/gui/my_menu.h"
#include "curves/curves_state.h"
#include "graph/gui/graph_view.h"
#include "modes/gui/limit_submode_openers.h"
#include "modes/limit_submodes.h"
#include "platform/ui/frame.h"

// The command ids differ between the windows, but print setup has one id, ID_SUBMODE_PRINT_SETUP,
// for all three.
enum LimitSubmodeIds {
    IDR_CONVERT = 2372,
    ID_CONVERT_INVERT = 33310,
    ID_CONVERT_PRINT = 33096,
    ID_CONVERT_EXIT = 32839,
    IDR_SCALE_WINDOW = 2373,
    ID_SCALE_RANGE_UP = 32849,
    ID_SCALE_RANGE_DOWN = 32850,
    ID_SCALE_WINDOW_UP = 32851,
    ID_SCALE_WINDOW_DOWN = 32852,
    ID_SCALE_INVERT = 33313,
    ID_SCALE_PRINT = 33097,
    ID_SCALE_EXIT = 32853,
    IDR_TOLERANCE = 2381,
    ID_TOL_ADD = 32859,
    ID_TOL_ADD2 = 33057,
    ID_TOL_ADD3 = 33058,
    ID_TOL_LOAD = 32860,
    ID_TOL_SAVE = 32861,
    ID_TOL_DELETE = 32863,
    ID_TOL_INVERT = 33316,
    ID_TOL_PRINT = 33098,
    ID_TOL_EXIT = 32864,
    ID_SUBMODE_PRINT_SETUP = 57606,
};

// The selected family alone on the selected panel, in `draw_mode`.
class LimitSubmodeView : public graph::GraphView {
  public:
    explicit LimitSubmodeView(LimitSubmode mode);
    ~LimitSubmodeView() override;
    void on_create();
    void on_destroy();

    // Stores the value and nothing else; a caller that wants the picture to follow has to ask for
    // a redraw itself.
    void set_draw_mode(int mode) { draw_mode_ = mode; }
    int draw_mode() const { return draw_mode_; }
    void invert_graphics();
    void print();

    void on_draw(QImage* image) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  private:
    LimitSubmode mode_;
    SavedSubmodeDisplay saved_;
    int draw_mode_ = 0;
    bool destroyed_ = false;
};

// The frame of one of the three windows.
class LimitSubmodeFrame : public ui::Frame {
  public:
    explicit LimitSubmodeFrame(LimitSubmode mode);
    ~LimitSubmodeFrame() override;
    void on_size(int size_type, int cx, int cy) override;

    LimitSubmodeView* submode_view() const { return view_; }
    // The reference points into the frame, so it must not be kept longer than the frame lives.
    const ToleranceState& tolerance() const { return tolerance_; }

  private:
    void convert_commands();
    void scale_commands();
    void tolerance_commands();

    LimitSubmode mode_;
    short placement_calls_ = 0;
    std::unique_ptr<CMyMenu> menu_;
    LimitSubmodeView* view_ = nullptr;
    PulseHold pulse_hold_;
    ToleranceState tolerance_;
};
