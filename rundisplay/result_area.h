#pragma once
// The result area of the Run Mode window: the graph panels of the displayed
// chain step with the pulse and band windows marked, the level-test results
// and the slope; with the title line, the Number line and the compact
// verdict blocks around it.

#include "graph/canvas.h"
#include "rundisplay/run_screen.h"

struct LoadedType;

namespace rundisplay {

// With the step's level readout on, the level of channel A at the
// sensitivity point after and before the fit's shift.
void draw_level_readout_if_enabled(const LoadedType& loaded, graph::Canvas& dc, int system,
                                   int step);
// The panels are drawn at once on `dc`; the texts go to `pic`.
void draw_verdict_banner_area(LoadedType& loaded, graph::Canvas& dc, RunPicture& pic,
                              const RunScreenState& unit);
// Everything the view shows in result-area mode, after the graph area was
// set to the view's client rectangle.
void draw_result_area(LoadedType& loaded, graph::Canvas& dc, RunPicture& pic,
                      const RunScreenState& unit);

}  // namespace rundisplay
