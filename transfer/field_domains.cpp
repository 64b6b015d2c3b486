/*
 * Turns the field arrays of a type's tables into one Markdown document, with a section for each
 * table and a row for each field. field_domains_document walks the tables in the order
 * type_table_infos gives, and the helpers before it word the cells from a FieldDef, with fixed
 * words or an empty cell where the definition is silent. A changed bound, fault or repair
 * therefore reaches the text through the definition, without a change here. The result is only
 * returned as a string; writing or comparing it is left to the caller.
 */
#include "transfer/field_domains.h"

#include <algorithm>
#include <climits>
#include <span>
#include <utility>

#include "adaptive/tables.h"
#include "transfer/type_values.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/record.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/typedb_state.h"

namespace {

// With type N, length 5 and factor 10 this gives "N 5, held × 1/10" when multiply is set and "N 5,
// held / 10" when it is not. A factor of 1 adds nothing.
std::string stored_as(const FieldDef& f) {
    std::string out = std::string(1, f.type) + " " + std::to_string(f.length);
    if (f.factor != 1) out += (f.multiply ? ", held × 1/" : ", held / ") + std::to_string(f.factor);
    return out;
}

// The order of the tests matters: a field that is not read, or that has neither a member nor a
// hook to take its value, is settled first, so that no fallback is shown for it. Text fields come
// next, because the numeric fallback says nothing about them.
std::string absent(const FieldDef& f) {
    if (!f.read || (!f.member && !f.read_hook)) return "not read";
    if (f.type == 'C') return "empty";
    if (f.missing.kind == Fallback::Kind::held) return "the table's preset";
    return std::to_string(f.missing.value);
}

// LONG_MIN and LONG_MAX mark an open end and are not printed: 0 with LONG_MAX gives "at least 0",
// 0 with 9 gives "0..9". At least one end must be closed, or the words are left without a number.
std::string range_text(long lo, long hi) {
    auto end = [](long v) {
        return v == LONG_MIN || v == LONG_MAX ? std::string() : std::to_string(v);
    };
    if (lo == LONG_MIN) return "at most " + end(hi);
    if (hi == LONG_MAX) return "at least " + end(lo);
    return end(lo) + ".." + end(hi);
}

// The fault a bound keeps out, and what asterisks stand for where they are
// read.
std::string stars_and_fault(const FieldDef& f) {
    std::string out = f.fault ? f.fault : "";
    if (f.stars_meaning)
        out += (out.empty() ? "" : "; ") + std::string("asterisks: ") +
               std::to_string(f.stars_value) + ", with a change-log line";
    return out;
}

// The range and the worded bounds are independent: either may stand alone, a comma joins them when
// both are there, and the cell stays empty when neither is.
std::string typed(const FieldDef& f) {
    std::string out = f.has_typed_range() ? range_text(f.typed_lowest, f.typed_highest) : "";
    if (f.typed_bounds_say) out += (out.empty() ? "" : ", ") + std::string(f.typed_bounds_say);
    return out;
}

// The type text's line of the field, and what its import keeps of the
// number.
std::string text_line(const FieldDef& f, const TextNumber* line) {
    std::string out = line ? "\"" + std::string(line->label) + "\"" : "";
    if (!f.has_text_range()) return out;
    // With both ends open range_text would have no number to show, so the range is left out and
    // text_bounds_say, if set, stands alone.
    std::string kept = f.text_lowest == LONG_MIN && f.text_highest == LONG_MAX
                           ? std::string()
                           : range_text(f.text_lowest, f.text_highest);
    if (f.text_bounds_say)
        kept += (kept.empty() ? "" : ", within ") + std::string(f.text_bounds_say);
    // A list of allowed values replaces the range and bounds wording gathered above, so a field
    // with values 1, 2 and 4 shows "one of 1, 2, 4".
    if (f.text_value_count) {
        kept = "one of";
        for (int i = 0; i < f.text_value_count; ++i)
            kept += (i ? ", " : " ") + std::to_string(f.text_values[i]);
    }
    out += (out.empty() ? "" : "; ") + std::string("keeps ") + kept + ", else " +
           (f.text_to_nearer ? std::string("the nearer end") : std::to_string(f.text_otherwise));
    if (f.text_at_line) out += ", as its line's rule reads the number";
    return out;
}

// The values a numeric field and the member that holds it can hold, in
// stored units: a minus sign takes one of the field's places.
std::pair<long, long> holdable(const FieldDef& f) {
    long top = 0;
    // Length 3 gives 9, 99, 999, and the low end below becomes -99 because the sign uses up one
    // place. The test against LONG_MAX / 10 ends the loop before another digit could overflow a
    // long.
    for (int i = 0; i < f.length && top < LONG_MAX / 10; ++i) top = top * 10 + 9;
    long lo = -(top / 10), hi = top;
    // The member can be narrower than the field: five places hold -9999..99999, and a member
    // bounded to -32768..32767 cuts that to -9999..32767. With a read hook or a conversion the
    // member's bounds need not apply to the stored number, so the width alone decides. The scratch
    // type only gives the accessor an object to refer to.
    if (f.member && !f.read_hook && !f.convert) {
        static LoadedType scratch;
        const auto [member_lo, member_hi] = f.member({&scratch, 0, 0}).bounds();
        lo = std::max(lo, member_lo);
        hi = std::min(hi, member_hi);
    }
    return {lo, hi};
}

// The domain with its true ends: what the declaration bounds, within what
// the field and its member hold.
std::string domain_text(const FieldDef& f) {
    if (f.values) return describe_domain(f);
    const auto [lo, hi] = holdable(f);
    // Taking the tighter end on each side turns open declarations into real numbers: a field of
    // length 3 declared from 0 with no upper bound shows 0..999.
    std::string out = range_text(std::max(lo, f.lowest), std::min(hi, f.highest));
    if (f.bounds_say) out += ", within " + std::string(f.bounds_say);
    if (f.unbounded) out += ": " + std::string(f.unbounded);
    return out;
}

// A Markdown table cell: a bar would end it.
std::string cell(std::string text) {
    // The search resumes two characters on, past the backslash and the bar just written; one
    // character on it would find the same bar again and never end.
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
        text.replace(at, 1, "\\|");
    return text;
}

}  // namespace

