#pragma once
// Control ids of the dialogs in select_display.rc, a namespace a dialog.

// "Select Display": which curves the graph panels draw.
namespace ids::select_display {
inline constexpr int kDialog[3] = {2485, 2488, 2490};
// The boxes in SelectDisplayBox order.
inline constexpr int kBoxes[12] = {2123, 2122, 2124, 2126, 2125, 2129,
                                   2127, 2130, 2128, 2131, 2315, 2316};
inline constexpr int kClose = 2132;
inline constexpr int kDefault = 2133;
}  // namespace ids::select_display
