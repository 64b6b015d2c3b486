#pragma once
// The frame and view the four Edit sub-mode windows share: one channel's
// panel with the sub-mode's own cursor, the fast cursor, the digit keys,
// Invert, Print and the placement of the window.

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/gui/my_menu.h"
#include "graph/canvas.h"
#include "graph/cursor_input.h"
#include "graph/gui/graph_view.h"
#include "modes/limit_submodes.h"
#include "platform/ui/frame.h"
#include "platform/ui/print.h"
#include "platform/ui/view.h"

// The sub-mode's flags in its state object.
struct SubmodeFlags {
    std::int16_t& fast_cursor;
    int& focus_lost;
};

class SubmodeView : public graph::ScreenView, public ui::Printable, public graph::CursorTarget {
  public:
    SubmodeView(SubmodeFlags flags, const graph::GraphCursorInput::Rules& rules);

    void toggle_fast() override;
    void cursor_left() override { cursor_step(-1); }
    void cursor_right() override { cursor_step(+1); }
    void invert_graphics();
    void print();

    // The "Fast" item is on while the cursor is normal, "Normal" while fast.
    int fast_item_on() const { return flags_.fast_cursor == 1 ? 0 : 1; }
    int normal_item_on() const { return 1 - fast_item_on(); }

    void on_draw(QImage* image) final;
    void on_key_down(int vk, int repeat, int flags) override;
    void on_mouse(const ui::MouseEvent& e) override;
    bool on_prepare_printing(ui::PrintInfo& info) override;
    void on_print(ui::DrawContext& dc, ui::PrintInfo& info) override;

  protected:
    // Digit key d (1..9; 0 is the fast cursor's) runs `command`.
    void on_digit(int d, std::function<void()> command);
    // One step of the sub-mode's cursor, drawn.
    virtual void cursor_step(int dir) = 0;
    // The sub-mode's drawing on the blank image; w and h are the view's
    // size as the graph layout counts it.
    virtual void paint(graph::Canvas& canvas, int w, int h) = 0;
    void redraw();
    // A cursor step or click: drawn at once.
    void after_cursor_move();
    graph::GraphCursorInput& cursor_input() { return cursor_; }

  private:
    bool take_key(graph::GraphKey k);

    SubmodeFlags flags_;
    graph::GraphCursorInput cursor_;
    std::array<std::function<void()>, 10> digits_;
};

// The Edit mode's display, taken as a view that changes it opens and put
// back once: when the window goes, or at the latest with the view.
class HeldSubmodeDisplay {
  public:
    HeldSubmodeDisplay() { saved_.take(); }
    ~HeldSubmodeDisplay() { put_back(); }
    HeldSubmodeDisplay(const HeldSubmodeDisplay&) = delete;
    HeldSubmodeDisplay& operator=(const HeldSubmodeDisplay&) = delete;
    void put_back();

  private:
    SavedSubmodeDisplay saved_;
    bool put_back_ = false;
};

class SubmodeFrame : public ui::Frame {
  public:
    SubmodeFrame(int resource, const char* caption, int& focus_lost);
    void on_size(int size_type, int cx, int cy) override;

  protected:
    // The owner-drawn menu, the toolbar of the dialog variant and the status bar.
    void create_bars(const int (&toolbar)[3]);
    // Normal and Fast: each toggles the fast cursor; `check` marks the item
    // that is on instead of greying the other.
    void speed_commands(SubmodeView& view, int normal_id, int fast_id, bool check = false);
    void close_commands(int print_setup_id, int exit_id);

  private:
    int& focus_lost_;
    short placement_calls_ = 0;
    std::unique_ptr<CMyMenu> menu_;
};
