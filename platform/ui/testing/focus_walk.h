#pragma once
// What a keyboard user finds wrong where the focus stops in a dialog. The
// dialog is walked by Tab from its first focus round to it again; at each
// stop the focused control must look as it takes input (not as it does
// disabled), hold something to choose where it is a list, and show a mark
// plainly apart from its look without the focus.

#include <string>
#include <vector>

class QImage;

namespace ui {
class Dialog;
}

namespace ui::testing {

// The faults of dialog `d`, open and shown, one a line: the Tab stop, the
// control and what is wrong. The walk leaves the focus where it began.
std::vector<std::string> focus_walk_faults(Dialog& d);

// Why `focused`, a control as it shows with the focus, is not plainly apart
// from `unfocused`, the same control without it; empty when it is: most of
// the pixels along its edge have changed, each far enough to see at once.
std::string focus_mark_fault(const QImage& unfocused, const QImage& focused);

}  // namespace ui::testing
