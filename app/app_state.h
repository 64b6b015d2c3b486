#pragma once
// Program-wide state that every subsystem may read (program folder, dialog
// and menu variants, instrument serial, the frames' placement), and the small
// rules over it that need no window.

#include <string>
#include <vector>

#include "app/read_repairs.h"

// The program-wide fonts, fixed pitch, by face, height and weight. A positive
// height asks for the character cell, a negative one for the character
// height, in the logical units of the device that draws with it.
struct ProgramFont {
    const char* face = "";
    int height = 0;
    int weight = 0;  // 0 until start-up makes the font
};

// What the font-size setting 0..4 (100 % to 150 %) gives.
struct FontSizeValues {
    int variant;      // dialogs, menus and toolbars
    int cell_width;   // character cell of the graph and report texts
    int cell_height;  // also the height of g_app.graph_font
    int large_run_height;
    int print_height;
};
FontSizeValues font_size_values(int setting);
// g_app.dialog_variant, g_app.menu_scale, g_app.toolbar_variant, the caption styles and
// the heights of the fonts from the setting.
void derive_font_size_values(int setting);
// The seven fonts, for the sizes derive_font_size_values chose.
void make_program_fonts();

// A window placement as the program keeps it: show command (1 normal,
// 3 maximised) and the normal rectangle in screen coordinates.
struct WindowPlacement {
    int length = 44;
    int flags = 0;
    int show_cmd = 1;
    int min_x = -1, min_y = -1;
    int max_x = -1, max_y = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool same_normal_rect(const WindowPlacement& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    void copy_normal_rect(const WindowPlacement& o) {
        left = o.left;
        top = o.top;
        right = o.right;
        bottom = o.bottom;
    }
};

// The placement the main window and the mode windows share, and the copy
// that keep_frame_placement keeps of the last normal placement.
struct MainPlacement {
    WindowPlacement current;
    WindowPlacement saved;
};

constexpr int kShowCmdNormal = 1;
constexpr int kShowCmdMaximized = 3;

struct AppState {
    // The program folder, taken at start-up (no trailing backslash).
    char home_path[260] = {};
    // Resource variant of every dialog (0, 1, 2: 8, 10 or 12 point).
    int dialog_variant = 0;
    // Scale of the owner-drawn menus; 0 keeps the plain menus.
    int menu_scale = 0;
    // Which of the three toolbar resources the frames load.
    int toolbar_variant = 0;
    // Caption painting of frames and dialogs; 0: plain captions.
    int frame_caption_style = 0;
    int dialog_caption_style = 0;

    ProgramFont banner_font, large_run_font, graph_font, page_font_large, page_font_small,
        print_font, print_bold_font;
    // What derive_font_size_values chose.
    FontSizeValues font_size = font_size_values(0);

    // Serial number of the connected instrument; 0 for none.
    int instrument_serial = 0;

    MainPlacement main_placement;

    // The folder chosen last in a file dialog or the folder browser this run
    // ("C:\V7\DATA"): where the next one opens when its caller names none.
    std::string last_file_folder;

    // What the readers took otherwise than their files hold (app/read_repairs.h):
    // the lines that wait for the start-up to mend the change log, and those
    // named in this run (not named again).
    std::vector<changelog::RepairLine> repairs_waiting;
    std::vector<std::string> repairs_named;
    bool repair_log_open = false;

    // The type entries of the change of stored types under way, until it is
    // made (app/change_log_file.h).
    bool holding_type_entries = false;
    std::string held_type_entries;

    void reset() { *this = AppState{}; }
};
extern AppState g_app;

// The resource id of a dialog's variant for g_app.dialog_variant.
int dialog_resource(int variant0, int variant1, int variant2);

// " Z950  sn " and the serial number when it is 1 or more.
std::string main_window_title(int serial);

// The rule of keep_frame_placement once the frame's placement has been read
// into g_app.main_placement.current: brings both records into step and returns
// true when the current record must be applied back to the frame.
bool reconcile_main_placement();
