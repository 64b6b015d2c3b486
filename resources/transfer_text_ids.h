#pragma once
// Control ids of the dialogs in transfer_text.rc, a namespace a dialog.

// "Type list - Export"
namespace ids::util_export_list {
inline constexpr int kDialog[3] = {270, 748, 2429};
inline constexpr int kList = 1331;
inline constexpr int kName = 1332;
inline constexpr int kSelected = 1334;
inline constexpr int kAll = 1333;
inline constexpr int kCancel = 2;
}  // namespace ids::util_export_list
