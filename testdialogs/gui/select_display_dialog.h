#pragma once
// "Select Display": which curves the graph panels draw.

#include <iterator>

#include "platform/ui/dialog.h"
#include "resources/select_display_ids.h"
#include "testdialogs/select_display.h"

static_assert(std::size(ids::select_display::kBoxes) == kSelectBoxCount);

class SelectEditDisplayR23 : public ui::Dialog {
  public:
    SelectEditDisplayR23(int system, int step, int resource_id, ui::Window* parent = nullptr);
    bool on_init() override;

    // Read after the modal loop, however it ended.
    bool ch_a_hide() const { return boxes_.ticked[kBoxChAHide]; }
    void Apply();

  private:
    void clicked(int box);
    int system_, step_;
    SelectDisplayBoxes boxes_;
};
