#pragma once
// Program-wide state of the curve and limit operations.

#include <cstdint>

#include "typedb/type_setup.h"
#include "typedb/typedb_state.h"

// The point edit under way in a graph view.
struct PointEditState {
    // Offset in curve codes that the current point edit has applied; the part
    // moves carry it over the points the cursor passes.
    std::int16_t move_step = 0;
    // 1 once a part move gave the point the move step.
    std::int16_t point_marks[500]{};
    // Point at which the last point or part edit started.
    std::int16_t moved_point = 0;
};

struct CurvesState {
    // Results of the last sensitivity fit, read by the evaluation: the shift in
    // curve codes applied to channel A (0 when none) and the point of SEN_FREQ.
    std::int16_t fit_shift = 0;
    std::int16_t sen_point = 0;

    // [s][g]: 1 once the smoothing of group g of system s counted for its limits.
    std::int16_t limits_smoothed[SYSTEM_COUNT][GROUP_COUNT]{};

    // [g]: the data smoothing last applied to the measured curve of group g.
    std::int16_t group_smoothing[GROUP_COUNT]{};

    // The test system of the running test, 1..3 in multi-system operation (0 or
    // 1 with one system); the run sets it, the operations work on its slot.
    std::int16_t system_number = 0;

    PointEditState point_edit;

    // [g]: 1 while a view shows group g of the first system at range and
    // offset 0; the type keeps its own scale for when the view closes or the
    // type is saved.
    std::int16_t full_scale[GROUP_COUNT]{};

    // 1 while a view holds the pulse of the first system's first step off:
    // what measures or draws sees no pulse there; the type keeps its PULS_ON
    // for when the view closes or the type is saved.
    std::int16_t pulse_held_off = 0;

    void reset() { *this = CurvesState{}; }
};
extern CurvesState g_curves;

// PULS_ON of step k of system s as what measures or draws sees it: the
// type's own, or 0 while a view holds the pulse off. Inline: the plotter
// reads it for every point.
inline std::int16_t pulse_on(const LoadedType& loaded, int k, int s) {
    return k == 0 && s == 0 && g_curves.pulse_held_off != 0 ? std::int16_t{0}
                                                            : loaded.setup.PULS_ON[k][s];
}

// Holds the first system's pulse off from hold() to release(), then puts
// back what was held before.
class PulseHold {
  public:
    PulseHold() = default;
    // A view that ends by another way than its own close gives the pulse back too.
    ~PulseHold() { release(); }
    PulseHold(const PulseHold&) = delete;
    PulseHold& operator=(const PulseHold&) = delete;

    void hold() {
        if (held_) return;
        saved_ = g_curves.pulse_held_off;
        g_curves.pulse_held_off = 1;
        held_ = true;
    }
    void release() {
        if (!held_) return;
        g_curves.pulse_held_off = saved_;
        held_ = false;
    }

  private:
    std::int16_t saved_ = 0;
    bool held_ = false;
};
