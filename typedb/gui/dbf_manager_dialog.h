#pragma once
// The "Dbase Manager" dialog.

#include "platform/ui/dialog.h"
#include "typedb/dbf_manager.h"

class DbfMgr : public ui::Dialog {
  public:
    // Built from the variant of g_app.dialog_variant.
    explicit DbfMgr(ui::Window* owner = nullptr);

    bool on_init() override;
    void on_ok() override;

  private:
    void bind(int id, int* state);

    DbfManagerState state_;
};

// Shows the dialog modally (the main view's Ctrl+D).
void run_dbf_manager(ui::Window* owner);
