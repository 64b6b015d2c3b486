#pragma once
// Control ids of the dialogs in log_manager.rc, a namespace a dialog.

// "Log Manager"
namespace ids::log_manager {
inline constexpr int kDialog[3] = {512, 658, 659};
inline constexpr int kTree = 2053;
inline constexpr int kText = 2054;
inline constexpr int kVScroll = 2055;
inline constexpr int kHScroll = 2056;
inline constexpr int kExit = 1505;
inline constexpr int kCleanUp = 2060;
inline constexpr int kRestore = 2062;
}  // namespace ids::log_manager

// "Log Clean Up": the day up to which entries are removed.
namespace ids::log_clean_up {
inline constexpr int kDialog[3] = {104, 656, 657};
inline constexpr int kYear = 1636;
inline constexpr int kMonth = 1637;
inline constexpr int kDate = 1638;
inline constexpr int kClean = 2061;
inline constexpr int kCancel = 1634;
}  // namespace ids::log_clean_up
