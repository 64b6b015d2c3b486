#pragma once
// The Run Mode view: draws the tables, banners and header that the display
// flags select from the state of the unit on the screen; F8 shows or hides
// the impedance rows.

#include <functional>

#include "platform/ui/draw.h"
#include "platform/ui/view.h"
#include "rundisplay/run_screen.h"

namespace rundisplay {

class RunTablesView : public ui::View {
  public:
    // Called at every paint: the run core's state of the unit shown.
    using StateSource = std::function<RunScreenState()>;
    explicit RunTablesView(StateSource source);

    void on_draw(QImage* image) override;
    // The result area of `unit`, while the flags show it, on `dc` of the
    // view's `grid`: its graphs drawn, its texts (to be painted over them)
    // given back. Painted after the tables.
    static RunPicture draw_result_area(ui::DrawContext& dc, const RunGrid& grid,
                                       const RunScreenState& unit);
    void on_size(int size_type, int cx, int cy) override;
    void on_key_down(int vk, int repeat, int flags) override;
    void on_key_up(int vk, int flags) override;

  private:
    StateSource source_;
    bool f8_held_ = false;
};

// Toggles p81 between "ON  " and "OFF ".
void toggle_impedance_rows();

}  // namespace rundisplay
