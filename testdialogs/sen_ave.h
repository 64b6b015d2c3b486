#pragma once
// "Channel A - Sensivity  Average Test Setup": the five sensitivity tests and
// the two averages of channel A's level for system 0, chain step 0, with the
// level of the last measured curve at each test frequency. OK writes the
// dialog's copy and the derived active flags.

#include "testdialogs/dialog_rules.h"

inline constexpr int IDD_SEN_AVE[3] = {518, 676, 841};
inline constexpr int IDC_SEN_SELECT[5] = {1675, 1676, 1677, 1678, 1679};
inline constexpr int IDC_SEN_AVE1[5] = {1685, 1686, 1687, 1688, 1689};
inline constexpr int IDC_SEN_AVE2[5] = {1708, 1709, 1710, 1711, 1712};
inline constexpr int IDC_SEN_FREQ[5] = {1680, 1681, 1682, 1683, 1684};
inline constexpr int IDC_SEN_VALUE[5] = {1702, 1703, 1704, 1705, 1706};
// Rows 0..4 the tests, 5 and 6 Average 1 and 2.
inline constexpr int IDC_SEN_UPPER[7] = {1690, 1691, 1692, 1693, 1694, 1700, 1714};
inline constexpr int IDC_SEN_LOWER[7] = {1695, 1696, 1697, 1698, 1699, 1701, 1715};
inline constexpr int IDC_SEN_AVE_VALUE[2] = {1707, 1713};
inline constexpr int IDC_SEN_OK = 1717;
inline constexpr int IDC_SEN_CANCEL = 1716;
inline constexpr int IDC_SEN_RESET = 1718;
inline constexpr int IDC_SEN_DEFAULT = 1766;

// The test point nearest to `hz` among the points of system 0 (the higher
// one at the middle).
int nearest_test_point(double hz);

class SenAveRules : public DialogRules {
  public:
    DialogBindings bindings() const override;
    void open(RuleControls& c) override;
    void clicked(RuleControls& c, int id) override;
    void changed(RuleControls& c, int id) override;
    void focus_lost(RuleControls& c, int id) override;
    bool ok(RuleControls& c) override;
    int default_id() const override { return IDC_SEN_DEFAULT; }
    int ok_id() const override { return IDC_SEN_OK; }
    int cancel_id() const override { return IDC_SEN_CANCEL; }

  private:
    bool valid(int k) const;
    void read_level(RuleControls& c, int k);
    void refresh_row(RuleControls& c, int k);
    void compute_average(RuleControls& c, int i);
    void refresh_average_limits(RuleControls& c);
    void row_flag_clicked(RuleControls& c, int k);
    void limit_lost(RuleControls& c, int row, bool upper);
    void reset(RuleControls& c);

    short sen_[5] = {}, a_[5] = {}, b_[5] = {};
    double freq_[5] = {}, upper_[7] = {}, lower_[7] = {}, level_[5] = {};
    bool member_[2] = {};
};
