#include "engine/analysis_state.h"

#include "typedb/globals.h"

CaptureView g_capture_view;
std::atomic<int> g_analysis_done{1};
int g_analysis_points = 0, g_analysis_system = 0, g_analysis_step = 0;
double g_c_level_exact[MAX_POINTS];
double g_c2_level_exact[MAX_POINTS];
double g_pulse_level = 0;
int g_sync_offset = 0;
int g_sync_allowance = 0;
WorkBuffers g_work_buffers;
int g_work_buffer_length = 0;

int mux_ring(int mux) {
    switch (mux) {
        case 11:
        case 21:
            return 0;
        case 12:
        case 22:
            return 1;
        case 13:
        case 23:
            return 3;
        default:
            return -1;
    }
}

int channel_a_ring(int s) {
    const int r = mux_ring(g_setup.channel_options.MUX[s][0]);
    return r < 0 ? 0 : r;
}
