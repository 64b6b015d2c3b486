/*
 * Compares the stored S_AVE record of one type with the setup held in memory and writes a
 * change-log line for what differs. Two tables supply field names and texts for the switches and
 * for the values kept in hundredths; the slope fields follow with their own scales and wording.
 * Both records are first brought to the same in-memory form, so the comparison works on plain
 * numbers looked up by field name. A difference is counted on the entry before its line is
 * written.
 */
#include <array>

#include "changelog/sections.h"
#include "typedb/field_words.h"
#include "typedb/s_ave_table.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace changelog {

namespace {

// Pairs the field looked up on both sides with the text that opens its line; the old and new state
// are added when the line is written.
struct Flag {
    const char* field;
    const char* label;  // padded so that "from:" stands in column 31
};

// The order of the rows is the order of the lines in the log. With fewer rows than the stated 15
// the code still compiles, but the rest would hold null names that the loop then looks up.
constexpr std::array<Flag, 15> kFlags = {{
    {"SEN_1", "Sensivity-1 test changed       "},
    {"SEN_2", "Sensivity-2 test changed       "},
    {"SEN_3", "Sensivity-3 test changed       "},
    {"SEN_4", "Sensivity-4 test changed       "},
    {"SEN_5", "Sensivity-5 test changed       "},
    {"AVE_1A", "Ave-1 Include-1 changed        "},
    {"AVE_2A", "Ave-1 Include-2 changed        "},
    {"AVE_3A", "Ave-1 Include-3 changed        "},
    {"AVE_4A", "Ave-1 Include-4 changed        "},
    {"AVE_5A", "Ave-1 Include-5 changed        "},
    {"AVE_1B", "Ave-2 Include-1 changed        "},
    {"AVE_2B", "Ave-2 Include-2 changed        "},
    {"AVE_3B", "Ave-2 Include-3 changed        "},
    {"AVE_4B", "Ave-2 Include-4 changed        "},
    {"AVE_5B", "Ave-2 Include-5 changed        "},
}};

// Fields stored in hundredths, with the line of each.
struct Scaled {
    const char* field;
    // Serves as the print format itself, so it must take exactly two floating-point values, the
    // old one first.
    const char* line;
};

constexpr std::array<Scaled, 19> kHundredths = {{
    {"FREQ_1", "Sen-1 Frequency changed        from: %7.1f Hz to %7.1f Hz \n"},
    {"FREQ_2", "Sen-2 Frequency changed        from: %7.1f Hz to %7.1f Hz \n"},
    {"FREQ_3", "Sen-3 Frequency changed        from: %7.1f Hz to %7.1f Hz \n"},
    {"FREQ_4", "Sen-4 Frequency changed        from: %7.1f Hz to %7.1f Hz \n"},
    {"FREQ_5", "Sen-5 Frequency changed        from: %7.1f Hz to %7.1f Hz \n"},
    {"UPPER_1", "Sen-1 Upper Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"LOWER_1", "Sen-1 Lower Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"UPPER_2", "Sen-2 Upper Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"LOWER_2", "Sen-2 Lower Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"UPPER_3", "Sen-3 Upper Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"LOWER_3", "Sen-3 Lower Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"UPPER_4", "Sen-4 Upper Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"LOWER_4", "Sen-4 Lower Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"UPPER_5", "Sen-5 Upper Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"LOWER_5", "Sen-5 Lower Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"UP_AVE_1", "Ave-1 Upper Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"LOW_AVE_1", "Ave-1 Lower Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"UP_AVE_2", "Ave-2 Upper Limit changed      from: %3.2f dB to %3.2f dB \n"},
    {"LOW_AVE_2", "Ave-2 Lower Limit changed      from: %3.2f dB to %3.2f dB \n"},
}};

// Empty for a pair outside the three units.
std::string slope_units_line(long from, long to) {
    // An unknown code yields the empty text, so one unknown side is enough to drop the whole line.
    const char* a = at_or(field_words::kSlopeUnits, from, "");
    const char* b = at_or(field_words::kSlopeUnits, to, "");
    if (!*a || !*b) return {};
    return format("Slope Units changed            from: %s to %s \n", a, b);
}

}  // namespace

void log_s_ave_changes(Entry& e, const char* type_name) {
    // Without a stored record there is nothing to compare with, so the function leaves before
    // anything is counted.
    if (!seek_type(g_typedb.tables.s_ave.table, type_name)) return;
    const TableRecord stored(g_typedb.tables.s_ave.table);
    const MemoryRecord held = encode_in_memory(e.loaded, encode_s_ave_record);
    const MemoryRecord old = stored_in_memory(stored, s_ave_fields());
    // A copy, because keep_stored_fields takes both the working record and the untouched encoding.
    // The comparisons below read the copy, not held.
    MemoryRecord now = held;
    keep_stored_fields(e.loaded.as_read, now, old, g_typedb.tables.s_ave.table,
                       padded_type_name(type_name), held);
    // A field that yields no number counts as 0, so one absent on both sides compares equal.
    auto old_value = [&](const char* f) { return old.number(f).value_or(0); };
    auto new_value = [&](const char* f) { return now.number(f).value_or(0); };

    for (const Flag& f : kFlags) {
        const bool was_on = old_value(f.field) != 0;
        // Compares on and off only: 1 to 2 writes nothing, while 0 to 2 writes "OFF to ON".
        if (was_on == (new_value(f.field) != 0)) continue;
        e.count_item();
        e.print("%sfrom: %s\n", f.label, was_on ? "ON to OFF" : "OFF to ON");
    }
    for (const Scaled& f : kHundredths) {
        const long from = old_value(f.field);
        const long to = new_value(f.field);
        // Compares the stored whole numbers and scales them only for printing. FREQ_1 going from
        // 100000 to 125000 reads 1000.0 Hz to 1250.0 Hz.
        if (from == to) continue;
        e.count_item();
        e.print(f.line, from * 0.01, to * 0.01);
    }
    auto whole = [&](const char* field, const char* line) {
        const long from = old_value(field), to = new_value(field);
        if (from == to) return;
        e.count_item();
        // The lines use %5d, which needs an int; a long passed there may have another size.
        e.print(line, static_cast<int>(from), static_cast<int>(to));
    };
    whole("SLP_START", "Slope Start Frequency changed  from: %5d Hz to %5d Hz \n");
    whole("SLP_END", "Slope End Frequency changed    from: %5d Hz to %5d Hz \n");
    // The slope limits are kept in thousandths: -2500 is printed as -2.5000. The comparison is
    // again made on the unscaled numbers.
    auto thousandths = [&](const char* field, const char* line) {
        const long from = old_value(field), to = new_value(field);
        if (from == to) return;
        e.count_item();
        e.print(line, from * 0.001, to * 0.001);
    };
    thousandths("SLP_UPPER", "Slope Upper Limit changed      from: %8.4f Hz to %8.4f dB \n");
    thousandths("SLP_LOWER", "Slope Lower Limit changed      from: %8.4f Hz to %8.4f dB \n");
    if (old_value("SLP_SPAN") != new_value("SLP_SPAN")) {
        e.count_item();
        // The new value alone picks the text, the old one being taken as the other of the two
        // forms.
        e.write(new_value("SLP_SPAN") != 0
                    ? "Slope Presentation changed     from: Units to Span \n"
                    : "Slope Presentation changed     from: Span to Units \n");
    }
    const long from = old_value("SLP_HZPTS"), to = new_value("SLP_HZPTS");
    if (from != to) {
        e.count_item();
        e.write(slope_units_line(from, to));
    }
}

}  // namespace changelog
