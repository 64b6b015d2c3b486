#pragma once
// The Resonance sub-mode's rules on channel C's impedance curve of system 0,
// chain step 0: the resonance window and the R window set at the cursor,
// the value texts, and each value judged as the run judges it.

#include <string>

struct LoadedType;

// "******" stands for a Q or EBP whose method needs a measured Re that no
// Reference measurement has supplied.
inline constexpr const char* kReMissing = "******";

// The opening's state from the marks (the frame holds the pulse off itself);
// returns the point the graph cursor starts on.
int open_resonance_mode(LoadedType& loaded, int graph_cursor);

// "&1 Low Limit", "&2 High Limit", "&4 Reset Limits" at cursor point p.
void resonance_low_limit(LoadedType& loaded, int p);
void resonance_high_limit(LoadedType& loaded, int p);
void resonance_reset_limits(LoadedType& loaded);
// "&6 Low-2 Limit", "&7 High-2 Limit", "&9 Reset-2 Limits".
void r_low_limit(LoadedType& loaded, int p);
void r_high_limit(LoadedType& loaded, int p);
void r_reset_limits(LoadedType& loaded);

// After each limit dialog, whatever button closed it.
void after_f_dialog(LoadedType& loaded);
void after_q_dialog(LoadedType& loaded);
void after_ebp_dialog(LoadedType& loaded);
void after_r_dialog(const LoadedType& loaded);

// The cursor point one step (dir -1 or +1) from p, 10 with the fast cursor,
// wrapping at POINT of system 0.
int resonance_cursor_step(const LoadedType& loaded, int p, int dir);

// Each value's verdict: '*' not judged, '0' passes, '1' fails.
struct ResonanceVerdicts {
    char q = '*', rq = '*', r = '*', f = '*', ebp = '*';
};
ResonanceVerdicts resonance_verdicts(const LoadedType& loaded);

// Rq, the impedance at resonance in ohm on either scale of channel C,
// "%.1f" then "ohm".
std::string format_rq_text(const LoadedType& loaded);
// A limit pair as its panel shows it: "%.Nf" of each times `scale` when
// both are above 0 and low < high, else "off  " on both rows.
struct LimitTexts {
    std::string high, low;
};
LimitTexts limit_texts(double high, double low, double scale, int decimals);
