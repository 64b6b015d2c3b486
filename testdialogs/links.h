#pragma once
// Services of the run built on top of the test-parameter dialogs: the curves
// shown relative to their reference channel. The shell installs every entry
// into g_testdialogs_links at start-up (see app/link_table.h).

#include <string>
#include <vector>

#include "app/link_table.h"

struct LoadedType;

struct TestDialogsLinks {
    // pass 0 input_data, 1 input_data_2; chain step.
    void (*make_thd_relative_curve)(const LoadedType& loaded, int pass, int step) = missing_link;
    void (*make_hi2_relative_curve)(const LoadedType& loaded, int pass, int step) = missing_link;
};

extern TestDialogsLinks g_testdialogs_links;

// The start-up installs the whole table at once.
void install_testdialogs_links(const TestDialogsLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_testdialogs_links();
