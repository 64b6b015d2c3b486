/*
 * Keeps the last and the highest serial number given per type and chain step in a small text file.
 * Each call reads the whole file into a list and searches it; a change writes the whole list back,
 * so nothing is held in memory between calls. Types are compared by a blank-padded key of fixed
 * width, and steps are clamped before they are compared or stored.
 */
#include "run/serial_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "platform/sys/text_lines.h"
#include "run/run_state.h"
#include "run/serial_numbers.h"
#include "run/unit_stores.h"
#include "settings/config_text.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// 48 characters, the line end not counted. The offsets in load follow from these widths: step at
// 13, last number at 15, highest at 32.
constexpr std::size_t kLineChars = 12 + 1 + 1 + 1 + 16 + 1 + 16;

struct Entry {
    std::string type;  // 12 characters
    int step = 0;
    GivenSerials given;
};

// Cuts or pads the name to the width of the type column, so that it can be compared directly with
// the start of a stored line.
std::string type_key(const char* type) {
    std::string t(type, strnlen(type, TYPE_NAME_LEN));
    t.resize(TYPE_NAME_LEN, ' ');
    return t;
}

// The test for empty is needed because all_of is true for an empty range.
bool digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only. The 16 that load passes are far from overflowing 64 bits.
std::uint64_t number_of(std::string_view s) {
    std::uint64_t v = 0;
    for (char c : s) v = v * 10 + static_cast<std::uint64_t>(c - '0');
    return v;
}

// Lines that do not have the layout are passed over.
std::vector<Entry> load(std::string_view home) {
    std::vector<Entry> entries;
    const auto bytes = sys::read_all(settings::home_file(home, kSerialMemoryFile));
    if (!bytes) return entries;
    for (std::string_view line : sys::text_lines(*bytes)) {
        // The length is checked first, which keeps the fixed offsets below inside the line.
        if (line.size() != kLineChars || line[12] != ' ' || line[14] != ' ' || line[31] != ' ')
            continue;
        const std::string_view step = line.substr(13, 1), last = line.substr(15, 16),
                               high = line.substr(32, 16);
        // The step must stay within 0 to 3 because restore_unit_serials uses it as an array index.
        // A line passed over here is not written back by the next save.
        if (!digits(step) || step[0] > '3' || !digits(last) || !digits(high)) continue;
        entries.push_back(
            {std::string(line.substr(0, 12)), step[0] - '0', {number_of(last), number_of(high)}});
    }
    return entries;
}

void save(std::string_view home, const std::vector<Entry>& entries) {
    std::string text;
    char buf[64];
    for (const Entry& e : entries) {
        // The zero padding gives each line the exact length load asks for; a number of more than
        // 16 digits would make its line unreadable.
        std::snprintf(buf, sizeof buf, " %d %016llu %016llu\n", e.step,
                      static_cast<unsigned long long>(e.given.last),
                      static_cast<unsigned long long>(e.given.highest));
        text += e.type + buf;
    }
    std::string why;
    // Held gives no message here; any other result except Done tells the operator what the failure
    // costs.
    if (const auto r =
            settings::replace_file_in_home_said_once(home, kSerialMemoryFile, text, "w", &why);
        r != settings::ReplaceResult::Done && r != settings::ReplaceResult::Held)
        say_run_file_unwritten(kSerialMemoryFile, why,
                               "the serial numbers given since are not known at the next start, "
                               "which may give them again.");
}

// Steps outside the range go to the nearest valid one, so -1 counts as 0.
int step_of(int step) {
    return std::clamp(step, 0, CHAIN_STEPS - 1);
}

}  // namespace

std::optional<GivenSerials> given_serials(std::string_view home, const char* type, int step) {
    const std::string key = type_key(type);
    for (const Entry& e : load(home))
        if (e.type == key && e.step == step_of(step)) return e.given;
    return std::nullopt;
}

void remember_serial(std::string_view home, const char* type, int step, std::uint64_t number) {
    if (home.empty()) return;  // no program folder to keep them in
    std::vector<Entry> entries = load(home);
    const std::string key = type_key(type);
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return e.type == key && e.step == step_of(step);
    });
    if (it == entries.end()) {
        entries.push_back(Entry{key, step_of(step), {}});
        // Fetched again because push_back may move the entries and leave the old iterator invalid.
        it = entries.end() - 1;
    }
    // After a step back from 120 to 119, last is 119 and highest remains 120.
    it->given.last = number;
    it->given.highest = std::max(it->given.highest, number);
    save(home, entries);
}

// Only steps with an entry for the type are overwritten; the other serial texts keep what they
// hold.
void restore_unit_serials(const LoadedType& loaded, std::string_view home, int system) {
    if (home.empty()) return;
    const std::string key = type_key(loaded.type_name[system]);
    for (const Entry& e : load(home)) {
        if (e.type != key) continue;
        char text[kSerialText] = {};
        std::snprintf(text, sizeof text, "%016llu", static_cast<unsigned long long>(e.given.last));
        std::memcpy(run_state.unit_serials[e.step][system], text, kSerialText);
    }
}

bool confirm_entered_serial(std::string_view home, const char* type, int step,
                            std::uint64_t entered) {
    if (home.empty()) return true;
    const std::optional<GivenSerials> given = given_serials(home, type, step);
    // A type without an entry at this step passes without a question.
    if (!given || entered >= given->highest) return true;
    char text[400];
    std::snprintf(text, sizeof text,
                  "The serial numbers from %llu on were given to type %s already (up to %llu).\n"
                  "Do you want to give them again?",
                  static_cast<unsigned long long>(entered), shown_type_name(type).c_str(),
                  static_cast<unsigned long long>(given->highest));
    // The answer 0 means Yes.
    return ask_yes_no(text, "User - Number") == 0;
}
