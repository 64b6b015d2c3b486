#pragma once
// "Select Display": which curves the graph panels draw.

#include "platform/ui/dialog.h"
#include "testdialogs/select_display.h"

inline constexpr int IDD_SELECT_DISPLAY[3] = {2485, 2488, 2490};
// The boxes in SelectDisplayBox order.
inline constexpr int IDC_SELECT_BOXES[kSelectBoxCount] = {2123, 2122, 2124, 2126, 2125, 2129,
                                                          2127, 2130, 2128, 2131, 2315, 2316};
inline constexpr int IDC_SELECT_CLOSE = 2132;
inline constexpr int IDC_SELECT_DEFAULT = 2133;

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
