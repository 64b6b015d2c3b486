#pragma once
// The code prompt KeyId and the code manager's dialogs: PswCreate (a new
// master code), PswEnter (the master code asked) and PswMgr (the eight code
// lists and their Disable flags).

#include <array>
#include <string>

#include "platform/ui/dialog.h"
#include "resources/settings_ids.h"
#include "settings/access_codes.h"

// The Disable box of each code list (0: User ID has none).
inline constexpr std::array<int, kCodeListCount> kPswDisableBoxes = {
    ids::psw_mgr::kDisableSetup,       0,
    ids::psw_mgr::kDisableCompAdjust,  ids::psw_mgr::kDisableMaster,
    ids::psw_mgr::kDisableCalibration, ids::psw_mgr::kDisableGlobal,
    ids::psw_mgr::kDisableHwConfig,    ids::psw_mgr::kDisableHwCalibration};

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
