#pragma once
// The value prompts of the edit modes as dialogs; OK writes the values.

#include "platform/ui/dialog.h"
#include "setupeditor/value_prompts.h"

class GetAveTestLimit : public ui::Dialog {
  public:
    explicit GetAveTestLimit(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    AveLimitPrompt prompt_;
    bool filling_ = false;
};

class qsmqfset : public ui::Dialog {
  public:
    explicit qsmqfset(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    FLimitPrompt prompt_;
    bool filling_ = false;
};

class qsm_qset : public ui::Dialog {
  public:
    explicit qsm_qset(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    QLimitPrompt prompt_;
    bool filling_ = false;
};

class qsm19mv : public ui::Dialog {
  public:
    explicit qsm19mv(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    MoveDataPrompt prompt_;
    bool filling_ = false;
};

// OK moves the channel's curves; the dialog's result tells the caller.
class qsmt19nv : public ui::Dialog {
  public:
    explicit qsmt19nv(int resource_id, ui::Window* owner = nullptr);
    bool on_init() override;
    void on_ok() override;

  private:
    NewValuePrompt prompt_;
    bool filling_ = false;
};
