#pragma once
// A fresh station folder as the program folder, the settings state at its
// start values, and helpers for the files in it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/testing/box_script.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"

inline void reset_settings_state() {
    std::memset(g_global_settings, 0, sizeof g_global_settings);
    std::memset(g_ref_path, 0, sizeof g_ref_path);
    std::memset(g_curve_file_path, 0, sizeof g_curve_file_path);
    std::memset(g_stat_path, 0, sizeof g_stat_path);
    g_multi_system = g_chain_on = g_chain_delay = g_chain_break = 0;
    for (float& g : g_gain_adjust) g = 0;
    for (double& m : g_mic_sensitivity) m = 0;
    g_ext_amp_rs = 0.05;
    g_ext_amp_vout = 14;
    g_curve_style = 1;
    g_font_size_setting = g_print_scheme = 0;
    for (int& v : g_input_48v_on) v = 0;
    g_third_system = 0;
    g_noise_repeat_count = 0;
    g_ext_amplifier = 0;

    std::memset(g_hw_config, 0, sizeof g_hw_config);
    g_latency_correction = g_reject_flag_yellow = g_reject_text_on = g_approve_text_on = 0;
    g_noise_text_on = g_phase_delay_base = g_swap_inputs = g_monitor_disabled = 0;
    g_model_flag = g_output_pulse_negative = g_right_invert = g_ext_amp_mode = 0;
    g_pc_sound_monitor_on = 0;
    std::strcpy(g_label_rejected, "REJECTED");
    std::strcpy(g_label_approved, "APPROVED");
    std::strcpy(g_label_ambient_noise, "Ambient Noise");
    g_asio_buffer_size = 128;
    analysis_in_worker = 1;

    g_calibration_gain = 1.0;
    g_output_cal[0] = g_output_cal[1] = 1.0;
    g_impedance_cal[0] = g_impedance_cal[1] = 1.0;
    g_load_cal[0] = g_load_cal[1] = 1.0;
    g_instrument_serial = 0;

    std::memset(g_manager_code, 0, sizeof g_manager_code);
    g_manager_code_length = 0;
    for (int& d : g_code_list_disabled) d = 0;
    g_setup_access = 0;
    std::memset(g_change_author, 0, sizeof g_change_author);
    std::memset(g_adjust_author, 0, sizeof g_adjust_author);
    std::memset(g_operator_id, 0, sizeof g_operator_id);
    g_operator_number = 0;
}

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        home = dir.path().string();
        reset_settings_state();
    }
    void TearDown() override { reset_settings_state(); }

    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }
    // A file of the shipped station folder, copied into the test's folder.
    void copy_from_station(const std::string& name) {
        std::filesystem::copy_file(
            std::filesystem::path(Z950_TEST_DATA).parent_path().parent_path().parent_path() /
                "station" / name,
            dir / name, std::filesystem::copy_options::overwrite_existing);
    }

    // Lines joined with CR LF, as the program writes text files.
    static std::string crlf(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += l + "\r\n";
        return out;
    }

    sys::TempDir dir;
    std::string home;
};
