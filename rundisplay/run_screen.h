#pragma once
// The Run Mode window's texts as a list of opaque text cells on the Run grid,
// so that what the window shows can be checked without a display. The view
// paints the cells (rundisplay/gui) in the order they were made.

#include <cstdint>
#include <string>
#include <vector>

#include "graph/canvas.h"
#include "rundisplay/rundisplay_state.h"
#include "typedb/type_setup.h"

struct LoadedType;

namespace rundisplay {

inline constexpr graph::Rgb kBlack{0, 0, 0};
inline constexpr graph::Rgb kWhite{255, 255, 255};
inline constexpr graph::Rgb kGrey{127, 127, 127};
inline constexpr graph::Rgb kGreen{0, 255, 0};
inline constexpr graph::Rgb kYellow{255, 255, 0};
inline constexpr graph::Rgb kRed{255, 0, 0};

enum class RunFont { Graph, Large, Banner };

struct RunCell {
    int x = 0, y = 0;
    std::string text;
    graph::Rgb text_colour = kBlack;
    graph::Rgb back_colour = kWhite;
    RunFont font = RunFont::Graph;
};

// The 640 x 350 grid scaled to the view: width and height are the stored
// client width + 4 and client height + 52.
struct RunGrid {
    std::int16_t width = 640, height = 350;
    int cu() const { return width * 8 / 640; }
    int ru() const { return height * 16 / 350; }
    int cu7() const { return width * 7 / 640; }
    int ru14() const { return height * 14 / 350; }
    // From 653 on the larger fonts.
    bool large() const { return height > 652; }
};
RunGrid run_grid_for_client(int client_width, int client_height);

// The banners and the verdict, value and totals tables: what the result area
// and the View command hide.
void clear_run_banner_flags(RunDisplayFlags& f);
// Every flag that selects a table or a banner; the header, the result area and
// the view mode stay.
void clear_run_table_flags(RunDisplayFlags& f);

inline constexpr int kRunTestFlags = 34;

// What the drawing reads of the unit on the screen; the Run view fills it
// from the run core's state before each paint.
struct RunScreenState {
    int system = 0;          // 0..2
    int displayed_step = 0;  // 0..3
    int chain_count = 0;     // 0..3
    int system_number = 1;   // 1..3, the system of the running test
    std::int16_t test_fail[kRunTestFlags] = {};
    std::int16_t step_fail[CHAIN_STEPS][kRunTestFlags] = {};
    double slope_value[CHAIN_STEPS] = {};
    int slope_measured[CHAIN_STEPS] = {};
    char serial_text[CHAIN_STEPS][17] = {};
    int serial_written[CHAIN_STEPS] = {};
    int serial_selected[CHAIN_STEPS] = {};
    std::int16_t q_x100 = 0;  // 0 or below: no Q found
    double ebp = 0.0;         // 0: not computed
    // Per step, how often test k was active (test k at index k).
    std::int16_t step_test_counts[CHAIN_STEPS][kRunTestFlags] = {};
    // 1 Z-res frequency, 2 Z-res level, 3 / 4 Z-min, 7 / 8 R2.
    double stat_last_value[CHAIN_STEPS][9] = {};
    int stat_ohm_units[CHAIN_STEPS] = {};
    // Units tested, approved and rejected per step and system.
    int stat_tested[CHAIN_STEPS][SYSTEM_COUNT] = {};
    int stat_approved[CHAIN_STEPS][SYSTEM_COUNT] = {};
    int stat_rejected[CHAIN_STEPS][SYSTEM_COUNT] = {};
    // Units rejected by test k per step and system.
    int stat_rejects[CHAIN_STEPS][SYSTEM_COUNT][33] = {};
    // A channel-A failure accepted in the second or third band.
    int band2_accepted = 0, band3_accepted = 0;
    int step_band2_accepted[CHAIN_STEPS][SYSTEM_COUNT] = {};
    int step_band3_accepted[CHAIN_STEPS][SYSTEM_COUNT] = {};
    int noise_check_hidden = 0;  // 1: the noise check's verdict is not shown
    int polarity_failed = 0;
    // The type of each chain step (the header of the result area).
    char chain_type_names[CHAIN_STEPS][NAME_SIZE] = {};
    // A_VALID.., A_LIN_LOG.. and F1_TYPE.. of the type loaded at each step.
    std::int16_t step_channel_valid[CHAIN_STEPS][4] = {};
    std::int16_t step_lin_log[CHAIN_STEPS][4] = {};
    std::int16_t step_filter_type[CHAIN_STEPS][4] = {};
    // The type judges the R point at each step (by its window or its
    // frequency limits), as the run decides it: the R row stands there.
    bool r_test_judged[CHAIN_STEPS] = {};
};

class RunPicture {
  public:
    explicit RunPicture(RunGrid grid) : grid_(grid) {}
    const RunGrid& grid() const { return grid_; }
    const std::vector<RunCell>& cells() const { return cells_; }
    void text(int x, int y, std::string text, graph::Rgb fg = kBlack, graph::Rgb bg = kWhite,
              RunFont font = RunFont::Graph);
    // The last cell drawn at (x, y), or nullptr: a later text covers an earlier one.
    const RunCell* at(int x, int y) const;
    // The last cell whose text is `text`, or nullptr.
    const RunCell* find(const std::string& text) const;

