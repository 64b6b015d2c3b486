/*
 * Names the ids of the dialogs that set up the single tests, from sensitivity, phase and
 * distortion to slope, resonance and limits. Rows of like controls are arrays whose shared index
 * ties the columns together, and a field with a spin control has a second constant for the spin.
 * Several dialogs reuse the same number, so an id has meaning only together with its dialog.
 */
#pragma once
// Control ids of the dialogs in test_dialogs.rc, a namespace a dialog.

// "SPL Sensitivity Menu"
namespace ids::spl_setting {
inline constexpr int kDialog[3] = {2410, 2411, 2412};
// kDb[i] and kMv[i] form one pair, and each kMv id is its kDb id plus one: pair 2 is 1522 and
// 1523. The pairs are not evenly spaced, so the index cannot be worked out from the id.
inline constexpr int kDb[6] = {1516, 1518, 1522, 1530, 1532, 1534};
inline constexpr int kMv[6] = {1517, 1519, 1523, 1531, 1533, 1535};
inline constexpr int kOk = 1510;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1767;
}  // namespace ids::spl_setting

// "Phase Test Menu"
namespace ids::phase_test {
inline constexpr int kDialog[3] = {528, 726, 727};
inline constexpr int kOn = 1809;
inline constexpr int kChA = 2080;
inline constexpr int kChB = 1813;
inline constexpr int kChD = 1814;
inline constexpr int kX2On = 1791;
// The distance from field to spin varies within this dialog: 1800 to 1803 here, 1786 down to 1783
// for kDelay, and 1806 to 1807 for kEnd. Take both ids by name.
inline constexpr int kX2Start = 1800;
inline constexpr int kX2Spin = 1803;
inline constexpr int kX4On = 1792;
inline constexpr int kX4Start = 1801;
inline constexpr int kX4Spin = 1804;
inline constexpr int kDelay = 1786;
inline constexpr int kDelaySpin = 1783;
inline constexpr int kFilter = 1795;
inline constexpr int kStart = 1802;
inline constexpr int kStartSpin = 1805;
inline constexpr int kEnd = 1806;
inline constexpr int kEndSpin = 1807;
inline constexpr int kSmoothing = 1812;
inline constexpr int kOffset = 1798;
inline constexpr int kOffsetSpin = 1799;
inline constexpr int kInvert = 1797;
inline constexpr int kRefresh = 1808;
inline constexpr int kClose = 1788;
inline constexpr int kDefault = 1789;
}  // namespace ids::phase_test

// "THD / TD Test Menu"
namespace ids::thd_test {
inline constexpr int kDialog[3] = {502, 728, 729};
inline constexpr int kOn = 1828;
inline constexpr int kDetector = 1842;
inline constexpr int kSmoothing = 1831;
inline constexpr int kGain = 1840;
inline constexpr int kLimit = 1841;
inline constexpr int kDisplay = 1835;
inline constexpr int kHar2 = 1836;
inline constexpr int kHar3 = 1837;
inline constexpr int kHarAll = 1838;
// Display has boxes for B and D, while the source choice below also has A. The two sets therefore
// do not match one to one.
inline constexpr int kDispB = 1829;
inline constexpr int kDispD = 1830;
inline constexpr int kSrcA = 1839;
inline constexpr int kSrcB = 1843;
inline constexpr int kSrcD = 1844;
inline constexpr int kClose = 1832;
inline constexpr int kDefault = 1834;
}  // namespace ids::thd_test

// "Noise Check Menu"
namespace ids::noise_check {
inline constexpr int kDialog[3] = {2442, 2443, 2444};
inline constexpr int kOn = 1849;
inline constexpr int kGain = 1850;
inline constexpr int kSmoothing = 1851;
inline constexpr int kChA = 1833;
inline constexpr int kChB = 1852;
inline constexpr int kChD = 1853;
// The first three ids are consecutive, but index 3 falls back to 1048 and index 4 goes on at 2085.
// A range test from the first to the last id would miss index 3 and take in foreign ids.
inline constexpr int kInputs[6] = {1854, 1855, 1856, 1048, 2085, 2086};
inline constexpr int kClose = 1857;
// The same number as kDefault in thd_test, so a handler shared by both dialogs cannot tell them
// apart by this id.
inline constexpr int kDefault = 1834;
}  // namespace ids::noise_check

// "Bl Test Menu"
namespace ids::bl_test {
inline constexpr int kDialog[3] = {2327, 2329, 2331};
inline constexpr int kOn = 2107;
inline constexpr int kChA = 2108;
inline constexpr int kChB = 2109;
// Channel C is out of sequence: 2113, after D at 2110. A loop from kChA upward would reach 2110 as
// the third channel and set D in place of C.
inline constexpr int kChC = 2113;
inline constexpr int kChD = 2110;
inline constexpr int kSmoothing = 2117;
inline constexpr int kStart = 2118;
inline constexpr int kStartSpin = 2119;
inline constexpr int kEnd = 2120;
inline constexpr int kEndSpin = 2121;
inline constexpr int kGain = 2436;
inline constexpr int kClose = 2116;
inline constexpr int kDefault = 1789;
}  // namespace ids::bl_test

// "Hi-2 / Blat Test Menu"
namespace ids::hi2_test {
inline constexpr int kDialog[3] = {2303, 2345, 2346};
inline constexpr int kOn = 33381;
inline constexpr int kSmoothing = 33382;
inline constexpr int kDispA = 1908;
inline constexpr int kDispB = 33387;
inline constexpr int kDispD = 33383;
// The inputs run 33540 to 33542 for A, B and D, but the display boxes above are scattered, so no
// fixed offset leads from one set to the other.
inline constexpr int kInA = 33540;
inline constexpr int kInB = 33541;
inline constexpr int kInD = 33542;
inline constexpr int kLimit = 33391;
inline constexpr int kClose = 33385;
inline constexpr int kDefault = 33386;
}  // namespace ids::hi2_test

