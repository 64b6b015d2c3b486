#pragma once
// The type the Setup mode works on, and Z950-DEF.CFG in the program folder,
// which remembers the last type of each test system between runs.

namespace ui {
class Window;
}

// Lets the engineer choose the type of system 0, loads it from every table
// (or, for a new name, offers to create it from the defaults) and runs the
// setup editor over it.
void load_current_type(ui::Window* parent);
// g_default_type_name from Z950-DEF.CFG; a missing file leaves all empty.
void read_default_types();
// Z950-DEF.CFG from g_type_name.
void write_default_types();