  private:
    RunGrid grid_;
    std::vector<RunCell> cells_;
};

// x of grid column 34 plus three character widths.
int description_column(const RunGrid& grid);
std::string compensation_note(const LoadedType& loaded, int step, int system);
// An 18-character banner text: a configured label centred, cut at 18.
std::string centred_banner(const char* label);
// "%6.3f" below 100, else "%6.2f".
std::string format_slope(double slope);

// The R2 rows of the impedance values: the R window with its limits.
bool r2_rows_shown(const TypeSetup& t, int step, int s);

// "Screen statistics" (p16) and the impedance rows (p81).
bool screen_statistics_on();
bool impedance_rows_on();
// "%3.1f" right-aligned in five characters.
std::string format_percent(double percent);

void draw_type_header(const LoadedType& loaded, RunPicture& pic, int kind,
                      const RunScreenState& unit, int step);
void draw_approved_banner(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit);
void draw_rejected_banner(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit);
void draw_slope_values(RunPicture& pic, const RunScreenState& unit);
// The table form of the Number line.
void draw_serial_numbers(RunPicture& pic, const RunScreenState& unit);

// Where the verdict tables put each test: its label and its value cell share
// the row. Columns 0..3 are the channel groups A..D; rows count from the
// start row o (grid row o + 11). The level block stands apart.
struct TableEntry {
    int column = 0, row = 0, test = 0;
    const char* label = "";
};
struct TablePlan {
    int o = 0;
    bool tall = false;
    std::vector<TableEntry> entries;
};
TablePlan single_table_plan(const LoadedType& loaded, const RunScreenState& unit);
TablePlan chain_table_plan(const RunScreenState& unit);

// The label columns of the verdict tables; both return the start row o.
int draw_verdict_table(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit);
int draw_verdict_table_b(RunPicture& pic, const RunScreenState& unit);
void draw_zres_values_b(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit,
                        int o);
void draw_zres_values(RunPicture& pic, const RunScreenState& unit, int step, int o);
// Verdict colour of a value cell.
enum class CellKind { Passed, Failed, BandAccepted, Inactive };
// The running reject percentage of test k at the step: "%5.1f"; "***.*" for
// an inactive test.
std::string reject_percent_text(const RunScreenState& unit, int test, int step, CellKind kind);
// The value cells of one step beside the verdict tables: table A for a run
// without the chain function, table B one narrow column per chain step.
void draw_value_table_a(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit,
                        int step);
void draw_value_table_b(RunPicture& pic, const RunScreenState& unit, int step);
// The Ave 1 / Ave 2 and F-Ave / Grp tables of the results kept per step.
void draw_run_ave_table(RunPicture& pic, const RunScreenState& unit);
void draw_run_fave_table(RunPicture& pic, const RunScreenState& unit);
void draw_totals(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit, int step);

// What the compact verdict blocks need of the graph's panel layout: the
// character height, the upper-left panel's top and bottom, the lower row's
// top, the right column's left edge and the plot area's bottom.
struct PanelGeometry {
    int ch = 0, qt = 0, qb = 0, lt = 0, l1 = 0, ab = 0;
    int ql = 0, qr = 0, ar = 0;  // upper-left panel's sides, plot area's right
};
PanelGeometry panel_geometry_from_graph();
inline constexpr graph::Rgb kDarkGreen{0, 127, 0};
inline constexpr graph::Rgb kMaroon{127, 0, 0};
// The compact verdict blocks beside the graph panels: channel 0 all, 1..4
// one channel alone; step -1 the unit under test, else a chain step.
void draw_compact_result_row(const LoadedType& loaded, RunPicture& pic, const PanelGeometry& geo,
                             const RunScreenState& unit, int channel, int step);

// Above and below the result area's panels: the slope of step t and the
// Number line.
void draw_slope_line(RunPicture& pic, const PanelGeometry& geo, const RunScreenState& unit,
                     int step);
void draw_serial_numbers_in_area(RunPicture& pic, const PanelGeometry& geo,
                                 const RunScreenState& unit);

// The table layout of the Run Mode view under the display flags, in the
// view's fixed order (the parts of the order drawn here).
RunPicture paint_run_tables(const LoadedType& loaded, const RunGrid& grid,
                            const RunScreenState& unit);

}  // namespace rundisplay
