#pragma once
// A stored type with every field of its records drawn from the field's
// declared domain, drawn again field by field until a load takes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "platform/dbase/dbase.h"
#include "typedb/record.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

// A table of the type's records and the fields it holds.
struct DrawnTable {
    const char* name;
    dbase::Table* table;
    std::span<const FieldDef> fields;
};

// A value of a field drawn from its declared domain: one of its values, or
// within its bounds as far as the field's width and its member hold them. A
// flag whose 1 alone means on is 1 half the time, so that the kinds it
// switches are drawn too.
inline long drawn_value(const FieldDef& f, std::mt19937& random) {
    if (f.values) return f.values[std::uniform_int_distribution<int>(0, f.value_count - 1)(random)];
    if (f.unit && std::string_view(f.unit).starts_with("1: ") &&
        std::bernoulli_distribution(0.5)(random))
        return 1;
    long widest = 1;
    for (int i = 0; i < f.length - f.decimals - (f.decimals ? 1 : 0); ++i) widest *= 10;
    long lo = std::max(f.lowest, -(widest / 10 - 1)), hi = std::min(f.highest, widest - 1);
    if (f.member) {
        const Held held = f.member({&g_typedb.loaded, 0, 0, nullptr});
        if (held.kind() == Held::Kind::i16 || held.kind() == Held::Kind::i32) {
            const auto [low, high] = held.bounds();
            lo = std::max(lo, low);
            hi = std::min(hi, high);
        }
    }
    return std::uniform_int_distribution<long>(lo, std::max(lo, hi))(random);
}

// A text field's value drawn from what its declaration says it holds: any
// text, a type's name, a file or a folder on the station's drives, or none.
inline std::string drawn_text(const FieldDef& f, std::mt19937& random) {
    const std::string_view name = f.name;
    auto one_of = [&](std::initializer_list<const char*> values) {
        return std::string(values.begin()[std::uniform_int_distribution<std::size_t>(
            0, values.size() - 1)(random)]);
    };
    if (name == "CHAIN") return one_of({"", "SPEAKER-DEMO"});
    if (name == "HELP_FILE") return one_of({"", "C:\\V7\\HELP\\WOOFER.HTM", "D:\\DOCS\\A B.HTM"});
    if (name == "DAT_PATH" || name == "STAT_PATH")
        return one_of({"", "C:\\V7\\DATA\\", "D:\\LINE 2\\STAT\\"});
    // Any text: every printable character, as long as the field; but '|',
    // which parts the fields of the tests' dumps of a record.
    std::uniform_int_distribution<int> length(0, f.length), printable(0x20, 0x7E);
    std::string text(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : text) do
            c = static_cast<char>(printable(random));
        while (c == '|');
    return text;
}

// The field a refusal names: its first word, after the file or table it
// names first ("V7SETUP: F_LIMIT holds ...", "C:\\V7\\REF\\V7SETUP.DBF: DAT_PATH ...").
inline std::string refused_field(const std::string& why) {
    const std::size_t colon = why.find(": ");
    const bool placed =
        colon != std::string::npos && why.substr(0, colon).find(' ') == std::string::npos;
    const std::string rest = placed ? why.substr(colon + 2) : why;
    return rest.substr(0, rest.find(' '));
}

// Every field but the key of the type's record in each table, the numbers,
// the texts and the fields the program only copies; then again each field
// `refusal` names (why a load or a copy would refuse the stored type, empty
// when none) until it names none. `drawn` counts the fields drawn.
inline void draw_type(std::span<const DrawnTable> tables, const std::string& name,
                      std::mt19937& random, const std::function<std::string()>& refusal,
                      int& drawn) {
    std::string redraw, why;
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 400) << "no draw a load takes: " << why;
        for (const DrawnTable& t : tables) {
            ASSERT_TRUE(seek_type(t.table, name)) << t.name;
            for (const FieldDef& f : t.fields) {
                if (std::string_view(f.name) == "TYPE" || !t.table->field(f.name)) continue;
                if (!redraw.empty() && redraw != f.name) continue;
                ASSERT_EQ(f.type == 'N'
                              ? t.table->field(f.name)->assign_long(drawn_value(f, random))
                              : t.table->field(f.name)->assign(drawn_text(f, random)),
                          dbase::Code::ok);
                ++drawn;
            }
            ASSERT_FALSE(dbase::failed(t.table->flush()));
        }
        why = refusal();
        if (why.empty()) break;
        redraw = refused_field(why);
        // A stop below the start: the stop, or the start, drawn again.
        if (why.find("End frequency") != std::string::npos)
            redraw = attempt % 2 ? "START_FREQ" : "END_FREQ";
    }
}
