/*
 * Judges from the tables alone which stored names lack records that a type needs. incomplete_types
 * reads the type tables one after the other, and read_table files each live record under its
 * padded owner name. faults_of runs only when the tables have all been read, since a name may turn
 * up first in any of them and its records are spread over several.
 */
#include "typedb/whole_types.h"

#include <array>
#include <map>
#include <set>
#include <string_view>

#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "typedb/curve_text.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"
#include "typedb/type_setup.h"

namespace {

// The two halves of each optional limit band. A type may lack both; one without the other is a
// fault.
constexpr std::string_view kBands[][2] = {{"2u", "2l"}, {"3u", "3l"}, {"4u", "4l"}, {"hu", "hl"}};

// A key of a curve table that is a type's: the curve code and the name.
bool type_curve_tag(int table, std::string_view tag) {
    if (table == TABLE_CURVE) {
        for (std::string_view t : type_curve_tags())
            if (t == tag) return true;
        return false;
    }
    if (table == TABLE_PH_CURVE) {
        for (int k = 0; k < PH_CURVE_KINDS; ++k)
            if (tag == ph_curve_tag(k)) return true;
        return false;
    }
    // The adaptive curves: 'a' or 'r' with a kind digit. "a6" passes, "a7" does not, as the digits
    // leave out 7.
    return tag.size() == 2 && (tag[0] == 'a' || tag[0] == 'r') &&
           std::string_view(AI_KIND_DIGITS).find(tag[1]) != std::string_view::npos;
}

// What the tables hold of one name.
struct NameRecords {
    // Per table, the curve codes held (the empty code in the tables of one
    // record per type).
    std::array<std::set<std::string>, kTypeTables> keys;
    std::set<char> ai_kinds_on;  // the kind digits AI_SETUP has on
};

bool flag_on(dbase::Table* t, const std::string& name) {
    const dbase::Field* f = t->field(name);
    return f && f->to_long() == 1;
}

// Every live record of a table into `held`; false when the table cannot be
// read. A table that is not there holds nothing.
bool read_table(int table, std::map<std::string, NameRecords>& held) {
    const std::string name = ref_folder() + type_table_name(table);
    // No failure here: names found in other tables are then reported as not in this one, if it is
    // a table each type needs.
    if (!sys::file_exists(name + ".DBF")) return true;
    dbase::Context ctx;
    ctx.settings.auto_open = false;
    ctx.settings.report_field_name = false;
    dbase::Table* t = ctx.open(name);
    if (!t) return false;
    for (long r = 1; r <= t->record_count(); ++r) {
        if (dbase::failed(t->go(r))) return false;
        if (t->deleted()) continue;
        const dbase::Field* type = t->field("TYPE");
        if (!type) return false;
        const std::string key = type->text();
        std::string tag, owner = key;
        // A curve key is a two-character code followed by the name: "ldABC" gives the code "ld"
        // and the owner "ABC". Codes that are no type's are passed over, so they do not create a
        // name.
        if (is_curve_table(table)) {
            tag = key.substr(0, 2);
            owner = key.size() > 2 ? key.substr(2) : std::string();
            if (!type_curve_tag(table, tag)) continue;
        }
        // Padding brings keys of different length to one form, so the records of a name meet in
        // one map entry whichever table they come from.
        NameRecords& h = held[padded_type_name(owner)];
        h.keys[static_cast<std::size_t>(table)].insert(tag);
        if (table == TABLE_AI_SETUP) {
            for (char d : std::string_view(AI_KIND_DIGITS)) {
                const std::string kind = std::string("AI_C") + d;
                if (flag_on(t, kind + "X") || flag_on(t, kind + "R")) h.ai_kinds_on.insert(d);
            }
        }
    }
    return !dbase::failed(ctx.close_all());
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : ", ") + p;
    return s;
}

std::vector<std::string> faults_of(const NameRecords& h) {
    auto has = [&](int table, std::string_view tag) {
        return h.keys[static_cast<std::size_t>(table)].count(std::string(tag)) > 0;
    };
    std::vector<std::string> faults, absent;
    // A table without a record of the name is named once here; the checks of V7CURVE and PH_CURVE
    // below then skip it, so their codes are not listed one by one as well.
    for (int t :
         {TABLE_SETUP, TABLE_CURVE, TABLE_F_AVE, TABLE_S_AVE, TABLE_PH_SETUP, TABLE_PH_CURVE})
        if (h.keys[static_cast<std::size_t>(t)].empty()) absent.push_back(type_table_name(t));
    if (!absent.empty()) faults.push_back("not in " + joined(absent));

    std::vector<std::string> lacks;
    if (!h.keys[TABLE_CURVE].empty()) {
        for (int index : LIMIT_CURVE_INDEXES)
            if (!has(TABLE_CURVE, curve_tag(index))) lacks.emplace_back(curve_tag(index));
        for (const auto& band : kBands) {
            // Unequal answers mean half a band: with 2u held and 2l not, 2l is listed.
            if (has(TABLE_CURVE, band[0]) != has(TABLE_CURVE, band[1]))
                lacks.emplace_back(has(TABLE_CURVE, band[0]) ? band[1] : band[0]);
        }
        if (!lacks.empty()) faults.push_back("V7CURVE lacks " + joined(lacks));
    }
    lacks.clear();
    if (!h.keys[TABLE_PH_CURVE].empty()) {
        for (int k = 0; k < PH_CURVE_KINDS; ++k)
            if (!has(TABLE_PH_CURVE, ph_curve_tag(k))) lacks.emplace_back(ph_curve_tag(k));
        if (!lacks.empty()) faults.push_back("PH_CURVE lacks " + joined(lacks));
    }
    lacks.clear();
    // Either flag of a kind, X or R, calls for both curves: kind 0 needs a0 and r0. No test for an
    // empty AI_CURVE set comes first, so a type with kinds on and no curves is reported.
    for (char d : h.ai_kinds_on) {
        for (char side : {'a', 'r'}) {
            const std::string tag{side, d};
            if (!has(TABLE_AI_CURVE, tag)) lacks.push_back(tag);
        }
    }
    if (!lacks.empty()) faults.push_back("AI_CURVE lacks " + joined(lacks));
    return faults;
}

}  // namespace

std::optional<std::vector<IncompleteType>> incomplete_types() {
    std::map<std::string, NameRecords> held;
    // Going on after an unreadable table would make its records look absent and report whole types
    // as incomplete, so there is no partial answer.
    for (int t = 0; t < kTypeTables; ++t)
        if (!read_table(t, held)) return std::nullopt;
    std::vector<IncompleteType> incomplete;
    for (const auto& [name, h] : held) {
        std::vector<std::string> faults = faults_of(h);
        if (!faults.empty()) incomplete.push_back({name, std::move(faults)});
    }
    return incomplete;
}
