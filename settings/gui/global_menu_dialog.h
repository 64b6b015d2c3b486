#pragma once
// "Global Menu ": the station-wide settings of Z950-SW.CFG, the instrument's
// 48 V supplies and the external amplifier with its 1 kHz test signal; and
// "Create Path", which asks before a typed folder is created.

#include <array>
#include <string>

#include "platform/ui/dialog.h"

inline constexpr int IDD_GLOBAL_MENU[3] = {2599, 2600, 2601};
inline constexpr int IDD_GLOBAL_PATH[3] = {141, 44, 45};
inline constexpr int IDC_PATH_LIST = 1051;

inline constexpr int IDC_GM_KEYBOARD = 877, IDC_GM_EXTERNAL = 1010;
inline constexpr int IDC_GM_CANCEL_RECORD = 1052;
inline constexpr int IDC_GM_MULTIPLEX = 1139, IDC_GM_SYSTEM3 = 1141;
inline constexpr int IDC_GM_REPEAT = 1143, IDC_GM_C2_STOP = 1782;
inline constexpr int IDC_GM_CHAIN_ON = 1025, IDC_GM_CHAIN_OFF = 1026, IDC_GM_DELAY = 1030;
inline constexpr int IDC_GM_BREAK_ON = 1028, IDC_GM_BREAK_OFF = 1029;
inline constexpr std::array<int, 3> IDC_GM_FOLDERS = {1045, 1046,
                                                      1047};  // Reference, Data, Results
inline constexpr std::array<int, 3> IDC_GM_BROWSE = {1559, 1560, 1561};
inline constexpr int IDC_GM_BY_APPROVE = 1032, IDC_GM_BY_REJECT = 1033;
inline constexpr int IDC_GM_GRAPH_DELAY = 1140;
inline constexpr int IDC_GM_USER_ID = 1038, IDC_GM_PASSWORD = 1039, IDC_GM_LOCK = 1538;
inline constexpr int IDC_GM_DATA_FORMAT = 1037;
inline constexpr int IDC_GM_STATISTICS = 1040, IDC_GM_ALL = 1041, IDC_GM_APPROVED = 1042;
inline constexpr int IDC_GM_RELOAD = 1043, IDC_GM_AUTO_SCALE = 1044;
inline constexpr std::array<int, 3> IDC_GM_48V = {33574, 33575, 33576};
inline constexpr int IDC_GM_NOISE_COUNT = 2609;
// Storing of approved, rejected units and results (p07, p14, p18).
inline constexpr std::array<int, 3> IDC_GM_STORING = {1034, 1035, 1036};
// Input 1..6 and channel C.
inline constexpr std::array<int, 7> IDC_GM_GAINS = {1411, 1412, 1413, 1414, 1415, 1416, 1417};
inline constexpr int IDC_GM_RS = 1419, IDC_GM_VOLTAGE = 33544, IDC_GM_TEST_SIGNAL = 33543;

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
    void folder_left(int i);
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
