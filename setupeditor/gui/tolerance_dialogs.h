#pragma once
// "Load / List Tolerance Curve" and "Save / List Tolerance Curve": the
// name of a tolerance-curve pair, empty when nothing is to be done.

#include <string>

#include "platform/ui/dialog.h"

class ToleranceCurve : public ui::Dialog {
  public:
    explicit ToleranceCurve(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;
    std::string tolerance_name;
};

class TolCurSave : public ui::Dialog {
  public:
    explicit TolCurSave(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;
    std::string tolerance_name;

  private:
    void OnNameUpdate();
    void OnNameDblClk();
};
