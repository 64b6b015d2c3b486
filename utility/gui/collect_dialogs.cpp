/*
 * Asks the questions that precede and accompany collecting: which records, which channel,
 * automatic or manual, the suppress limits and how to draw. Constructors attach the handlers,
 * on_init fills the controls from the shared state and the loaded type, and a handler ends the
 * dialog. Answers go to g_utility and g_settings, or stay in result_ for the caller. Text fields
 * are corrected when they lose focus, and the accepting handlers run the same corrections again
 * before they finish. The plain functions at the end describe the channels in text and judge the
 * limits of channel A.
 */
#include "utility/gui/collect_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/gui/digit_field.h"
#include "utility/select_rules.h"
#include "utility/utility_state.h"

namespace {

// Writes through this name change the shared state at once; the dialogs hold no copy that a cancel
// could throw away.
UtilityState& u = g_utility;

// Two buttons for a flag: a click checks its own button, clears the other
// and sets the flag (1 for `on_id`, 0 for `off_id`).
template <class Flag>
void flag_buttons(ui::Dialog& d, int on_id, int off_id, Flag& flag) {
    // The inner handler keeps references to the dialog and the flag, so both must outlive the
    // clicks; the ids and the value are copied because this call has returned by then. The flag
    // changes on the click itself, whichever way the dialog is closed later.
    auto button = [&d, &flag](int id, int other, int value) {
        d.on(id, ui::Notify::Clicked, [&d, &flag, id, other, value] {
            d.check(id, true);
            d.check(other, false);
            flag = static_cast<Flag>(value);
        });
    };
    button(on_id, off_id, 1);
    button(off_id, on_id, 0);
}

// A suppress field also keeps the blanks it is cleared with.
void keep_digits_or_blanks(ui::Dialog& d, int id) {
    // The text is written back only when something was filtered out. A further change notice from
    // that write finds clean text and stops, so the handler cannot loop.
    d.on(id, ui::Notify::Changed, [&d, id] {
        const std::string text = d.item_text(id);
        std::string kept;
        for (char c : text)
            if ((c >= '0' && c <= '9') || c == ' ') kept += c;
        if (kept != text) d.set_item_text(id, kept);
    });
}

// Base 10 is explicit, so leading zeros do not matter: "0000000000000042" gives 42. Empty text
// counts as 0, and 16 digits still fit in 64 bits.
std::int64_t value_of(const std::string& digits) {
    return digits.empty() ? 0 : std::strtoll(digits.c_str(), nullptr, 10);
}

// Text longer than the target is cut to size - 1 characters and always terminated. Pass the sizeof
// of the array itself, not of a pointer.
void store(char* target, std::size_t size, const std::string& text) {
    std::snprintf(target, size, "%s", text.c_str());
}

}  // namespace

// --- Record Select ---------------------------------------------------------------

