#pragma once
// "Hw Config Menu ": the hardware configuration Z950-HW.CFG.

#include <array>
#include <string>

#include "platform/ui/dialog.h"
#include "resources/settings_ids.h"

// One row of the digital output grid: its key and its boxes Bit 3..Bit 6
// (result output lines 0..3).
struct OutputGridRow {
    int key;
    std::array<int, 4> boxes;
};
inline constexpr std::array<OutputGridRow, 22> kOutputGrid = [] {
    using namespace ids::hw_config;
    constexpr int keys[22] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  20, 41,
                              9, 10, 11, 12, 13, 14, 23, 24, 25, 16, 43};
    std::array<OutputGridRow, 22> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {keys[i], {kBit3[i], kBit4[i], kBit5[i], kBit6[i]}};
    return rows;
}();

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
