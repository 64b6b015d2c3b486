#pragma once
// TypeList: the choice of the type a test system works with, over the
// stored types of the open V7SETUP table.

#include <string>

#include "platform/dbase/dbase.h"
#include "platform/ui/dialog.h"
#include "resources/type_list_ids.h"

class TypeList : public ui::Dialog {
  public:
    TypeList(std::string caption, dbase::Table* table, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;
    // 'C' when a name was chosen, 'X' when not.
    char result() const { return result_; }

  private:
    void fill_list();
    void selected();
    void left_name_field();

    std::string caption_;
    dbase::Table* table_;
    int slot_ = 0;
    char result_ = 'X';
};

// The characters a type name may hold.
bool valid_type_name_char(char c);

// Kind 0: the single-system choice; 1..3: the choice for that system. 'C'
// when g_typedb.loaded.type_name of the active system's slot now holds the chosen name
// (12 characters, blank padded), 'X' when nothing was chosen.
char choose_setup_type(dbase::Table* table, int kind);
// The same over the V7SETUP table of the open table group.
char choose_setup_type(int kind);
