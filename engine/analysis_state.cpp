/*
 * Maps multiplexer settings to capture rings, with -1 marking a setting that selects none until
 * channel_a_ring turns it into ring 0.
 */
#include "engine/analysis_state.h"

#include "typedb/typedb_state.h"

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

int channel_a_ring(const LoadedType& loaded, int s) {
    const int r = mux_ring(loaded.setup.channel_options.MUX[s][0]);
    return r < 0 ? 0 : r;
}