// This order is the order of the document's sections. The pointers refer to the tables' own
// definitions, so the caller must not delete them.
std::vector<const RefTableInfo*> type_table_infos() {
    return {&setup_table_info(),    &curve_table_info(),    &fave_table_info(),
            &s_ave_table_info(),    &ph_setup_table_info(), &ph_curve_table_info(),
            &ai_setup_table_info(), &ai_curve_table_info()};
}

std::string field_domains_document() {
    std::string out =
        "# Field domains\n\n"
        "Generated from the field arrays of the type's tables (typedb, adaptive); the test\n"
        "FieldDomains.TheDocumentIsCurrent fails when this file is stale, and rewrites it when "
        "run\n"
        "with Z950_WRITE_FIELD_DOMAINS=1.\n\n"
        "Every way a value comes in (the table reads of Run, Setup and Utility, the media sets "
        "both\n"
        "ways, the type text and .tai import, the setup editor's fields) judges it by its field's\n"
        "domain. Values are in stored units. The domain holds every value the program reads and\n"
        "acts on: most fields take whatever they hold (\"read as stored\"), within what the field\n"
        "and the member that holds it can hold. A bound stands only where a value outside would "
        "be\n"
        "an obvious fault, named in the column \"Why the bound\"; a repair only where the design\n"
        "states one. Characters that are no whole number (\"5abc\", \"1O0\", \" 1e3\", "
        "\"0x10\",\n"
        "\"1,5\", and the asterisks a writer leaves where a number did not fit) refuse the type,\n"
        "except where the column says what asterisks stand for; blanks read as 0. A value outside\n"
        "the domain refuses the type, naming file or table, type, field, value and domain, or is\n"
        "read as the repair says, with a change-log line naming the value the file holds. A sweep\n"
        "that cannot be planned, or that the capture rings cannot hold at the station's rate, is\n"
        "refused by Run with a box naming the type. Setup opens a type Run refuses to be\n"
        "mended, each refused value read as its design reads it (characters by the number they\n"
        "begin with, asterisks as the one value the read takes every number past the field's\n"
        "width to) or, where none does, left for the user to choose before the type is saved.\n"
        "\"Typed\" is what the setup editor and the test dialogs let a user enter: it bounds only\n"
        "typing, never a read. The type text's line of a field, where it has one, carries its\n"
        "number in the unit written there.\n";
    for (const RefTableInfo* table : type_table_infos()) {
        out += "\n## " + std::string(table->name) + "\n\n";
        out +=
            "| Field | Stored | Domain | Unit | Outside the domain | Why the bound | Typed | "
            "Absent field | Type text line |\n";
        // The heading, this separator and each row below must keep the same nine columns; a column
        // added to one has to be added to all three.
        out += "|---|---|---|---|---|---|---|---|---|\n";
        for (const FieldDef& f : table->fields) {
            // Null when the field has no line in the type text, which text_line accepts.
            const TextNumber* line = text_number(table->name, f.name);
            out += "| " + std::string(f.name) + " | " + stored_as(f) + " | " +
                   cell(f.type == 'N' ? domain_text(f) : "text") + " | " +
                   cell(f.unit ? f.unit : "") + " | " +
                   cell(f.type == 'N' ? describe_repair(f) : "") + " | " +
                   cell(f.type == 'N' ? stars_and_fault(f) : "") + " | " + typed(f) + " | " +
                   absent(f) + " | " + cell(text_line(f, line)) + " |\n";
        }
    }
    return out;
}
