#pragma once
// The Reference Utility's dialogs: the menu (`UtilCopy`), the read-only type
// list (`UtilCopyTypeList`), the pattern list (`UtilTypeList2`), the rename
// (`UtilTypeRename`) and the Overwrite / Rename question (`UtilOverWrite1`),
// and the commands that run them.

#include <string>

#include "platform/dbase/dbase.h"
#include "platform/ui/dialog.h"
#include "resources/transfer_ref_ids.h"

class UtilCopy : public ui::Dialog {
  public:
    explicit UtilCopy(ui::Window* owner = nullptr);
    void on_cancel() override;
    // 0 Exit, 1 list, 3 list a set, 4 copy to media, 5 copy from media,
    // 6 rename, 7 delete.
    int code() const { return code_; }

  private:
    int code_ = 0;
};

class UtilCopyTypeList : public ui::Dialog {
  public:
    UtilCopyTypeList(std::string title, dbase::Table* table, ui::Window* owner = nullptr);
    bool on_init() override;

  private:
    std::string title_;
    dbase::Table* table_;
};

class UtilTypeList2 : public ui::Dialog {
  public:
    UtilTypeList2(std::string title, dbase::Table* table, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    // After Ok: at most 12 characters.
    const std::string& pattern() const { return pattern_; }

  private:
    void left_pattern_field();

    std::string title_;
    dbase::Table* table_;
    std::string pattern_;
};

class UtilTypeRename : public ui::Dialog {
  public:
    explicit UtilTypeRename(dbase::Table* table, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    const std::string& old_name() const { return old_name_; }
    const std::string& new_name() const { return new_name_; }

  private:
    dbase::Table* table_;
    std::string old_name_, new_name_;
};

class UtilOverWrite1 : public ui::Dialog {
  public:
    explicit UtilOverWrite1(ui::Window* owner = nullptr);
    bool on_init() override;
    void on_cancel() override;
    // In: the type name shown; out: the name as the operator left it,
    // blank padded to 12.
    std::string name;
    // 0 Ok, 1 No, 2 Overwrite All, 3 Overwrite.
    int choice = 0;

  private:
    void finish(int choice);
    void take_name();
    bool ready_ = false;
};

// The menu, until Exit; the parent is refreshed after every dialog.
void run_reference_utility(ui::Window* parent);
void show_available_setups(dbase::Table* table, ui::Window* parent = nullptr);
void list_media_types(ui::Window* parent);
void rename_type(ui::Window* parent);
void delete_types(ui::Window* parent);
void export_types_to_media(ui::Window* parent);
void import_types_from_media(ui::Window* parent);
// The question about a type copied under `name` (13 bytes, rewritten when
// the operator types another name): 0 without a question when no reference
// type has the name.
int ask_overwrite_rename(char* name, ui::Window* parent = nullptr);
