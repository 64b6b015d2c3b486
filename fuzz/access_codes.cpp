// The access-code files: Z950.BIN (the manager code) and Z950-X.BIN (the
// function-code lists), read and checked against a code. The
// first 34 input bytes are Z950.BIN, a manager record; the rest Z950-X.BIN.

#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_boxes.h"
#include "settings/access_codes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quiet_boxes();
    std::size_t split = std::min<std::size_t>(kManagerCodeRecordSize, size);
    fuzz::put_file(kManagerCodeFile, data, split);
    fuzz::put_file(kAccessCodeFile, data + split, size - split);
    const std::string home = fuzz::home();
    g_settings.manager_code_length = 0;
    read_manager_code(home);
    (void)is_manager_code_set();
    CodeLists lists;
    read_access_code_records(home, lists);
    (void)check_access_code(home, "ABCDEF", kSetupList);
    return 0;
}