// "R-23 Setup"
namespace ids::r23_test {
inline constexpr int kDialog[3] = {2473, 2491, 2492};
inline constexpr int kOn = 37665;
inline constexpr int kSmoothing = 37674;
inline constexpr int kDispB = 37666;
inline constexpr int kDispD = 37667;
// D has the lowest id of the three, 37697, so number order is D, A, B.
inline constexpr int kSrcA = 37698;
inline constexpr int kSrcB = 37699;
inline constexpr int kSrcD = 37697;
inline constexpr int kStart = 37676;
// The spins are crossed against their fields: kStart 37676 goes with 37679, and kEnd 37677 with
// 37678.
inline constexpr int kStartSpin = 37679;
inline constexpr int kEnd = 37677;
inline constexpr int kEndSpin = 37678;
inline constexpr int kClose = 37680;
inline constexpr int kDefault = 37675;
}  // namespace ids::r23_test

// "Feedback Monitor"
namespace ids::fb_monitor {
inline constexpr int kDialog[3] = {2447, 2448, 2449};
inline constexpr int kChannels[3] = {33370, 33371, 33372};
inline constexpr int kGain = 33376;
inline constexpr int kExit = 33374;
inline constexpr int kDefault = 33375;
}  // namespace ids::fb_monitor

// "Feedback Monitor"
namespace ids::fb_monitor2 {
inline constexpr int kDialog[3] = {2450, 2451, 2452};
inline constexpr int kOn = 33377;
inline constexpr int kGain = 33390;
inline constexpr int kExit = 33388;
// Shared with fb_monitor, whose caption is the same too. The kDialog ids are what separate the two
// dialogs.
inline constexpr int kDefault = 33375;
}  // namespace ids::fb_monitor2

// "Channel A - Sensivity  Average Test Setup"
namespace ids::sen_ave {
inline constexpr int kDialog[3] = {518, 676, 841};
// Index 0..4 is one test across all the five-element arrays and the first five places of kUpper
// and kLower. Test 2 is select 1677, frequency 1682, value 1704 and limits 1692 and 1697.
inline constexpr int kSelect[5] = {1675, 1676, 1677, 1678, 1679};
inline constexpr int kAve1[5] = {1685, 1686, 1687, 1688, 1689};
inline constexpr int kAve2[5] = {1708, 1709, 1710, 1711, 1712};
inline constexpr int kFreq[5] = {1680, 1681, 1682, 1683, 1684};
inline constexpr int kValue[5] = {1702, 1703, 1704, 1705, 1706};
// Rows 0..4 the tests, 5 and 6 Average 1 and 2.
inline constexpr int kUpper[7] = {1690, 1691, 1692, 1693, 1694, 1700, 1714};
inline constexpr int kLower[7] = {1695, 1696, 1697, 1698, 1699, 1701, 1715};
// Index 0 is Average 1, whose limits are at index 5 of kUpper and kLower; add five to get from
// here to the limits. Average 2 is thus value 1713 with limits 1714 and 1715.
inline constexpr int kAveValue[2] = {1707, 1713};
inline constexpr int kOk = 1717;
inline constexpr int kCancel = 1716;
inline constexpr int kReset = 1718;
inline constexpr int kDefault = 1766;
}  // namespace ids::sen_ave

// "Slope Test Setup"
namespace ids::slope_test {
inline constexpr int kDialog[3] = {114, 714, 715};
inline constexpr int kStart = 1066;
inline constexpr int kEnd = 1074;
inline constexpr int kUpper = 1104;
inline constexpr int kLower = 1122;
// A low number next to kOk and kCancel, yet a button of its own: code that takes any id but 1 for
// a cancel would close on a reset.
inline constexpr int kReset = 3;
inline constexpr int kValue = 1128;
inline constexpr int kUnitLabel = 1146;
// The span choices come in Hz, points and octaves, the slope choices below per kHz, point and
// octave. The ids of the two trios are interleaved, so neither can be tested as a range.
inline constexpr int kSpanHz = 1158;
inline constexpr int kSpanPoints = 2183;
inline constexpr int kSpanOct = 1179;
inline constexpr int kPerKhz = 1161;
inline constexpr int kPerPoint = 1178;
inline constexpr int kPerOct = 2184;
inline constexpr int kUnits = 2186;
inline constexpr int kSpan = 2187;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
// r_test, ebp_test and qr_set below give their Default button this number too.
inline constexpr int kDefault = 1765;
}  // namespace ids::slope_test

// "Setup Resonance test"
namespace ids::r_test {
inline constexpr int kDialog[3] = {2317, 2318, 2319};
inline constexpr int kMax = 33493;
inline constexpr int kMin = 33494;
inline constexpr int kHigh = 33499;
inline constexpr int kLow = 33501;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1765;
}  // namespace ids::r_test

// "Set EBP test parameters"
namespace ids::ebp_test {
inline constexpr int kDialog[3] = {503, 708, 709};
inline constexpr int kMode = 1848;
inline constexpr int kRe = 1845;
inline constexpr int kHigh = 1846;
inline constexpr int kLow = 1847;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1765;
}  // namespace ids::ebp_test

// "Set QR test limit"
namespace ids::qr_set {
inline constexpr int kDialog[3] = {2534, 2537, 2538};
inline constexpr int kHigh = 37688;
// The limits are two apart, 37688 and 37690, so kLow is not kHigh plus one as it is in ebp_test.
inline constexpr int kLow = 37690;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDefault = 1765;
}  // namespace ids::qr_set
