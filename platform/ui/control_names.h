#pragma once
// What names a dialog's control for the user, found from where the dialog's
// controls lie: a box in a grid carries no text of its own, its row and
// column texts and its group's caption say what it is. A dialog that
// scrolls shows them with the control that has the focus.

#include <cstddef>
#include <vector>

#include <QRect>

#include "platform/ui/resources.h"

namespace ui {

// One control of a dialog, in template order.
struct PlacedControl {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    QRect rect;          // where it lies; every control in the same coordinates
    bool shows = false;  // a static text: it shows a text now
};

// Indexes of the names; -1 for none.
struct ControlNames {
    int label = -1;   // the static text just before it in the template
    int row = -1;     // the nearest static text to its left that shares its rows
    int column = -1;  // the nearest static text above it that shares its columns
    int group = -1;   // the innermost group box around it
};

// The names of control `n`. Its row and column texts lie in its own group
// box (or, like it, in none); a text the program never addresses (id -1) is
// taken before one it fills, which may hold a value (a table's cell).
ControlNames control_names(const std::vector<PlacedControl>& controls, size_t n);

}  // namespace ui
