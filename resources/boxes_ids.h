#pragma once
// Control ids of the dialogs in boxes.rc, a namespace a dialog.

// "Error"
namespace ids::error_box {
inline constexpr int kDialog[3] = {135, 602, 926};
inline constexpr int kOk = 919;
inline constexpr int kText = 1001;
}  // namespace ids::error_box

// The yes/no question.
namespace ids::yes_no {
inline constexpr int kDialog[3] = {142, 832, 833};
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
inline constexpr int kText = 1053;
}  // namespace ids::yes_no

// "Message"
namespace ids::message {
inline constexpr int kDialog[3] = {271, 58, 649};
inline constexpr int kText = 1335;
}  // namespace ids::message

// "Convert Utility"
namespace ids::convert_progress {
inline constexpr int kDialog[3] = {272, 650, 651};
inline constexpr int kType = 1336;
inline constexpr int kOutputFile = 1338;
inline constexpr int kProgress = 1339;
}  // namespace ids::convert_progress
