// Z950-HW.CFG as read at start-up for an instrument with a serial number.

#include "settings/hw_config.h"
#include "app/app_state.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_boxes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_boxes();
    fuzz::put_file("Z950-HW.CFG", data, size);
    g_app.instrument_serial = 210001;
    read_hw_config_file(fuzz::home());
    return 0;
}
