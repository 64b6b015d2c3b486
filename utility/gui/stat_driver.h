#pragma once
// The statistics utility: the statistics file and one of its types chosen,
// then a job on that type's records (mode 0) or their conversion to text
// (mode 1). What reading records changes is put back on every way out.

namespace ui {
class Window;
}

inline constexpr int kProcessStatistics = 0;
inline constexpr int kConvertStatistics = 1;

void run_stat_data_utility(ui::Window* main, int mode);
