#pragma once
// The limits of the impedance tests of system 0, chain step 0: "Setup
// Resonance test " (R test window and mode), "Set EBP test parameters" and
// "Set QR test limit". Each field is checked on every keystroke; OK writes a
// pair with either limit below its smallest step as 0 and 0 (test off).

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_R_TEST[3] = {2317, 2318, 2319};
enum RTestId : int { IDC_R_MAX = 33493, IDC_R_MIN = 33494, IDC_R_HIGH = 33499, IDC_R_LOW = 33501 };
inline constexpr int IDD_EBP_TEST[3] = {503, 708, 709};
enum EbpTestId : int {
    IDC_EBP_MODE = 1848,
    IDC_EBP_RE = 1845,
    IDC_EBP_HIGH = 1846,
    IDC_EBP_LOW = 1847
};
inline constexpr int IDD_QR_SET[3] = {2534, 2537, 2538};
enum QrSetId : int { IDC_QR_HIGH = 37688, IDC_QR_LOW = 37690 };
inline constexpr int IDC_LIMITS_DEFAULT = 1765;

// The box of OK when the HIGH limit was lowered to or below the LOW limit.
inline constexpr const char* kCrossedLimits = "The LOW limit must be below the HIGH limit.";

class RTestRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void changed(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_LIMITS_DEFAULT; }

  private:
    int high_ = 0, low_ = 0, mode_ = 0;
};

class EbpTestRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    void selected(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_LIMITS_DEFAULT; }

  private:
    int high_ = 0, low_ = 0, mode_ = 0;
    double re_ = 0;
};

class QrSetRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void changed(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_LIMITS_DEFAULT; }

  private:
    double high_ = 0, low_ = 0;
};

// A number in fixed steps (10 for 0.1, 100 for 0.01), truncated; exact for
// every decimal the field can hold.
int decimal_steps(std::string_view text, std::size_t chars, int per_unit);
