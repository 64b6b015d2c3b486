#pragma once
// UtilSaveAi, "Save Type": the name to save the type of system 0 under, and
// per adaptive curve kind whether its averages are seeded from the
// statistics ("Select Ai Channels") or zeroed ("Reset Ai Channels").

#include "platform/ui/dialog.h"
#include "resources/utility_windows3_ids.h"
#include "utility/save_type.h"

class UtilSaveAi : public ui::Dialog {
  public:
    UtilSaveAi();
    bool on_init() override;
    const SaveTypeChoices& choices() const { return choices_; }

  private:
    void name_changed();
    void select_clicked(int kind);
    void reset_clicked(int kind);
    void ok_clicked();

    SaveTypeChoices choices_;
};
