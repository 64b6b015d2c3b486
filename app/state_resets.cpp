/*
 * Keeps the registered resets sorted by level and then by name from the moment they are inserted,
 * so running them and listing them are both a plain walk from front to back.
 */
#include "app/state_resets.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <tuple>

namespace {

struct Entry {
    int level;
    const char* name;
    void (*reset)();
};

// Built on first use: registrations run during static initialisation, in an
// order the linker chooses.
std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace

bool register_state_reset(int level, const char* name, void (*reset)()) {
    auto& list = entries();
    assert(std::none_of(list.begin(), list.end(),
                        [&](const Entry& e) { return std::strcmp(e.name, name) == 0; }));
    // Finds the first entry that sorts after the new one: (1, "b") goes between (1, "a") and (2,
    // "a"). The std::string wrapping compares the characters; bare pointers would compare
    // addresses.
    const auto at = std::find_if(list.begin(), list.end(), [&](const Entry& e) {
        return std::tuple(level, std::string(name)) < std::tuple(e.level, std::string(e.name));
    });
    list.insert(at, {level, name, reset});
    return true;
}

void reset_all_state() {
    for (const Entry& e : entries()) e.reset();
}

std::vector<std::string> state_reset_order() {
    std::vector<std::string> names;
    for (const Entry& e : entries()) names.emplace_back(e.name);
    return names;
}
