#pragma once
// "Global Menu ": the station-wide settings of Z950-SW.CFG, the instrument's
// 48 V supplies and the external amplifier with its 1 kHz test signal; and
// "Create Path", which asks before a typed folder is created.

#include <array>
#include <string>

#include "platform/ui/dialog.h"
#include "resources/settings_ids.h"

class GlobalPath : public ui::Dialog {
  public:
    explicit GlobalPath(std::string path, ui::Window* owner = nullptr);
    bool on_init() override;

  private:
    std::string path_;
};

class GlobalMenuZ950 : public ui::Dialog {
  public:
    // `home` is the program folder, where Z950-SW.CFG is written.
    explicit GlobalMenuZ950(std::string home, ui::Window* owner = nullptr);
    ~GlobalMenuZ950() override;
    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;

  private:
    // Sets a box's text without its typing check.
    void show_text(int id, const std::string& text);
    bool read_inputs_or_end();
    void take_ext_amplifier();
    void send_amplifier_outputs();
    void show_cancel_record();
    void bind_toggle(int id, int* value, bool show_check);
    void chain_clicked(int off);
    void break_clicked(int off);
    void statistics_clicked();
    void count_clicked(int approved);
    void reload_clicked();
    void cancel_record_clicked();
    void gain_changed(int i);
    void gain_left(int i);
    void decimal_changed(int id);
    void voltage_left();
    void rs_left();
    void folder_changed(int i);
    // False when the box's folder was refused or not made (and set back).
    bool folder_left(int i);
    void browse(int i);
    void test_signal();
    void stop_test_signal();

    std::string home_;
    int start_external_ = 0, cancel_record_ = 0, multiplex_ = 0, system3_ = 0, repeat_ = 0,
        c2_stop_ = 0, chain_off_ = 0, delay_ = 0, break_off_ = 0;
    std::array<std::string, 3> folders_;
    std::array<std::string, 3> confirmed_;  // the last that passed the check on leaving
    int by_approve_ = 0, by_reject_ = 0, graph_delay_ = 0, user_id_ = 0, password_ = 0, lock_ = 0;
    int data_format_ = 0, statistics_ = 0, count_approved_ = 0, reload_ = 0, auto_scale_ = 0;
    std::array<int, 3> input_48v_{};
    int noise_count_ = 0;
    std::array<int, 3> storing_{};
    std::array<double, 7> gains_{};
    double rs_ = 0.1, voltage_ = 0;
    bool tone_on_ = false;
    int output_channel_ = 0;
    int showing_ = 0;
};

// The Global command's dialog run (the caller has asked the code).
void run_global_menu(const std::string& home, ui::Window* owner = nullptr);
