#pragma once
// The value prompts of the edit modes: the F-Ave, F and Q test limits, the
// data move and the new scale value of a channel. Each edit filters its text as it is typed
// (a character that makes the text too long, is not allowed or breaks the
// field's rule is taken off again); OK writes system 0, chain step 0.

#include <functional>
#include <string>
#include <string_view>

#include "resources/modes5_ids.h"
#include "resources/setup_store_ids.h"
#include "setupeditor/controls.h"
#include "setupeditor/gain_step.h"

int ave_limit_resource();
int f_limit_resource();
int q_limit_resource();
int move_data_resource();
int new_value_resource();

// The leading number of a text as a decimal conversion reads it ("2.5.5"
// is 2.5, text without a number 0).
double leading_number(std::string_view text);

// The filtered-edit rule: the text with trailing characters taken off until
// it fits `limit`, ends in an allowed character and its value passes `rule`.
std::string filter_value_text(std::string text, std::size_t limit, std::string_view allowed,
                              const std::function<bool(double)>& rule = {});

// "Set F-Ave test limit" (GetAveTestLimit).
struct AveLimitPrompt {
    double upper = 0, lower = 0;
    double lowest = 0, highest = 0;
    void open(LoadedType& loaded, DialogControls& c);
    void changed(DialogControls& c, int id);
    void focus_lost(DialogControls& c, int id);
    void reset(DialogControls& c);
    void ok(LoadedType& loaded) const;
};

// "Set F test limit" (qsmqfset): limits in 0.1 Hz.
struct FLimitPrompt {
    int high = 0, low = 0;
    void open(const LoadedType& loaded, DialogControls& c);
    void changed(DialogControls& c, int id);
    void ok(LoadedType& loaded) const;
};

// "Set Q test parameters" (qsm_qset): limits in hundredths.
struct QLimitPrompt {
    int high = 0, low = 0;
    short method = 0;
    double re = 0;
    void open(const LoadedType& loaded, DialogControls& c);
    void changed(DialogControls& c, int id);
    void method_selected(DialogControls& c);
    void focus_lost(DialogControls& c, int id);
    void ok(LoadedType& loaded) const;
};

// "Move Data " (qsm19mv) for the selected channel of the graph.
struct MoveDataPrompt {
    double move = 0;  // dB
    void open(const LoadedType& loaded, DialogControls& c);
    void changed(DialogControls& c, int id);
    void ok(LoadedType& loaded) const;
};

// "New Scale - Gain" (qsmt19nv) at the cursor point of the selected channel:
// the value the measured curve should read there, within GAIN_VALUE_LIMIT_DB
// of the channel's curves above and below.
struct NewValuePrompt {
    double value = 0;  // dB
    GainRoom room;
    int channel = 0;
    int code = 0;  // measured code at the cursor
    void open(const LoadedType& loaded, DialogControls& c);
    void changed(DialogControls& c, int id);
    // The new step and offset; the channel's curves moved. Returns the shift.
    int ok(LoadedType& loaded) const;
};
