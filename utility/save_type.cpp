/*
 * Saves the loaded type under a chosen name, with the current limit curves and with adaptive data
 * reset or seeded from the statistics. The save works on a copy of the stored type, which takes
 * the place of the loaded set-up while the change log and the tables are written. A snapshot of
 * the set-up, limits and averages is taken first, and any failure undoes the tables and copies the
 * snapshot back. On success the window gets the records' set-up again, with only the adaptive
 * members taken from the saved type.
 */
#include "utility/save_type.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "adaptive/tables.h"
#include "app/boxes.h"
#include "changelog/change_log.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"
#include "typedb/typedb_state.h"
#include "utility/record_scale.h"
#include "utility/stat_statistics.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;

// Indexed by kind; the order must match the cases of stored_type_has_kind, as both are used for
// the same kind number.
constexpr int kKindGroup[AI_KINDS] = {GROUP_A,     GROUP_B,   GROUP_C,  GROUP_D,  GROUP_C2,
                                      GROUP_PHASE, GROUP_THD, GROUP_BL, GROUP_R23};

// Drops trailing blanks only; leading and inner ones stay, and a name of blanks alone becomes
// empty.
std::string trimmed(std::string_view name) {
    const auto end = name.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

// What a save changes in memory, put back unless it is kept.
class MemoryBefore {
  public:
    // Takes full copies, not references. The averages are copied as one run of AI_KINDS rows of
    // 500 points, starting at row 0.
    explicit MemoryBefore(LoadedType& loaded)
        : loaded_(loaded),
          setup_(std::make_unique<TypeSetup>(loaded.setup)),
          limits_upper_(loaded.curves.upper_limit_x,
                        loaded.curves.upper_limit_x + LIMIT_BUFFER_POINTS),
          limits_lower_(loaded.curves.lower_limit_x,
                        loaded.curves.lower_limit_x + LIMIT_BUFFER_POINTS),
          averages_u_(loaded.curves.ai_ave_U_data[0],
                      loaded.curves.ai_ave_U_data[0] + AI_KINDS * 500),
          averages_r_(loaded.curves.ai_ave_R_data[0],
                      loaded.curves.ai_ave_R_data[0] + AI_KINDS * 500) {}

    const TypeSetup& setup() const { return *setup_; }
    // The limit curves as the engineer left them (the change log reads the
    // stored ones through the same buffers).
    void put_limits_back() const {
        std::copy(limits_upper_.begin(), limits_upper_.end(), loaded_.curves.upper_limit_x);
        std::copy(limits_lower_.begin(), limits_lower_.end(), loaded_.curves.lower_limit_x);
    }
    // Restores the set-up, limits and averages; the type name is not part of the snapshot and the
    // caller puts it back itself.
    void put_back() const {
        loaded_.setup = *setup_;
        put_limits_back();
        std::copy(averages_u_.begin(), averages_u_.end(), loaded_.curves.ai_ave_U_data[0]);
        std::copy(averages_r_.begin(), averages_r_.end(), loaded_.curves.ai_ave_R_data[0]);
    }

  private:
    LoadedType& loaded_;
    std::unique_ptr<TypeSetup> setup_;
    std::vector<std::int16_t> limits_upper_, limits_lower_, averages_u_, averages_r_;
};

bool c2_of(const TypeSetup& t) {
    return t.filter_type[0][2] != 0 && t.lin_log[0][2] == 0 && t.group_enabled[0][2] != 0;
}

// The kinds table's condition, on the type as stored.
bool stored_type_has_kind(const TypeSetup& t, int kind) {
    auto on = [&t](int g) { return t.group_enabled[0][g] == 1; };
    switch (kind) {
        case 0:
        case 1:
        case 2:
        case 3:
            return on(kind);
        case 4:
            return on(GROUP_C) && c2_of(t);
        case 5:
            return on(GROUP_A) && t.P_ON[0][0] == 1;
        case 6:
            return t.T_ON[0][0] == 1;
        case 7:
            return on(GROUP_C) && t.B_ON[0][0] == 1;
        case 8:
            return (on(GROUP_B) || on(GROUP_D)) && t.R23_ON[0][0] == 1;
        default:
            return false;
    }
}

// The reset and seed choices applied to `t` and system 0's averages; the
// number of kinds changed.
int apply_ai_choices(LoadedType& loaded, TypeSetup& t, const SaveTypeChoices& c) {
    // A row holds 500 points per kind, so the clamp keeps the writes below out of the next kind's
    // row.
    const int n = std::clamp<int>(t.POINT[0], 0, 500);
    int changes = 0;
    // Resets run before seeds, so a kind chosen for both ends up seeded. It then counts twice,
    // which does no harm because the count is only tested against zero.
    for (int k = 0; k < AI_KINDS; ++k) {
        if (!c.reset[k]) continue;
        t.ai_kind_available[0][k] = t.ai_limits_on[0][k] = 0;
        t.ai_count_x[0][k] = t.ai_count_r[0][k] = 0;
        std::fill_n(loaded.curves.ai_ave_U_data[0] + k * 500, n, std::int16_t{0});
        std::fill_n(loaded.curves.ai_ave_R_data[0] + k * 500, n, std::int16_t{0});
        ++changes;
    }
    // The included count is capped to fit the 32-bit count fields.
    const auto count =
        static_cast<std::int32_t>(std::min<std::int64_t>(u.stat_included, INT32_MAX));
    // Without a full set of statistics curves no kind is seeded, and none is counted as changed.
    const bool have_statistics = u.stat_curves.size() >= static_cast<std::size_t>(kStatCurveCount);
    for (int k = 0; k < AI_KINDS; ++k) {
        if (!c.select[k] || !have_statistics) continue;
        t.ai_kind_available[0][k] = 1;
        // A seeded kind has an average to work from, but its limits stay off.
        t.ai_limits_on[0][k] = 0;
        t.ai_count_x[0][k] = t.ai_count_r[0][k] = count;
        // The averages are held on the stored scale, the statistics on the
        // scale the type's curves are held on.
        const std::int16_t* average = u.stat_curves.data() + save_kind_average_offset(k);
        // The shift is added back: with 300 codes held, an average point of 1200 is stored as
        // 1500.
        const int held = type_held_steps(loaded, kKindGroup[k]);
        for (int i = 0; i < n; ++i) {
            const auto v = static_cast<std::int16_t>(std::clamp(average[i] + held, 0, CURVE_MAX));
            // Both average sets start from the same curve, as both counts start from the same
            // number.
            loaded.curves.ai_ave_U_data[0][k * 500 + i] = v;
            loaded.curves.ai_ave_R_data[0][k * 500 + i] = v;
        }
        ++changes;
    }
    // Any reset or seed switches the adaptive mode of system 0 off as a whole.
    if (changes > 0) t.AI_ON[0] = 0;
    return changes;
}

// Copies the adaptive members of system 0 and nothing else, so the receiving set-up keeps its
// channels, scales and ranges.
void take_ai_members(TypeSetup& to, const TypeSetup& from) {
    to.AI_ON[0] = from.AI_ON[0];
    for (int k = 0; k < AI_KINDS; ++k) {
        to.ai_kind_available[0][k] = from.ai_kind_available[0][k];
        to.ai_limits_on[0][k] = from.ai_limits_on[0][k];
        to.ai_count_x[0][k] = from.ai_count_x[0][k];
        to.ai_count_r[0][k] = from.ai_count_r[0][k];
    }
}

// The tables written in order; false at the first failure, which is shown
// after the stored records are back.
bool write_tables(LoadedType& loaded, const char* name, const SaveTypeChoices& c, int changes,
                  TypeChange& change) {
    // Reports the failure and answers false, so each step below can return its result directly.
    auto failed = [&](const char* message, bool fatal) {
        change.show_not_made(message, "Type " + trimmed(name) + " was not saved", fatal);
        return false;
    };
    if (changes > 0) {
        bool cleared[AI_KINDS];
        // Seeded kinds are cleared as well as reset ones, since their old run data does not belong
        // to the new average.
        for (int k = 0; k < AI_KINDS; ++k) cleared[k] = c.reset[k] || c.select[k];
        if (write_ai_setup_record(loaded, name) != 0)
            return failed("ERROR in write AI_SETUP.DBF file", false);
        // A reset kind keeps no run flag and no old averages in the tables.
        if (store_ai_reset_kinds(name, cleared) != 0 || write_ai_curves(loaded, name) != 0)
            return failed("ERROR in write AI_LIMIT.DBF file", false);
    }
    // Done for every save, also when no adaptive kind changed and the adaptive tables were
    // skipped.
    clear_ai_include_flags();
    if (write_setup_record(name) != 0) return failed("ERROR in write V7SETUP.DBF file", true);
    if (write_limit_curves(name) != 0) return failed("ERROR in write V7LIMIT?.DBF file", true);
    if (write_ph_setup_record(name) != 0) return failed("ERROR in write PH_SETUP.DBF file", false);
    if (write_ph_curves(name) != 0) return failed("ERROR in write PH_LIMIT.DBF file", false);
    return true;
}

}  // namespace

