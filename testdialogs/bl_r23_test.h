#pragma once
// "Bl Test Menu" and "R-23 Setup": the Bl and R-23 tests of system 0, chain
// step 0, each with a frequency window of test points chosen by typed
// frequencies or spin clicks.

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

// The frequency window shared by both: start and end points of the setup,
// the window's ids and its own frequency table.
class PointWindowRules : public TypeDialogRules {
  public:
    void focus_lost(RuleControls& c, int id) override;
    void spun(RuleControls& c, int id, int pos) override;

  protected:
    struct Ids {
        int start, start_spin, end, end_spin;
    };
    PointWindowRules(LoadedType& loaded, Ids ids, int* start, int* end)
        : TypeDialogRules(loaded), ids_(ids), start_(start), end_(end) {}
    TypedText typed_text(int) const override { return {7, unsigned_chars}; }
    void open_window(RuleControls& c);
    bool window_edit(RuleControls& c, int id);
    bool window_spin(RuleControls& c, int id, int pos);
    // A start or end point taken from the window's edits or spins.
    virtual void window_taken() {}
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
    explicit BlTestRules(LoadedType& loaded);
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    void closed() override;
    int close_id() const override { return ids::bl_test::kClose; }
    int default_id() const override { return ids::bl_test::kDefault; }

  private:
    float shown_end(float hz) const override;
    double typed_end(double hz) const override;
    void enable_controls(RuleControls& c) const;
    void recompute();
};

class R23TestRules : public PointWindowRules {
  public:
    explicit R23TestRules(LoadedType& loaded);
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    int close_id() const override { return ids::r23_test::kClose; }
    int default_id() const override { return ids::r23_test::kDefault; }

  private:
    void enable_controls(RuleControls& c, bool by_channel) const;
    // A zero-width window opens widened to the sweep's end; the setup takes
    // it with the engineer's first change.
    void take_shown_end();
    void window_taken() override { take_shown_end(); }
    int shown_end_ = 0;
};
