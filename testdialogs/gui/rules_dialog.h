#pragma once
// A dialog whose rules are a DialogRules object: the window builds the
// controls from the resource and routes the notifications of the controls
// the rules name to them. Modal dialogs write back on OK; a tool window is
// modeless, hides on its Close button and on the title-bar close.

#include <memory>

#include "platform/ui/dialog.h"
#include "testdialogs/dialog_rules.h"

namespace testdialogs {

class RulesDialog : public ui::Dialog {
  public:
    RulesDialog(int resource_id, std::unique_ptr<DialogRules> rules, ui::Window* owner = nullptr);
    ~RulesDialog() override;

    bool on_init() override;
    void on_ok() override;
    void on_cancel() override;

    DialogRules& rules() { return *rules_; }

  private:
    class Controls;
    std::unique_ptr<DialogRules> rules_;
    std::unique_ptr<Controls> controls_;
};

}  // namespace testdialogs