bool save_name_char_allowed(unsigned char c) {
    return c == 0x21 || (c >= 0x23 && c <= 0x29) || c == 0x2D || (c >= 0x30 && c <= 0x39) ||
           (c >= 0x40 && c <= 0x5A) || (c >= 0x5E && c <= 0x7B) || c == 0x7D;
}

bool valid_save_name(std::string_view name) {
    // The length is checked before trimming, so trailing blanks count towards it.
    if (name.size() > NAME_SIZE - 1) return false;
    const std::string used = trimmed(name);
    if (used.empty()) return false;
    return std::all_of(used.begin(), used.end(), [](char ch) {
        return ch == ' ' || save_name_char_allowed(static_cast<unsigned char>(ch));
    });
}

// Returns a reference, not a copy, so it follows later changes to the set-up it came from.
const TypeSetup& type_as_stored(const LoadedType& loaded) {
    return u.stored_setup ? *u.stored_setup : loaded.setup;
}

bool save_kind_in_type(const LoadedType& loaded, int kind) {
    // The range is checked first, which lets save_kind_offered index kKindGroup with the same kind
    // afterwards.
    return kind >= 0 && kind < AI_KINDS && stored_type_has_kind(type_as_stored(loaded), kind);
}

bool save_kind_offered(const LoadedType& loaded, int kind) {
    if (!save_kind_in_type(loaded, kind) ||
        u.stat_curves.size() < static_cast<std::size_t>(kStatCurveCount))
        return false;
    const StatGroups processed = stat_enabled_groups(loaded);
    // The type having the kind is not enough: its group must also be among those the statistics
    // processed.
    return std::find(processed.begin(), processed.end(), kKindGroup[kind]) != processed.end();
}

