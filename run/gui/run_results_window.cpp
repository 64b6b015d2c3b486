#include "run/gui/run_results_window.h"

#include "app/boxes.h"

void start_run_results_window(ui::Window&) {
    message_box("Run Statistics Results is not available in this version of the program.", " Z950",
                BoxIcon::Information);
}
