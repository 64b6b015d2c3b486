#pragma once
// "Hw Soft Calibration & Test Menu ": the calibration factors stepped against
// known loads with live readouts, the level tone, and the instrument's
// digital output and input lines.

#include <array>
#include <cstdint>
#include <string>

#include "hwcal/readouts.h"
#include "platform/ui/dialog.h"
#include "resources/hw_calibration_ids.h"

inline constexpr std::array<int, 5> kCalInputBits = {0, 1, 2, 3, 7};

// The input poll's timer.
inline constexpr int kCalInputTimer = 3;

class HwSoftCalZ950 : public ui::Dialog {
  public:
    // Keeps channel C's enabled flag of system 0 and sets it; allocates the
    // shared curve buffers. `home` is the program folder, where Ok writes
    // the calibration file.
    explicit HwSoftCalZ950(std::string home, ui::Window* owner = nullptr);
    // Every readout ended; the flag put back, the bus enable end sent, the
    // curve buffers freed.
    ~HwSoftCalZ950() override;

    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;
    void on_timer(int id) override;

  private:
    void mode_clicked(int box);
    void ratio(bool checked);
    void minus20(int channel, bool checked);
    void load(int field, bool checked);
    void read_input(bool checked);
    void output_clicked(int output);
    void output_line_clicked(int bit);
    void spin_stepped(int spin, int pos, int delta);
    // Unchecks the six mode boxes and checks `box`.
    void only_mode(int box);
    void disable_spins();
    void tone_off();
    void stop_impedance();
    void stop_re();
    void end_input_poll();
    // Whatever runs (tone, readout) ended as unchecking its box does.
    void end_running_mode();
    void stop_all();
    void show_factor(int text, double value, const char* format);
    void show_output_factors();
    double* global_of(int key) const;

    std::string home_;
    int output_ = 0;
    // Working factors: output, impedance and load factor of A and B.
    double output_factor_[2] = {1, 1}, impedance_factor_[2] = {1, 1}, load_factor_[2] = {1, 1};
    // At opening.
    double gain0_ = 1, output0_[2] = {1, 1}, impedance0_[2] = {1, 1}, load0_[2] = {1, 1};
    std::uint32_t words0_[80] = {};
    int tone_on_ = 0, poll_on_ = 0;
    std::int16_t channel_c_enabled_ = 0;
    ReadoutThread impedance_;
    ReadoutThread re_;
};

// The Hardware Calib. command's dialog run, once its access code is in force.
void run_hw_calibration(const std::string& home, ui::Window* owner = nullptr);
