#pragma once
// The access-code files in the program folder: Z950.BIN holds the manager
// (master) code, Z950-X.BIN the eight function-code lists with their Disable
// flags. Codes are stored scrambled; function codes stay reversible because
// the code manager shows them. `home` is the program folder (g_app.home_path).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_state.h"

inline constexpr const char* kManagerCodeFile = "Z950.BIN";
inline constexpr const char* kAccessCodeFile = "Z950-X.BIN";
inline constexpr int kCodeFileVersion = 11;
inline constexpr int kManagerCodeRecordSize = 34;
inline constexpr int kAccessCodeRecordSize = 31;

// The code lists by index (record id = index + 11).
enum CodeList {
    kSetupList = 0,
    kUserIdList = 1,
    kUserAdjustList = 2,
    kMasterCurveList = 3,
    kUserCalibrationList = 4,
    kGlobalMenuList = 5,
    kHwConfigList = 6,
    kHwCalibrationList = 7,
};

// Plain codes of each list, in the order of its list box.
using CodeLists = std::array<std::vector<std::string>, kCodeListCount>;

// The code field of an installed Z950.BIN in which no manager code has been
// created yet; no scrambled code can equal it.
extern const unsigned char kManagerCodeInitialPattern[kMaxCodeLength];

// 0 done, 1 file missing, not version 11, or cut short. Kind 10 fills
// g_settings.manager_code and g_settings.manager_code_length; another kind changes nothing.
int read_manager_code(std::string_view home);
// Writes g_settings.manager_code_length and g_settings.manager_code into the existing Z950.BIN;
// 0 done, 1 when the file is missing or cannot be written.
int write_manager_code(std::string_view home);
// True when g_settings.manager_code differs from the initial pattern.
bool is_manager_code_set();
// g_settings.manager_code holds the plain code: sets g_settings.manager_code_length to its
// length and scrambles it in place. Returns the length.
int scramble_manager_code();
// Scrambles a text in place by the manager rule; returns its length.
int scramble_code_text(std::string& text);

// The function-code rule under the manager code in memory.
int scramble_code(std::string& code, int list);
int descramble_code(unsigned char* stored, int length, int list);

// Adds every readable code of Z950-X.BIN to its list and takes the lists'
// Disable flags. 0 done, 1 file missing or not version 11.
int read_access_code_records(std::string_view home, CodeLists& lists);

// 2 when the code is one of the list's codes (same length, same characters),
// 1 when a code file is missing or of another version, 0 otherwise. Also
// takes the list's Disable flag from its records.
int check_access_code(std::string_view home, std::string_view code, int list);
// The code's place in its list as the code manager shows the list (1 for the
// first readable code), 0 when the list does not hold it.
int access_code_position(std::string_view home, std::string_view code, int list);

// Rewrites Z950-X.BIN from the lists and g_settings.code_list_disabled. The new file
// is built beside the old one, which stays on any failure.
enum class CodeListsWrite { Done, NotCreated, WriteFailed };
CodeListsWrite write_access_code_lists(std::string_view home, const CodeLists& lists);
