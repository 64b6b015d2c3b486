#pragma once
// The Edit and Run - Cursor windows: a graph-cursor view whose commands go
// out with its display variant and a scale check held for the next one, with
// Zoom, Invert and what the "Select Display" dialog changes; and its frame.

#include <functional>
#include <memory>

#include "app/gui/my_menu.h"
#include "graph/cursor_input.h"
#include "graphcmd/gui/graph_cursor_view.h"
#include "platform/ui/frame.h"

namespace graphcmd {

class DisplayCursorView : public GraphCursorView {
  public:
    using GraphCursorView::GraphCursorView;

    void zoom_in() override;
    void zoom_out() override;
    // The next or previous curve: the panel scale is checked.
    void next_curve() override;
    void previous_curve() override;
    void invert_graphics();
    // After the "Select Display" dialog closed: the statistics curves follow
    // its "Ch A Hide" box, `apply` writes its choices, the display mode and
    // the layout follow.
    void select_display_closed(bool ch_a_hide, const std::function<void()>& apply);
    // The next paint checks the panel scale.
    virtual void after_dialog();
    int display_mode() const { return display_mode_; }
    // The frame was sized: the next paint lays out without the scale check.
    void set_frame_resized(bool on) { frame_resized_ = on ? 1 : 0; }

    // One graph command, checking the panel scale when that was asked for.
    void SendGraphCommand(int code);
    // The same, then the whole view drawn anew.
    void SendGraphCommandAndRedraw(int code);

  protected:
    virtual int display_variant() const = 0;
    virtual graph::ZoomSpeedItems& zoom_items() = 0;
    // Software setting p39's first character: the statistics reference choice.
    static char& reference_choice();

    int rescale_check_ = 0;
    int frame_resized_ = 0;
    short display_mode_ = 0;
    char saved_reference_choice_ = 0;
};

class DisplayCursorFrame : public ui::Frame {
  public:
    DisplayCursorFrame(int resource, const char* caption, std::unique_ptr<DisplayCursorView> view,
                       const int (&toolbar)[3]);
    void on_size(int size_type, int cx, int cy) override;

  private:
    DisplayCursorView* cursor_view_;
    short placement_calls_ = 0;
    std::unique_ptr<CMyMenu> menu_;
};

}  // namespace graphcmd
