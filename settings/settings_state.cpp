#include "settings/settings_state.h"

char g_global_settings[kGlobalFieldCount][kGlobalFieldSize] = {};

char g_ref_path[kPathSize] = {};
char g_curve_file_path[kPathSize] = {};
char g_stat_path[kPathSize] = {};
short g_multi_system = 0;
short g_chain_on = 0;
short g_chain_delay = 0;
short g_chain_break = 0;
float g_gain_adjust[8] = {};
double g_mic_sensitivity[8] = {};
double g_ext_amp_rs = 0.05;
double g_ext_amp_vout = 14;
int g_curve_style = 1;
int g_font_size_setting = 0;
int g_print_scheme = 0;
int g_input_48v_on[3] = {};
short g_third_system = 0;
int g_noise_repeat_count = 0;
short g_ext_amplifier = 0;

std::int32_t g_hw_config[32] = {};
int g_latency_correction = 0;
int g_reject_flag_yellow = 0;
int g_reject_text_on = 0;
char g_label_rejected[17] = "REJECTED";
int g_approve_text_on = 0;
char g_label_approved[17] = "APPROVED";
int g_noise_text_on = 0;
char g_label_ambient_noise[17] = "Ambient Noise";
int g_phase_delay_base = 0;
int g_swap_inputs = 0;
int g_monitor_disabled = 0;
int g_model_flag = 0;
int g_output_pulse_negative = 0;
int g_asio_buffer_size = 128;
int g_right_invert = 0;
int g_ext_amp_mode = 0;
int g_pc_sound_monitor_on = 0;
int analysis_in_worker = 1;

double g_calibration_gain = 1.0;
double g_output_cal[2] = {1.0, 1.0};
double g_impedance_cal[2] = {1.0, 1.0};
double g_load_cal[2] = {1.0, 1.0};

unsigned char g_manager_code[kMaxCodeLength + 1] = {};
int g_manager_code_length = 0;
int g_code_list_disabled[kCodeListCount] = {};

short g_setup_access = 0;
char g_change_author[kMaxCodeLength + 1] = {};
char g_adjust_author[kMaxCodeLength + 1] = {};
char g_operator_id[kMaxCodeLength + 1] = {};
int g_operator_number = 0;
