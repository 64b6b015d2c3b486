/*
 * Sets the link's wait slack from the environment, when it holds a usable number, and then hands
 * the script player's handle back for the caller to hold.
 */
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio_engine.h"
#include "platform/ui/testing/script_player.h"
#include "shell/main/operator_script.h"

namespace {

// As the engine's own tests shorten it; the test command's factor still
// scales it.
void take_link_slack() {
    const char* text = std::getenv(kLinkSlackVariable);
    if (!text) return;
    long ms = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, ms);
    // The number must fill the whole text: "250ms" stops at the m and is refused, as are an empty
    // text and a leading space.
    if (error != std::errc() || stop != end || ms < 1 || ms > 60000) {
        std::fprintf(stderr, "%s=%s ignored: not a whole number from 1 to 60000\n",
                     kLinkSlackVariable, text);
        return;
    }
    set_link_wait_slack_ms(ms);
}

}  // namespace

std::shared_ptr<void> start_operator_script() {
    take_link_slack();
    return ui::testing::start_script_player();
}
