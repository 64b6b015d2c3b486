/*
 * Stands in as box backend and fatal exit for the object's lifetime and puts the previous ones
 * back at its end, so nested scripts must end in reverse order.
 */
#include "app/testing/box_script.h"

namespace {
// At file scope because record_exit has no object to write to; a new script resets it.
int g_fatal_code = -1;
void record_exit(int code) {
    g_fatal_code = code;
}
}  // namespace

BoxScript::BoxScript() {
    g_fatal_code = -1;
    previous_ = set_box_backend(this);
    previous_exit_ = set_fatal_exit(&record_exit);
}

BoxScript::~BoxScript() {
    set_box_backend(previous_);
    set_fatal_exit(previous_exit_);
}

BoxScript& BoxScript::answer(BoxAnswer a) {
    answers_.push_back(a);
    return *this;
}

BoxAnswer BoxScript::show(const BoxRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) {
        ++unexpected_;
        return request.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Cancel;
    }
    BoxAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

int BoxScript::fatal_exit_code() {
    return g_fatal_code;
}
