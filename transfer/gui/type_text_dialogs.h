#pragma once
// The Utility Select's "Export Reference Data" and "Import Reference Data":
// the type list, the file dialogs, the text format and the progress note
// around the export and import of the type text.

#include <string>

#include "platform/ui/dialog.h"
#include "resources/transfer_text_ids.h"

// UtilExportList: the type to export. Choice 0 nothing (Cancel, Escape), 1
// the selected type ("Selected", only once a type was picked), 2 all types
// ("All", the default button).
class UtilExportList : public ui::Dialog {
  public:
    explicit UtilExportList(ui::Window* owner = nullptr);
    bool on_init() override;
    void on_cancel() override;
    int choice() const { return choice_; }
    const std::string& name() const { return name_; }

  private:
    void pick();
    int choice_ = 0;
    int picked_ = 0;
    std::string name_;
};

// The whole export, from the Utility Select loop.
void export_types_to_text(ui::Window* parent);
// The whole import, from the Utility Select loop.
void import_setup_text(ui::Window* parent);
