#pragma once
// Program-wide state of the Run window's display: the tables and banners it
// shows and the level tests of the last unit. One object, one reset.

#include <cstdint>

#include "typedb/type_setup.h"

namespace rundisplay {

struct RunDisplayFlags {
    std::int16_t header_kind = -1;  // 3 single-system, 4 multi-system, -1 none
    int verdict_table = 0;
    int approved_banner = 0;
    int approved_band_class = 0;
    int rejected_banner = 0;
    int value_table = 0;
    int chain_verdict_table = 0;
    int chain_value_tables = 0;
    int totals_first = 0, totals_second = 0, totals_third = 0, totals_last = 0;
    int result_area = 0;
    int view_mode = 0;
    int fave_table = 0, ave_table = 0;
    int slope_values = 0;
};

}  // namespace rundisplay

struct RundisplayState {
    rundisplay::RunDisplayFlags flags;
    // The flags the result view puts back when it ends.
    rundisplay::RunDisplayFlags saved_flags;

    // Results of the last unit, written only by the level tests. The Ave
    // results carry no system: each unit replaces those of the previous one.
    std::int16_t ave_valid[CHAIN_STEPS][2]{};
    double ave_value[CHAIN_STEPS][2]{};
    double ave_upper[CHAIN_STEPS][2]{};
    double ave_lower[CHAIN_STEPS][2]{};
    std::int16_t fave_group_valid[SYSTEM_COUNT][CHAIN_STEPS]{};
    std::int16_t fave_limit_valid[SYSTEM_COUNT][CHAIN_STEPS]{};
    float fave_value[SYSTEM_COUNT][CHAIN_STEPS]{};
    std::int16_t fave_group[CHAIN_STEPS][SYSTEM_COUNT]{};
    double fave_upper[CHAIN_STEPS][SYSTEM_COUNT]{};
    double fave_lower[CHAIN_STEPS][SYSTEM_COUNT]{};

    void reset() { *this = RundisplayState{}; }
};
extern RundisplayState g_rundisplay;
