#include "app/link_table.h"
#include "shell/main/operator_script.h"

namespace {

// The start-up refuses to run with a link entry missing, so none is reached
// here; a release build keeps to the table's default rather than end a station
// in the middle of a unit (the test programs and z950_scripted end there).
[[maybe_unused]] const bool missing_links_pass = (let_missing_links_pass(), true);

}  // namespace

std::shared_ptr<void> start_operator_script() {
    return nullptr;
}
