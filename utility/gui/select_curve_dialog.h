#pragma once
// UtilSelectC8, "Select Curve ": which groups the statistics window shows,
// which limit and statistics curves it draws, and what the best fit works
// on. OK stores the curve and best-fit choices in the software
// configuration; the group choices are applied after either ending.

#include "platform/ui/dialog.h"
#include "resources/utility_windows3_ids.h"
#include "utility/curve_choice.h"

class UtilSelectC8 : public ui::Dialog {
  public:
    UtilSelectC8();
    bool on_init() override;
    // The "Display Channels" states made display flags, with the selected
    // curve moved to one still shown.
    void apply_selection() const;

    // The sigma list's index 0..3 ("2" to "5") the configuration names.
    static int sigma_index_of_setting();

  private:
    void display_clicked(int group);
    void curve_clicked(int index);
    void fit_clicked(int group);
    void channel_row(int group);
    void test_row(int group);
    // Every box off but the one group the processing is restricted to.
    void restricted_layout();
    void ok_clicked();

    bool manual_;
    bool curve_[7] = {};  // Upper, Lower, Max, Min, Ave, +STD, -STD
    bool fit_[CHOICE_GROUPS] = {};
    int state_[CHOICE_GROUPS] = {};
    int ref_index_ = 0;
    int sigma_index_ = 0;
};
