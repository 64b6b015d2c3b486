#pragma once
// Boxes for the settings readers, answered without a screen: every box is
// closed with Escape, so the fatal ones return to the caller.

#include "app/boxes.h"

namespace fuzz {

class QuietBoxes : public BoxBackend {
  public:
    BoxAnswer show(const BoxRequest& request) override {
        return request.kind == BoxKind::YesNo ? BoxAnswer::No : BoxAnswer::Cancel;
    }
};

inline void quiet_boxes() {
    static const bool done = [] {
        static QuietBoxes boxes;
        set_box_backend(&boxes);
        set_fatal_exit([](int) {});
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
