#pragma once
// Control ids of the dialogs in type_list.rc, a namespace a dialog.

// The type list; its caption is set when it opens.
namespace ids::type_list {
inline constexpr int kDialog[3] = {144, 742, 2272};
inline constexpr int kName = 1072;
inline constexpr int kList = 1071;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1765;
}  // namespace ids::type_list
