// Z950-SW.CFG as read at start-up.

#include "settings/sw_config.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_boxes.h"
#include "settings/settings_state.h"

// Stores the input as the station's file, runs read_sw_config on it and then queries each global
// option below kGlobalFieldCount.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_boxes();
    fuzz::put_file("Z950-SW.CFG", data, size);
    read_sw_config(fuzz::home());
    for (int k = 0; k < kGlobalFieldCount; ++k) (void)global_option_on(k);
    return 0;
}
