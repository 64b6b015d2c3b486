#include "run/gui/run_cursor_window.h"

#include "app/boxes.h"

void start_run_cursor_window(ui::Window&) {
    message_box("Run - Cursor is not available in this version of the program.", " Z950",
                BoxIcon::Information);
}
