#pragma once
// What the statistics windows' tests look at.

#include <initializer_list>
#include <vector>

#include <QImage>

#include "platform/ui/frame.h"
#include "platform/ui/scroll_view.h"

// The enabled states of the commands, in the order given.
inline std::vector<bool> enabled_commands(ui::Frame& f, std::initializer_list<int> ids) {
    std::vector<bool> v;
    for (int id : ids) v.push_back(f.command_state(id).enabled);
    return v;
}

// True when the view shows a pixel that is not white.
inline bool drew_something(ui::ScrollView& v) {
    QImage img = v.render();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
}
