#pragma once
// Control ids of the dialogs in modes4.rc and its toolbars, a namespace each.

// "Thiele & Small Input": the free-air method.
namespace ids::ts_free_air {
inline constexpr int kDialog[3] = {508, 732, 733};
inline constexpr int kModel = 2088;
inline constexpr int kDescription = 1934;
inline constexpr int kRe = 2089;
inline constexpr int kOk = 1937;
inline constexpr int kCancel = 1940;
inline constexpr int kDefault = 1938;
}  // namespace ids::ts_free_air

// "Thiele & Small Input": the added-mass method.
namespace ids::ts_mass {
inline constexpr int kDialog[3] = {509, 734, 735};
inline constexpr int kDiameter = 2094;
inline constexpr int kMass = 2093;
inline constexpr int kMms = 2096;
inline constexpr int kMmd = 2095;
inline constexpr int kCms = 2098;
inline constexpr int kBl = 2097;
inline constexpr int kOk = 2091;
inline constexpr int kCancel = 2090;
inline constexpr int kDefault = 2092;
}  // namespace ids::ts_mass

// "Thiele & Small Input": the box-volume method.
namespace ids::ts_volume {
inline constexpr int kDialog[3] = {510, 2421, 737};
inline constexpr int kBoxVolume = 2099;
inline constexpr int kMms = 2100;
inline constexpr int kMmd = 2101;
inline constexpr int kCms = 2102;
inline constexpr int kBl = 2103;
inline constexpr int kOk = 2104;
inline constexpr int kCancel = 2105;
inline constexpr int kDefault = 2106;
}  // namespace ids::ts_volume

// The Thiele & Small window's toolbar.
namespace ids::thiele_small_toolbar {
inline constexpr int kToolbar[3] = {511, 604, 605};
}  // namespace ids::thiele_small_toolbar

// The spectrum window's toolbar.
namespace ids::spectrum_toolbar {
inline constexpr int kToolbar[3] = {835, 2263, 2281};
}  // namespace ids::spectrum_toolbar
