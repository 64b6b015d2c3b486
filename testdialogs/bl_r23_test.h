#pragma once
// "Bl Test Menu" and "R-23 Setup": the Bl and R-23 tests of system 0, chain
// step 0, each with a frequency window of test points chosen by typed
// frequencies or spin clicks.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_BL_TEST[3] = {2327, 2329, 2331};
enum BlTestId : int {
    IDC_BL_ON = 2107,
    IDC_BL_CH_A = 2108,
    IDC_BL_CH_B = 2109,
    IDC_BL_CH_C = 2113,
    IDC_BL_CH_D = 2110,
    IDC_BL_SMOOTHING = 2117,
    IDC_BL_START = 2118,
    IDC_BL_START_SPIN = 2119,
    IDC_BL_END = 2120,
    IDC_BL_END_SPIN = 2121,
    IDC_BL_GAIN = 2436,
    IDC_BL_CLOSE = 2116,
    IDC_BL_DEFAULT = 1789,
};

inline constexpr int IDD_R23_TEST[3] = {2473, 2491, 2492};
enum R23TestId : int {
    IDC_R23_ON = 37665,
    IDC_R23_SMOOTHING = 37674,
    IDC_R23_DISP_B = 37666,
    IDC_R23_DISP_D = 37667,
    IDC_R23_SRC_A = 37698,
    IDC_R23_SRC_B = 37699,
    IDC_R23_SRC_D = 37697,
    IDC_R23_START = 37676,
    IDC_R23_START_SPIN = 37679,
    IDC_R23_END = 37677,
    IDC_R23_END_SPIN = 37678,
    IDC_R23_CLOSE = 37680,
    IDC_R23_DEFAULT = 37675,
};

// The frequency window shared by both: start and end points of the setup,
// the window's ids and its own frequency table.
class PointWindowRules : public DialogRules {
  protected:
    struct Ids {
        int start, start_spin, end, end_spin;
    };
    PointWindowRules(Ids ids, int* start, int* end) : ids_(ids), start_(start), end_(end) {}
    void open_window(RuleControls& c);
    bool window_edit(RuleControls& c, int id);
    bool window_spin(RuleControls& c, int id, int pos);
    // The frequency shown for the end point (the Bl window caps it).
    virtual float shown_end(float hz) const { return hz; }
    // A typed end frequency before it is mapped to a point.
    virtual double typed_end(double hz) const { return hz; }
    void show_start(RuleControls& c) const;
    void show_end(RuleControls& c, bool capped) const;

    Ids ids_;
    int* start_;
    int* end_;
    PointFrequencyTable freqs_;
};

class BlTestRules : public PointWindowRules {
  public:
    BlTestRules();
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override { window_edit(c, id); }
    void selected(RuleControls& c, int id) override;
    void spun(RuleControls& c, int id, int pos) override { window_spin(c, id, pos); }
    void closed() override;
    int close_id() const override { return IDC_BL_CLOSE; }
    int default_id() const override { return IDC_BL_DEFAULT; }

  private:
    float shown_end(float hz) const override;
    double typed_end(double hz) const override;
    void enable_controls(RuleControls& c) const;
    void recompute();
};

class R23TestRules : public PointWindowRules {
  public:
    R23TestRules();
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    void spun(RuleControls& c, int id, int pos) override;
    int close_id() const override { return IDC_R23_CLOSE; }
    int default_id() const override { return IDC_R23_DEFAULT; }

  private:
    void enable_controls(RuleControls& c, bool by_channel) const;
    // A zero-width window opens widened to the sweep's end; the setup takes
    // it with the engineer's first change.
    void take_shown_end();
    int shown_end_ = 0;
};
