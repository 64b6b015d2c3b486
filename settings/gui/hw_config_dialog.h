#pragma once
// "Hw Config Menu ": the hardware configuration Z950-HW.CFG.

#include <array>
#include <string>

#include "platform/ui/dialog.h"

inline constexpr int IDD_HW_CONFIG[3] = {2624, 2623, 2617};

// One row of the digital output grid: its key and its boxes Bit 3..Bit 6
// (result output lines 0..3).
struct OutputGridRow {
    int key;
    std::array<int, 4> boxes;
};
inline constexpr std::array<OutputGridRow, 22> kOutputGrid = {{
    {0, {2198, 2206, 2207, 2208}},  {1, {2199, 2209, 2210, 2211}},  {2, {2200, 2212, 2213, 2214}},
    {3, {2201, 2215, 2216, 2217}},  {4, {2205, 2221, 2222, 2223}},  {5, {2204, 2218, 2219, 2220}},
    {6, {2224, 2225, 2226, 2227}},  {7, {2228, 2229, 2230, 2231}},  {8, {2232, 2233, 2234, 2235}},
    {20, {2241, 2242, 2243, 2244}}, {41, {2254, 2525, 2526, 2527}}, {9, {2236, 1196, 1200, 1202}},
    {10, {1205, 1253, 1264, 1276}}, {11, {1267, 1303, 1314, 1321}}, {12, {1337, 1408, 1410, 1454}},
    {13, {1456, 1462, 2255, 2256}}, {14, {2259, 2260, 2261, 2262}}, {23, {2264, 2265, 2267, 2269}},
    {24, {2418, 2420, 2422, 2424}}, {25, {2271, 2426, 2273, 2428}}, {16, {2275, 2430, 2277, 2434}},
    {43, {2540, 2541, 2278, 2544}},
}};

inline constexpr int IDC_HW_LATENCY = 33581, IDC_HW_LATENCY_SPIN = 33582;
inline constexpr int IDC_HW_PHASE_DELAY = 33583, IDC_HW_PHASE_DELAY_SPIN = 33584;
inline constexpr int IDC_HW_TEST_DELAY = 33587, IDC_HW_TEST_DELAY_SPIN = 33586;
inline constexpr int IDC_HW_SUM_RESULTS = 33580;
inline constexpr int IDC_HW_48K = 872, IDC_HW_96K = 871, IDC_HW_192K = 2194;
inline constexpr int IDC_HW_SWAP_INPUTS = 33624;
inline constexpr int IDC_HW_DISABLE_MONITOR = 33627;
inline constexpr int IDC_HW_PC_SOUND = 35625;
inline constexpr int IDC_HW_PULSE_POS = 35622, IDC_HW_PULSE_NEG = 35623;
inline constexpr int IDC_HW_APPROVE_ON = 33588, IDC_HW_APPROVE_TEXT = 33589;
inline constexpr int IDC_HW_REJECT_ON = 33590, IDC_HW_REJECT_TEXT = 33591;
inline constexpr int IDC_HW_FLAG_RED = 33592, IDC_HW_FLAG_YELLOW = 33593;
inline constexpr int IDC_HW_NOISE_ON = 33578, IDC_HW_NOISE_TEXT = 33577;
inline constexpr int IDC_HW_AVE_FILE = 33594;
inline constexpr int IDC_HW_CREST = 35621;
inline constexpr int IDC_HW_RUN_INIT = 35624;
inline constexpr int IDC_HW_RIGHT_INVERT = 37705;
inline constexpr int IDC_HW_EXT_AMP = 41011;
inline constexpr int IDC_HW_OK = 33579;

class HwCfgZ950 : public ui::Dialog {
  public:
    // `home` is the program folder, where Z950-HW.CFG is written.
    explicit HwCfgZ950(std::string home, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    // 1 after Ok when the sample rate was changed; the caller restarts.
    int sample_rate_changed() const { return rate_changed_; }

  private:
    struct Label {
        int box, edit;
        int* on;
        char* stored;
        const char* fixed;
    };
    struct Number {
        int edit, spin, low, high, spin_low, spin_high;
        const char* format;
        int* value;
    };
    void grid_clicked(int row, int column);
    void rate_clicked(int rate);
    void show_label(const Label& l);
    void number_changed(const Number& n);
    void number_left(const Number& n);
    void label_changed(const Label& l);
    void label_left(const Label& l);
    void bind_check(int id, int* value);

    std::string home_;
    int rate_changed_ = 0;
    // Working values by key p00..p47.
    std::array<int, 48> v_{};
    char labels_[3][17] = {};  // noise, approved, rejected
    std::array<Label, 3> label_fields_;
    std::array<Number, 3> numbers_;
};

// The Hardware Config command's dialog run; true when the sample rate was
// changed.
bool run_hw_config(const std::string& home, ui::Window* owner = nullptr);
