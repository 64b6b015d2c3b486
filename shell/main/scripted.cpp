#include "platform/ui/testing/script_player.h"
#include "shell/main/operator_script.h"

std::shared_ptr<void> start_operator_script() {
    return ui::testing::start_script_player();
}
