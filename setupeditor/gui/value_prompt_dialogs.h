#pragma once
// The value prompts of the edit modes as dialogs; OK writes the values.

#include <initializer_list>
#include <vector>

#include "platform/ui/dialog.h"
#include "setupeditor/value_prompts.h"

// The prompt fills the dialog on opening and hears the typing in `edits`;
// an edit of `left_on_ok` still being typed in counts as left before OK.
template <class Prompt>
class ValuePromptDialog : public ui::Dialog {
  public:
    bool on_init() override;
    void on_ok() override;

  protected:
    ValuePromptDialog(int resource_id, ui::Window* owner, std::initializer_list<int> edits,
                      std::initializer_list<int> left_on_ok = {});

    Prompt prompt_;

  private:
    std::vector<int> left_on_ok_;
    bool filling_ = false;
};

class GetAveTestLimit : public ValuePromptDialog<AveLimitPrompt> {
  public:
    explicit GetAveTestLimit(int resource_id, ui::Window* owner = nullptr);
};

class qsmqfset : public ValuePromptDialog<FLimitPrompt> {
  public:
    explicit qsmqfset(int resource_id, ui::Window* owner = nullptr);
};

class qsm_qset : public ValuePromptDialog<QLimitPrompt> {
  public:
    explicit qsm_qset(int resource_id, ui::Window* owner = nullptr);
};

class qsm19mv : public ValuePromptDialog<MoveDataPrompt> {
  public:
    explicit qsm19mv(int resource_id, ui::Window* owner = nullptr);
};

// OK moves the channel's curves; the dialog's result tells the caller.
class qsmt19nv : public ValuePromptDialog<NewValuePrompt> {
  public:
    explicit qsmt19nv(int resource_id, ui::Window* owner = nullptr);
};
