#pragma once
// A frame's commands written as a table: each row runs a member of its
// target; a row with a flag is enabled while that flag is not 0, read anew
// at each update.

#include <cstddef>

#include "platform/ui/frame.h"

template <class Target, class Flags>
struct CommandRow {
    int id;
    void (Target::*run)();
    int Flags::*enabled;
};

// `target` and `flags` must outlive the frame's handlers.
template <class Target, class Flags, std::size_t N>
void add_command_rows(ui::Frame& frame, Target& target, const Flags& flags,
                      const CommandRow<Target, Flags> (&rows)[N]) {
    for (const CommandRow<Target, Flags>& row : rows) {
        frame.on_command(row.id, [&target, run = row.run] { (target.*run)(); });
        if (row.enabled)
            frame.on_update(row.id, [&flags, e = row.enabled](ui::CommandState& st) {
                st.enable(flags.*e != 0);
            });
    }
}
