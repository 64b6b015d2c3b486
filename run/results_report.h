#pragma once
// The Run Statistics Results report: for one chain step of a test system the
// type, the units tested, approved and rejected, and how many units each test
// the type runs rejected, with their shares of the units tested, as text
// lines in character columns and rows.

#include <cstdint>
#include <string>
#include <vector>

#include "run/run_stats.h"
#include "rundisplay/stat_table.h"

struct LoadedType;

struct ResultsReportData {
    bool chain = false;  // the chain function: a title line names the step
    int step = 0;
    std::string type_name;
    std::int32_t tested = 0, approved = 0, rejected = 0;
    std::int32_t rejects[kRejectCounters] = {};
    // Tests the type does not run get no line.
    bool active[kRejectCounters] = {};
};

// The count followed by blanks up to six characters.
std::string results_count_text(std::int32_t count);
// 100 x count / tested in single precision, "%3.2f%%" right-aligned in seven
// characters; seven blanks when the text is longer. No unit tested: 0.00%.
std::string results_share_text(std::int32_t count, std::int32_t tested);

std::vector<rundisplay::StatCell> build_results_report(const ResultsReportData& data);

// The running statistics of system s at chain step k, with the type loaded
// for the step (the system's own type when the chain function is off).
ResultsReportData results_report_data(const LoadedType& loaded, int system, int step);
