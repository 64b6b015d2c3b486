#pragma once
// The rules of three Edit sub-modes over the family of the curve selected in
// the Edit mode: Convert (copies between a family's data and limits), Scale
// Window (display range and window of the family's group) and Tolerance
// (a stored tolerance pair added to the limits, and its library).

#include <cstdint>
#include <string>

#include "graph/graph_state.h"
#include "typedb/type_setup.h"

struct LoadedType;
namespace ui {
class Window;
}

// The display a sub-mode view changes, taken when it opens and put back
// when it closes.
struct SavedSubmodeDisplay {
    DisplaySelect flags{};
    std::int16_t c2_view = 0;
    std::int16_t curve = 0;
    std::int16_t full_scale[GROUP_COUNT] = {};
    void take();
    // The groups shown at full scale only when `with_scale` (Scale Window
    // keeps its own).
    void put_back(bool with_scale) const;
};

// Which view is opening: it decides the families shown.
enum class LimitSubmode { Convert, ScaleWindow, Tolerance };
// Hides every family but the selected one and sets channel C's view; the
// Convert and Tolerance views also show every group at full scale, leaving
// the type's own display ranges as they are.
void show_selected_family(LimitSubmode mode);

// --- Convert

struct ConvertCodes {
    int data, upper, lower;
};
// The codes of the selected curve's family; false when it has none.
bool convert_family(int group, int curve, ConvertCodes& codes);
// Menu ids of the six conversions.
enum ConvertIds {
    ID_CONVERT_UPPER_TO_DATA = 32844,
    ID_CONVERT_LOWER_TO_DATA = 32845,
    ID_CONVERT_DATA_TO_UPPER = 32843,
    ID_CONVERT_DATA_TO_LOWER = 32842,
    ID_CONVERT_DATA_MINUS_UPPER = 32835,
    ID_CONVERT_LOWER_MINUS_DATA = 32836,
};
// Runs a conversion on the selected family; the draw mode that follows
// (1 after a copy into a limit, else 0).
int run_conversion(LoadedType& loaded, int command_id);

// --- Scale Window

enum class ScaleCommand { RangeUp, RangeDown, WindowUp, WindowDown };
// Applies the command to the families the selected group and curve name;
// false when none.
bool scale_window_command(LoadedType& loaded, ScaleCommand command);

// --- Tolerance

// The limit block (offset in upper/lower_limit_x) of a family; -1 for none.
int tolerance_block(int group, int curve);
// Adds the loaded pair to the limits at `block` (clamped).
void add_tolerance(LoadedType& loaded, int block);

struct ToleranceState {
    int add_on = 0, add2_on = 0, add3_on = 0, delete_on = 0;
    std::string tol_name;  // 12 characters, "" when none is loaded
};
// Reads the pair; nothing changes unless both curves were read.
bool load_tolerance(LoadedType& loaded, ToleranceState& s, const std::string& name);
// Stores the selected family's limits as the pair `name`; fatal on a
// failed write.
void save_tolerance(LoadedType& loaded, const std::string& name);
// Asks, then deletes the loaded pair; true when it was deleted.
bool delete_tolerance(ToleranceState& s, ui::Window* owner);
