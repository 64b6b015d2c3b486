/*
 * Walks a fixed table of keys in order and returns the code of the first one that is down, using
 * one table with Ctrl and another without.
 */
#include "app/gui/held_key.h"

#include "platform/ui/keys.h"

namespace {

struct HeldKey {
    int vk, code;
};

int first_held(const HeldKey* keys, int count) {
    for (int i = 0; i < count; ++i)
        if (ui::is_key_down(keys[i].vk)) return keys[i].code;
    return 0;
}

}  // namespace

int poll_held_key() {
    static constexpr HeldKey kWithControl[] = {
        {ui::VK_RIGHT, 116}, {ui::VK_LEFT, 73},  {ui::VK_END, 117},
        {ui::VK_NEXT, 118},  {ui::VK_HOME, 119},
    };
    static constexpr HeldKey kPlain[] = {
        {'P', 80}, {'H', 72}, {'W', 87},          {'G', 71},         {'R', 82},         {'T', 84},
        {'S', 83}, {'C', 67}, {ui::VK_RIGHT, 77}, {ui::VK_LEFT, 75}, {ui::VK_NEXT, 51},
    };
    // Ctrl rules out the plain table, so Ctrl+P gives 0.
    if (ui::is_key_down(ui::VK_CONTROL)) return first_held(kWithControl, 5);
    return first_held(kPlain, 11);
}
