// The station's serial number file and the calibration file it names: the
// first input byte splits the rest between the two.

#include <algorithm>
#include <filesystem>

#include "app/app_state.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_boxes.h"
#include "settings/calibration.h"
#include "settings/station_serial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_boxes();
    if (size == 0) return 0;
    std::size_t split = std::min<std::size_t>(data[0], size - 1);
    fuzz::put_file("Z950-SN.CFG", data + 1, split);
    load_instrument_serial(fuzz::home());
    const std::string name = calibration_file_name(g_app.instrument_serial);
    fuzz::put_file(name, data + 1 + split, size - 1 - split);
    read_calibration_file(fuzz::home());
    // One file per serial number would pile up over millions of runs.
    std::error_code ec;
    std::filesystem::remove(fuzz::station().path() / name, ec);
    return 0;
}
