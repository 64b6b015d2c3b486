#pragma once
// The dialogs asked before records are processed: the record selection, the
// channel, automatic or manual collection, the suppress limits, showing the
// graph while collecting, and the limits and background of the stepping.

#include <string>

#include "platform/ui/dialog.h"
#include "resources/utility_windows_ids.h"

// UtilAskStat, "Utility - Record Select": the number and date ranges, their
// counts, the verdicts and whether records without a number take part. Ok
// writes them into the selection; Cancel keeps what the opener set.
class UtilAskStat : public ui::Dialog {
  public:
    UtilAskStat();
    bool on_init() override;

  private:
    void number_left(int id);
    void date_left(int id, bool end);
    void count_left(int id);
    void verdict_clicked(int id);
    // A narrowed number range means records with a number only.
    void apply_number_range();
    void on_ok_button();
    bool approved_ = false;
    bool rejected_ = false;
    bool all_records_ = true;
};

// W3UtilAskChC8: -1 all channels, else the TestGroup chosen. Escape answers
// channel A only while channel A can be chosen, else all channels.
class W3UtilAskChC8 : public ui::Dialog {
  public:
    W3UtilAskChC8();
    bool on_init() override;
    void on_cancel() override;
    int answer() const { return result_; }

  private:
    int result_ = 0;
};

// W3UtilAutoStep: 'A' automatic, 'M' manual, 'E' cancel (also Escape).
class W3UtilAutoStep : public ui::Dialog {
  public:
    W3UtilAutoStep(std::string type_text, std::string channel_text);
    bool on_init() override;
    void on_cancel() override;
    char answer() const { return result_; }

  private:
    std::string type_text_, channel_text_;
    char result_ = 'E';
};

// W3UtilCollectC8: the suppress limits of the automatic collection into
// suppress_code. 1 "Accept Values"; 0 "Disable Suppress" and Escape, which
// leave no group checked. An empty field checks nothing for its group.
class W3UtilCollectC8 : public ui::Dialog {
  public:
    W3UtilCollectC8(std::string type_text, std::string channel_text, int group);
    bool on_init() override;
    void on_cancel() override;
    int answer() const { return result_; }

  private:
    void field_left(int index);
    void disable_all();
    std::string type_text_, channel_text_;
    int group_;
    int result_ = 0;
};

// W3UtilDisplay: "Reject" collects without the graph; the background choice
// is the graphs' colour scheme.
class W3UtilDisplay : public ui::Dialog {
  public:
    W3UtilDisplay();
    bool on_init() override;
};

// UtilAskLimitGfx: the limit curves on the stepping page and the background.
class UtilAskLimitGfx : public ui::Dialog {
  public:
    UtilAskLimitGfx();
    bool on_init() override;
};

// "Ch " and the labels of what the collection processes: the channel chosen
// (0..10) or, for -1, every enabled channel and test of system 0.
std::string collect_channel_text(int channel);
// True when channel A's limits of system 0 can judge a record: no point with
// the upper below the lower, and not every point open (upper >= 4095, lower
// <= 0).
bool channel_a_limits_usable();
