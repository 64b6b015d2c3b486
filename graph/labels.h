#pragma once
// The texts at the value axis of a graph panel: the value at the upper and
// the lower edge, the unit and, for some extra tests, a fourth line. They
// follow the display range and offset of the panel's group, so that they
// match the curve scaling.

#include <string>

struct LoadedType;

struct AxisTexts {
    std::string top, bottom, unit, extra;
};

// The label tables: texts right-aligned in four characters.
std::string level_top_label(int row, int col);
std::string level_bottom_label(int row, int col);
std::string relative_top_label(int row, int col);
std::string relative_bottom_label(int row, int col);
std::string spl_top_label(int row, int col);
std::string spl_bottom_label(int row, int col);

// Channel 0..3 (4 counts as channel C) of the active system.
void make_channel_labels(LoadedType& loaded, AxisTexts& t, int channel, int spectrum_view, int code,
                         int step);
// An extra test drawn over channel A, B or D takes over the texts.
void apply_test_labels_a(const LoadedType& loaded, AxisTexts& t, int system, int code, int step);
void apply_test_labels_b(const LoadedType& loaded, AxisTexts& t, int system, int code, int step);
void apply_test_labels_d(const LoadedType& loaded, AxisTexts& t, int system, int code, int step);
// Channel C's texts on a partial redraw.
void make_channel_c_labels(LoadedType& loaded, AxisTexts& t, int system, int code, int step);

void make_phase_labels(const LoadedType& loaded, AxisTexts& t, int system, int step);
void make_thd_labels(const LoadedType& loaded, AxisTexts& t, int system, int step);
void make_noise_labels(const LoadedType& loaded, AxisTexts& t, int system, int step);
void make_bl_labels(AxisTexts& t);
void make_hi2_labels(AxisTexts& t);
void make_r23_labels(const LoadedType& loaded, AxisTexts& t, int system);