UtilAskStat::UtilAskStat() : ui::Dialog(dialog_resource(ids::ask_stat::kDialog)) {
    for (int id :
         {ids::ask_stat::kNumberStart, ids::ask_stat::kNumberEnd, ids::ask_stat::kNumberCount,
          ids::ask_stat::kDateStart, ids::ask_stat::kDateEnd, ids::ask_stat::kDateCount})
        keep_digits(*this, id);
    for (int id : {ids::ask_stat::kNumberStart, ids::ask_stat::kNumberEnd})
        on(id, ui::Notify::KillFocus, [this, id] { number_left(id); });
    on(ids::ask_stat::kDateStart, ui::Notify::KillFocus,
       [this] { date_left(ids::ask_stat::kDateStart, false); });
    on(ids::ask_stat::kDateEnd, ui::Notify::KillFocus,
       [this] { date_left(ids::ask_stat::kDateEnd, true); });
    for (int id : {ids::ask_stat::kNumberCount, ids::ask_stat::kDateCount})
        on(id, ui::Notify::KillFocus, [this, id] { count_left(id); });
    for (int id : {ids::ask_stat::kApproved, ids::ask_stat::kRejected})
        on(id, ui::Notify::Clicked, [this, id] { verdict_clicked(id); });
    // Clearing the box asks for all records, but apply_number_range withdraws that again while the
    // number fields hold a narrowed range.
    on(ids::ask_stat::kNumberOnly, ui::Notify::Clicked, [this] {
        all_records_ = !is_checked(ids::ask_stat::kNumberOnly);
        apply_number_range();
    });
    on(ids::ask_stat::kOk, ui::Notify::Clicked, [this] { on_ok_button(); });
    on(ids::ask_stat::kCancel, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
}

// Numbers, dates, verdict and the all-records flag are restored from the last accepted answers.
// Both count fields instead start at 512000 each time, whatever counts were stored.
bool UtilAskStat::on_init() {
    limit_text(ids::ask_stat::kNumberStart, 16);
    limit_text(ids::ask_stat::kNumberEnd, 16);
    limit_text(ids::ask_stat::kNumberCount, 6);
    limit_text(ids::ask_stat::kDateStart, 10);
    limit_text(ids::ask_stat::kDateEnd, 10);
    limit_text(ids::ask_stat::kDateCount, 6);
    limit_text(ids::ask_stat::kCodeStart, 3);
    limit_text(ids::ask_stat::kCodeEnd, 3);
    limit_text(ids::ask_stat::kCodeCount, 6);
    // Each field wide enough for as many digits as it takes.
    for (const auto& [id, digits] :
         {std::pair{ids::ask_stat::kNumberStart, 16}, std::pair{ids::ask_stat::kNumberEnd, 16},
          std::pair{ids::ask_stat::kNumberCount, 6}, std::pair{ids::ask_stat::kDateStart, 10},
          std::pair{ids::ask_stat::kDateEnd, 10}, std::pair{ids::ask_stat::kDateCount, 6}})
        fit_edit(id, std::string(static_cast<std::size_t>(digits), '0'));
    set_item_text(ids::ask_stat::kNumberStart, u.select_number[0]);
    set_item_text(ids::ask_stat::kNumberEnd, u.select_number[1]);
    set_item_text(ids::ask_stat::kNumberCount, "512000");
    set_item_text(ids::ask_stat::kDateStart, u.select_date[0]);
    set_item_text(ids::ask_stat::kDateEnd, u.select_date[1]);
    set_item_text(ids::ask_stat::kDateCount, "512000");
    // These controls are shown but take no input, and on_ok_button does not read them.
    for (int id : {ids::ask_stat::kCodeStart, ids::ask_stat::kCodeEnd, ids::ask_stat::kCodeCount,
                   ids::ask_stat::kUserApproved, ids::ask_stat::kUserRejected})
        enable_item(id, false);
    // Verdict 1 checks Approved alone, 2 checks Rejected alone, and any other value checks both.
    // on_ok_button stores the reverse mapping, with 0 for both.
    approved_ = u.select_verdict != 2;
    rejected_ = u.select_verdict != 1;
    check(ids::ask_stat::kApproved, approved_);
    check(ids::ask_stat::kRejected, rejected_);
    all_records_ = u.select_all_records == 1;
    // Must follow the filling of the number fields, which it reads, and precede the check below,
    // which shows its result.
    apply_number_range();
    check(ids::ask_stat::kNumberOnly, !all_records_);
    return true;
}

// Only ever turns all_records_ off: a start above 0 or an end below sixteen nines means the range
// is narrowed. Widening the range again does not turn it back on.
void UtilAskStat::apply_number_range() {
    const std::string start = digits_only(item_text(ids::ask_stat::kNumberStart));
    const std::string end = digits_only(item_text(ids::ask_stat::kNumberEnd));
    if (value_of(start) > 0 || value_of(end) < 9999999999999999LL) all_records_ = false;
}

void UtilAskStat::number_left(int id) {
    set_item_text(id, right_aligned_digits(item_text(id), 16));
    apply_number_range();
}

// An entry outside its range falls back to the full range's own end. The start accepts 1 to
// 1999999998 and the end 1 to 1999999999, so 1999999999 is kept as an end but replaced as a start;
// 0 or an empty field is replaced in both.
void UtilAskStat::date_left(int id, bool end) {
    std::string text = right_aligned_digits(item_text(id), 10);
    const std::int64_t v = value_of(text);
    if (end && (v > 1999999999 || v < 1)) text = kFullDateEnd;
    if (!end && (v > 1999999998 || v < 1)) text = kFullDateStart;
    set_item_text(id, text);
}

void UtilAskStat::count_left(int id) {
    set_item_text(id, std::to_string(select_count_value(item_text(id))));
}

// Keeps at least one verdict selected. With both on, clearing Approved is allowed; clearing
// Rejected after that finds the other one off and checks Rejected again.
void UtilAskStat::verdict_clicked(int id) {
    bool& mine = id == ids::ask_stat::kApproved ? approved_ : rejected_;
    const bool other = id == ids::ask_stat::kApproved ? rejected_ : approved_;
    mine = is_checked(id);
    if (!mine && !other) {
        mine = true;
        check(id, true);
    }
}

// The corrections rewrite the controls, and the stores then read the controls back, so what is
// saved is what the fields show. Keep all corrections ahead of the stores. number_left also
// settles all_records_, which is saved last.
void UtilAskStat::on_ok_button() {
    // The focused field has not left yet: its rule runs first.
    number_left(ids::ask_stat::kNumberStart);
    number_left(ids::ask_stat::kNumberEnd);
    date_left(ids::ask_stat::kDateStart, false);
    date_left(ids::ask_stat::kDateEnd, true);
    count_left(ids::ask_stat::kNumberCount);
    count_left(ids::ask_stat::kDateCount);
    store(u.select_number[0], sizeof u.select_number[0], item_text(ids::ask_stat::kNumberStart));
    store(u.select_number[1], sizeof u.select_number[1], item_text(ids::ask_stat::kNumberEnd));
    u.select_number_count = select_count_value(item_text(ids::ask_stat::kNumberCount));
    store(u.select_date[0], sizeof u.select_date[0], item_text(ids::ask_stat::kDateStart));
    store(u.select_date[1], sizeof u.select_date[1], item_text(ids::ask_stat::kDateEnd));
    u.select_date_count = select_count_value(item_text(ids::ask_stat::kDateCount));
    // Both verdicts selected give 0, meaning no restriction; only one selected gives 1 for
    // approved or 2 for rejected.
    u.select_verdict = approved_ && !rejected_ ? 1 : (rejected_ && !approved_ ? 2 : 0);
    u.select_all_records = all_records_ ? 1 : 0;
    end_dialog(ui::IDOK);
}

// --- the processing channel ------------------------------------------------------

namespace {

struct ChannelButton {
    int id, group;
};
// The group numbers are the indexes used for group_enabled, suppress_code and the labels in
// collect_channel_text; 7 and 9 have no button.
constexpr ChannelButton kChannelButtons[] = {
    {ids::ask_channel::kChannelA, 0},  {ids::ask_channel::kChannelB, 1},
    {ids::ask_channel::kChannelC, 2},  {ids::ask_channel::kChannelD, 3},
    {ids::ask_channel::kChannelC2, 4}, {ids::ask_channel::kPhase, 5},
    {ids::ask_channel::kThd, 6},       {ids::ask_channel::kBl, 8},
    {ids::ask_channel::kR23, 10}};

// Phase, THD, Bl and R-23 each have their own switch in the setup, while the other groups are
// looked up in group_enabled. Only the first entry, index 0, is consulted, and a switch counts as
// on only when it is exactly 1.
bool channel_offered(int group) {
    switch (group) {
        case GROUP_PHASE:
            return g_typedb.loaded.setup.P_ON[0][0] == 1;
        case GROUP_THD:
            return g_typedb.loaded.setup.T_ON[0][0] == 1;
        case GROUP_BL:
            return g_typedb.loaded.setup.B_ON[0][0] == 1;
        case GROUP_R23:
            return g_typedb.loaded.setup.R23_ON[0][0] == 1;
        default:
            return g_typedb.loaded.setup.group_enabled[0][group] == 1;
    }
}

}  // namespace

W3UtilAskChC8::W3UtilAskChC8() : ui::Dialog(dialog_resource(ids::ask_channel::kDialog)) {
    for (const auto& b : kChannelButtons) {
        // Copied into a local so that each handler keeps its own group after the loop has moved
        // on.
        const int group = b.group;
        on(b.id, ui::Notify::Clicked, [this, group] {
            result_ = group;
            end_dialog(ui::IDOK);
        });
    }
    on(ids::ask_channel::kAll, ui::Notify::Clicked, [this] {
        // -1 stands for all channels; suppress_field_enabled and collect_channel_text read it the
        // same way.
        result_ = -1;
        end_dialog(ui::IDOK);
    });
}

bool W3UtilAskChC8::on_init() {
    for (const auto& b : kChannelButtons) enable_item(b.id, channel_offered(b.group));
    return true;
}

// Cancelling still leaves a usable channel: A when it is offered, otherwise all channels. A caller
// that must tell a cancel from a choice needs the dialog's return code, not result_.
void W3UtilAskChC8::on_cancel() {
    result_ = channel_offered(GROUP_A) ? 0 : -1;
    end_dialog(ui::IDCANCEL);
}

// --- automatic or manual ---------------------------------------------------------

W3UtilAutoStep::W3UtilAutoStep(std::string type_text, std::string channel_text)
    : ui::Dialog(dialog_resource(ids::auto_step::kDialog)),
      type_text_(std::move(type_text)),
      channel_text_(std::move(channel_text)) {
    on(ids::auto_step::kAutomatic, ui::Notify::Clicked, [this] {
        result_ = 'A';
        end_dialog(ui::IDOK);
    });
    on(ids::auto_step::kManual, ui::Notify::Clicked, [this] {
        result_ = 'M';
        end_dialog(ui::IDOK);
    });
    on(ids::auto_step::kCancel, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3UtilAutoStep::on_init() {
    // Set before any button can be pressed, so result_ reads 'E' until Automatic or Manual is
    // chosen.
    result_ = 'E';
    set_item_text(ids::auto_step::kType, type_text_);
    set_item_text(ids::auto_step::kChannels, channel_text_);
    return true;
}

void W3UtilAutoStep::on_cancel() {
    result_ = 'E';
    end_dialog(ui::IDCANCEL);
}

// --- the suppress limits ---------------------------------------------------------

namespace {

// One row ties an edit control to its entry in suppress_code: digits limits the typing, max is the
// largest accepted value, and mul / div scales the value to the stored code.
struct SuppressField {
    int id, digits, max, group;
    int mul, div;
};
// Rows need not follow group order, as C2 (4) stands before D (3). Handlers pass the row index to
// field_left, which takes the group from the row.
constexpr SuppressField kSuppressFields[] = {
    {ids::collect::kSuppressA, 2, 40, 0, 4096, 80},
    {ids::collect::kSuppressB, 2, 40, 1, 4096, 80},
    {ids::collect::kSuppressC, 2, 40, 2, 4096, 80},
    {ids::collect::kSuppressC2, 2, 40, 4, 4096, 80},
    {ids::collect::kSuppressD, 2, 40, 3, 4096, 80},
    {ids::collect::kSuppressPhase, 3, 180, 5, 4096, 720},
    {ids::collect::kSuppressThd, 2, 40, 6, 4096, 80},
    {ids::collect::kSuppressBl, 3, 100, 8, 20, 1},
    {ids::collect::kSuppressR23, 3, 40, 10, 4096, 80},
};

// With group -1 a field is open when its channel is offered; with a single group only that group's
// field is open, without asking channel_offered. C2 always needs c2_available, and under -1 it
// follows the switch of channel C.
bool suppress_field_enabled(int g, int group) {
    if (g == GROUP_C2)
        return ((g_typedb.loaded.setup.group_enabled[0][GROUP_C] == 1 && group == -1) ||
                group == GROUP_C2) &&
               g_typedb.loaded.c2_available[0] == 1;
    return (channel_offered(g) && group == -1) || group == g;
}

}  // namespace

W3UtilCollectC8::W3UtilCollectC8(std::string type_text, std::string channel_text, int group)
    : ui::Dialog(dialog_resource(ids::collect::kDialog)),
      type_text_(std::move(type_text)),
      channel_text_(std::move(channel_text)),
      group_(group) {
    for (int i = 0; i < static_cast<int>(std::size(kSuppressFields)); ++i) {
        keep_digits_or_blanks(*this, kSuppressFields[i].id);
        on(kSuppressFields[i].id, ui::Notify::KillFocus, [this, i] { field_left(i); });
    }
    on(ids::collect::kAccept, ui::Notify::Clicked, [this] {
        // The field being edited may not have been corrected yet, so all rows are converted before
        // the dialog closes. Disabled rows return early and keep their -1.
        for (int i = 0; i < static_cast<int>(std::size(kSuppressFields)); ++i) field_left(i);
        result_ = 1;
        end_dialog(ui::IDOK);
    });
    on(ids::collect::kDisable, ui::Notify::Clicked, [this] { on_cancel(); });
}

bool W3UtilCollectC8::on_init() {
    set_item_text(ids::collect::kType, type_text_);
    set_item_text(ids::collect::kChannels, channel_text_);
    result_ = 0;
    for (const auto& f : kSuppressFields) {
        limit_text(f.id, f.digits);
        enable_item(f.id, suppress_field_enabled(f.group, group_));
    }
    // Limits from an earlier collect do not carry over: all codes start at -1, and only field_left
    // sets others.
    disable_all();
    return true;
}

void W3UtilCollectC8::field_left(int index) {
    const SuppressField& f = kSuppressFields[index];
    if (!is_item_enabled(f.id)) return;
    const std::string digits = digits_only(item_text(f.id));
    // An empty (or blanked) field suppresses nothing rather than taking only
    // approved units.
    if (digits.empty()) {
        u.suppress_code[f.group] = -1;
        return;
    }
    // A value above the maximum is blanked and treated as no limit, not lowered to the maximum: 41
    // in a field with maximum 40 stores -1.
    const std::int64_t v = value_of(digits);
    if (v < 0 || v > f.max) {
        set_item_text(f.id, "  ");
        u.suppress_code[f.group] = -1;
        return;
    }
    // Multiplying first keeps the precision: 40 * 4096 / 80 is 2048, while 4096 / 80 rounded first
    // would give 2040. The division drops fractions, so 3 gives 153. The largest results, 2048
    // here and 2000 for Bl, fit the 16-bit code.
    u.suppress_code[f.group] = static_cast<std::int16_t>(v * f.mul / f.div);
}

void W3UtilCollectC8::disable_all() {
    // Covers the whole array, including groups that have no field in this dialog.
    for (std::int16_t& c : u.suppress_code) c = -1;
}

// Also serves the Disable button. Codes already stored by fields that lost focus are reset, so no
// partly entered limits stay in force.
void W3UtilCollectC8::on_cancel() {
    disable_all();
    result_ = 0;
    end_dialog(ui::IDCANCEL);
}

// --- display while collecting ------------------------------------------------

W3UtilDisplay::W3UtilDisplay() : ui::Dialog(dialog_resource(ids::display_collect::kDialog)) {
    // Display closes with the cancel code and does not touch reject_graph; only Reject sets it to
    // 1 and returns the OK code.
    on(ids::display_collect::kDisplay, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
    on(ids::display_collect::kReject, ui::Notify::Clicked, [this] {
        u.reject_graph = 1;
        end_dialog(ui::IDOK);
    });
    flag_buttons(*this, ids::display_collect::kWhite, ids::display_collect::kBlack,
                 g_settings.print_scheme);
}

bool W3UtilDisplay::on_init() {
    check(ids::display_collect::kWhite, g_settings.print_scheme != 0);
    check(ids::display_collect::kBlack, g_settings.print_scheme == 0);
    return true;
}

// --- limits and background of the stepping -----------------------------------------

UtilAskLimitGfx::UtilAskLimitGfx() : ui::Dialog(dialog_resource(ids::limit_gfx::kDialog)) {
    flag_buttons(*this, ids::limit_gfx::kLimitsOn, ids::limit_gfx::kLimitsOff, u.util_show_limits);
    flag_buttons(*this, ids::limit_gfx::kWhite, ids::limit_gfx::kBlack, g_settings.print_scheme);
    on(ids::limit_gfx::kContinue, ui::Notify::Clicked, [this] { end_dialog(ui::IDOK); });
}

bool UtilAskLimitGfx::on_init() {
    // Limits are switched on at each opening, whatever was chosen last time, whereas the
    // background keeps its stored setting.
    u.util_show_limits = 1;
    check(ids::limit_gfx::kLimitsOn, true);
    check(ids::limit_gfx::kLimitsOff, false);
    check(ids::limit_gfx::kWhite, g_settings.print_scheme != 0);
    check(ids::limit_gfx::kBlack, g_settings.print_scheme == 0);
    return true;
}

// --- texts and checks of the collect question --------------------------------

std::string collect_channel_text(int channel) {
    // Indexed by group number, with blank labels holding the places of 7 and 9. A channel from 0
    // to GROUP_COUNT - 1 gives a single label, so 2 becomes "Ch C". Any other value lists what is
    // on: with A and C enabled and C2 available, "Ch A,C,C2".
    static const char* const kLabels[GROUP_COUNT] = {"A",   "B",   "C",  "D",   "C2", "Ph",
                                                     "Thd", "   ", "Bl", "   ", "R23"};
    std::string text = "Ch ";
    if (channel >= 0 && channel < GROUP_COUNT) return text + kLabels[channel];
    std::string joined;
    auto add = [&joined](const char* label) {
        if (!joined.empty()) joined += ',';
        joined += label;
    };
    for (int g = GROUP_A; g <= GROUP_D; ++g)
        if (g_typedb.loaded.setup.group_enabled[0][g] == 1) add(kLabels[g]);
    // C2 is listed apart from the A to D loop because it depends on both channel C being enabled
    // and its own availability.
    if (g_typedb.loaded.setup.group_enabled[0][GROUP_C] == 1 &&
        g_typedb.loaded.c2_available[0] == 1)
        add("C2");
    if (g_typedb.loaded.setup.P_ON[0][0] == 1) add("Ph");
    if (g_typedb.loaded.setup.T_ON[0][0] == 1) add("Thd");
    if (g_typedb.loaded.setup.B_ON[0][0] == 1) add("Bl");
    if (g_typedb.loaded.setup.R23_ON[0][0] == 1) add("R23");
    return text + joined;
}

// False when a limit curve is absent, when the upper limit lies below the lower one at some point,
// or when the limits are wide open at all points. One point with 3000 over 0 among points of 4095
// over 0 is enough to make them usable.
bool channel_a_limits_usable() {
    if (!g_typedb.loaded.curves.upper_limit_x || !g_typedb.loaded.curves.lower_limit_x)
        return false;
    const int n = std::clamp<int>(g_typedb.loaded.setup.POINT[0], 0, MAX_POINTS);
    // Starts false without points, so an empty curve is not taken for a wide open one and the
    // result is true.
    bool all_open = n > 0;
    for (int j = 0; j < n; ++j) {
        if (g_typedb.loaded.curves.upper_limit_x[j] < g_typedb.loaded.curves.lower_limit_x[j])
            return false;
        if (!(g_typedb.loaded.curves.upper_limit_x[j] >= 4095 &&
              g_typedb.loaded.curves.lower_limit_x[j] <= 0))
            all_open = false;
    }
    return !all_open;
}
