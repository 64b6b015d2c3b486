#include "shell/main/operator_script.h"

std::shared_ptr<void> start_operator_script() {
    return nullptr;
}