int save_kind_average_offset(int kind) {
    // Each group has 500 points in the mean block, so kind 4 starts at STAT_MEAN + GROUP_C2 * 500.
    // A kind out of range is taken as the nearest valid one.
    return STAT_MEAN + kKindGroup[std::clamp(kind, 0, AI_KINDS - 1)] * 500;
}

// Goes through the tables in the order write_tables uses, but without clearing reset kinds or
// include flags and without a change log entry.
void write_save_type_tables(LoadedType& loaded) {
    const char* name = loaded.type_name[0];
    write_ai_setup_record(loaded, name);
    write_ai_curves(loaded, name);
    write_setup_record(name);
    write_limit_curves(name);
    write_ph_setup_record(name);
    write_ph_curves(name);
}

SaveTypeResult save_utility_type(LoadedType& loaded, const SaveTypeChoices& choices) {
    if (!valid_save_name(choices.name)) {
        show_error("Type name \"" + trimmed(choices.name) +
                   "\" is not valid.\nUse letters, digits, blanks and !#$%&'()-@^_`{}");
        return SaveTypeResult::Refused;
    }
    const std::string name = padded_type_name(trimmed(choices.name));
    // The question comes only for a name other than the loaded one that is already in the table.
    // Both names are padded alike, so trailing blanks make no difference; any answer but 0
    // refuses.
    if (name != padded_type_name(trimmed(loaded.type_name[0])) &&
        seek_type(g_typedb.tables.setup.table, name) &&
        ask_yes_no("\nType " + trimmed(name) + " is stored already.\nDo you want to overwrite it ?",
                   "Save Type") != 0)
        return SaveTypeResult::Refused;

    // Must come before apply_ai_choices, which writes the averages straight into the loaded
    // buffers.
    const MemoryBefore before(loaded);
    auto saved = std::make_unique<TypeSetup>(type_as_stored(loaded));
    const int changes = apply_ai_choices(loaded, *saved, choices);

    // The writers take the type name of system 0 for the records' TYPE.
    char name_before[NAME_SIZE];
    std::memcpy(name_before, loaded.type_name[0], NAME_SIZE);
    // Zeroed first and filled to at most NAME_SIZE - 1, so the name always ends in a NUL.
    std::memset(loaded.type_name[0], 0, NAME_SIZE);
    std::memcpy(loaded.type_name[0], name.data(),
                std::min<std::size_t>(name.size(), NAME_SIZE - 1));
    // From here until the end of the save the loaded set-up is the type being saved, not that of
    // the records.
    loaded.setup = *saved;
    TypeChange change(ChangeKind::save, {{name}, {}});
    // Logged before any table is written, while the stored curves it reads are still the old ones.
    const bool logged =
        change.begun() &&
        changelog::write_change_log(loaded, name.c_str(), changelog::REASON_SAVE, "", 0, 0);
    // From here one box says what failed and that the type was not saved.
    if (logged) change.tell_failure_myself();
    // The log left the stored limits in the buffers; without this the tables would get the old
    // limits again instead of the engineer's.
    before.put_limits_back();
    const bool written = logged && write_tables(loaded, name.c_str(), choices, changes, change);
    // finish is tried only after every table was written, and its failure is undone like that of a
    // table.
    if (!written || !change.finish()) {
        // A failed table was already reported by write_tables, so only a failed finish is told
        // here.
        if (written) change.show_not_made("", "Type " + trimmed(name) + " was not saved");
        change.undo();
        before.put_back();
        std::memcpy(loaded.type_name[0], name_before, NAME_SIZE);
        return SaveTypeResult::Failed;
    }

    // The window goes on with the set-up of the records; the job puts the
    // type back as it is now stored.
    loaded.setup = before.setup();
    take_ai_members(loaded.setup, *saved);
    // Later saves and the scale shifts start from this copy, so it must follow what the tables now
    // hold.
    if (u.stored_setup) *u.stored_setup = *saved;
    return SaveTypeResult::Saved;
}
