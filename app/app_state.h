#pragma once
// Program-wide state that every subsystem may read (program folder, dialog
// and menu variants, instrument serial, the frames' placement), and the small
// rules over it that need no window.

#include <string>

// The program folder, taken at start-up (no trailing backslash).
extern char g_home_path[260];
// Resource variant of every dialog (0, 1, 2: 8, 10 or 12 point).
extern int g_dialog_variant;
// Scale of the owner-drawn menus; 0 keeps the plain menus.
extern int g_menu_scale;
// Which of the three toolbar resources the frames load.
extern int g_toolbar_variant;
// Caption painting of frames and dialogs; 0: plain captions.
extern int g_frame_caption_style;
extern int g_dialog_caption_style;
// 1 after the main window's picture was loaded and after each resize: the
// view measures its client area at the next paint.
extern int g_main_view_resized;

// The program-wide fonts, fixed pitch, by face, height and weight. A positive
// height asks for the character cell, a negative one for the character
// height, in the logical units of the device that draws with it.
struct ProgramFont {
    const char* face = "";
    int height = 0;
    int weight = 0;  // 0 until start-up makes the font
};
extern ProgramFont g_banner_font, g_large_run_font, g_graph_font, g_page_font_large,
    g_page_font_small, g_print_font, g_print_bold_font;

// What the font-size setting 0..4 (100 % to 150 %) gives.
struct FontSizeValues {
    int variant;      // dialogs, menus and toolbars
    int cell_width;   // character cell of the graph and report texts
    int cell_height;  // also the height of g_graph_font
    int large_run_height;
    int print_height;
};
FontSizeValues font_size_values(int setting);
// g_dialog_variant, g_menu_scale, g_toolbar_variant, the caption styles and
// the heights of the fonts from the setting.
void derive_font_size_values(int setting);
// The seven fonts, for the sizes derive_font_size_values chose.
void make_program_fonts();

// Serial number of the connected instrument; 0 for none.
extern int g_instrument_serial;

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
extern MainPlacement g_main_placement;

constexpr int kShowCmdNormal = 1;
constexpr int kShowCmdMaximized = 3;

// The resource id of a dialog's variant for g_dialog_variant.
int dialog_resource(int variant0, int variant1, int variant2);

// " Z950  sn " and the serial number when it is 1 or more.
std::string main_window_title(int serial);

// The rule of keep_frame_placement once the frame's placement has been read
// into g_main_placement.current: brings both records into step and returns
// true when the current record must be applied back to the frame.
bool reconcile_main_placement();
