#pragma once
// The code prompt KeyId and the code manager's dialogs: PswCreate (a new
// master code), PswEnter (the master code asked) and PswMgr (the eight code
// lists and their Disable flags).

#include <array>
#include <string>

#include "platform/ui/dialog.h"
#include "settings/access_codes.h"

inline constexpr int IDD_KEY_ID[3] = {143, 654, 655};
inline constexpr int IDC_KEY_CODE = 1054;
inline constexpr int IDC_KEY_LABEL = 1055;

inline constexpr int IDD_PSW_CREATE[3] = {523, 652, 653};
inline constexpr int IDC_PSW_CREATE_CODE = 2064;
inline constexpr int IDC_PSW_CREATE_CONFIRM = 2065;
inline constexpr int IDC_PSW_CREATE_MESSAGE = 2066;
inline constexpr int IDC_PSW_CREATE_OK = 2067;
inline constexpr int IDC_PSW_CREATE_CANCEL = 2068;

inline constexpr int IDD_PSW_ENTER[3] = {524, 27, 30};
inline constexpr int IDC_PSW_ENTER_CODE = 1730;
inline constexpr int IDC_PSW_ENTER_OK = 1731;
inline constexpr int IDC_PSW_ENTER_CANCEL = 1732;
inline constexpr int IDC_PSW_ENTER_DEFAULT = 1748;

inline constexpr int IDD_PSW_MGR[3] = {526, 662, 663};
// Field-and-list of each code list, and its Disable box (0: list 1 has none).
inline constexpr std::array<int, kCodeListCount> IDC_PSW_LISTS = {1740, 1741, 1742, 1743,
                                                                  2069, 1749, 2070, 2077};
inline constexpr std::array<int, kCodeListCount> IDC_PSW_DISABLE = {1757, 0,    1759, 1758,
                                                                    1760, 1761, 2076, 2079};
inline constexpr int IDC_PSW_MGR_NEW_MASTER = 1744;
inline constexpr int IDC_PSW_MGR_OK = 1745;
inline constexpr int IDC_PSW_MGR_CANCEL = 1746;
inline constexpr int IDC_PSW_MGR_DEFAULT = 1747;

// The code prompt ("Divuva Devaruv"): the typed characters are masked.
class KeyId : public ui::Dialog {
  public:
    KeyId(std::string caption, std::string label, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;
    // The code typed (at most 24 characters) after OK, empty after Cancel.
    const std::string& code() const { return code_; }

  private:
    std::string caption_, label_, code_;
};

// Makes KeyId the prompt of settings/code_prompts.h.
void install_code_entry();

class PswCreate : public ui::Dialog {
  public:
    // `home` is the program folder, where Z950.BIN lives.
    explicit PswCreate(std::string home, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    void field_changed(int id);
    std::string home_;
    int message_ = 0;  // 0 none, 1 "Codes NOT identical", 2 "Min 6 Char."
};

class PswEnter : public ui::Dialog {
  public:
    explicit PswEnter(std::string home, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    std::string home_;
};

class PswMgr : public ui::Dialog {
  public:
    explicit PswMgr(std::string home, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;

  private:
    void disable_clicked(int list);
    void field_changed(int list);
    void add_code();
    void new_master_code();
    int list_of_focus() const;

    std::string home_;
    std::array<int, kCodeListCount> selected_{};
    int focused_list_ = -1;
    // What Cancel puts back.
    std::array<int, kCodeListCount> disabled_at_open_{};
    unsigned char manager_code_at_open_[kMaxCodeLength + 1] = {};
    int manager_length_at_open_ = 0;
};

// The Pw. mgr. command: a master code is created when none is set, else it
// is asked and the manager opens.
void run_code_manager(const std::string& home, ui::Window* owner = nullptr);
