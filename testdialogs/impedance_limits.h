#pragma once
// The limits of the impedance tests of system 0, chain step 0: "Setup
// Resonance test " (R test window and mode), "Set EBP test parameters" and
// "Set QR test limit". Each field is checked on every keystroke; OK writes a
// pair with either limit below its smallest step as 0 and 0 (test off).

#include "resources/test_dialogs_ids.h"
#include "testdialogs/dialog_rules.h"

// The box of OK when the HIGH limit was lowered to or below the LOW limit.
inline constexpr const char* kCrossedLimits = "The LOW limit must be below the HIGH limit.";

class RTestRules : public TypeDialogRules {
  public:
    explicit RTestRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void changed(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::r_test::kDefault; }

  private:
    int high_ = 0, low_ = 0, mode_ = 0;
};

class EbpTestRules : public TypeDialogRules {
  public:
    explicit EbpTestRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::ebp_test::kDefault; }

  private:
    int high_ = 0, low_ = 0, mode_ = 0;
    double re_ = 0;
};

class QrSetRules : public TypeDialogRules {
  public:
    explicit QrSetRules(LoadedType& loaded) : TypeDialogRules(loaded) {}
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void changed(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return ids::qr_set::kDefault; }

  private:
    double high_ = 0, low_ = 0;
};

// A number in fixed steps (10 for 0.1, 100 for 0.01), truncated; exact for
// every decimal the field can hold.
int decimal_steps(std::string_view text, std::size_t chars, int per_unit);
