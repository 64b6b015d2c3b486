#pragma once
// Values and services of the measurement engine, the operator list and the
// adaptive limits that the evaluation and the result records read. The shell
// installs every entry into g_run_links at start-up (see app/link_table.h).

#include <string>
#include <vector>

#include "app/link_table.h"

struct LoadedType;

struct RunLinks {
    // The Re of the unit: the engine leaves the pulse level there, the curve
    // preparation turns it into ohm.
    double* measured_re = nullptr;
    // The unclamped levels of channels C and C2 per point.
    const double* c_level_exact = nullptr;
    const double* c2_level_exact = nullptr;
    // The engine's clearing of THD and harmonic points above its analysis
    // limit (buffer 0 input_data).
    void (*clear_points_above_limit)(const LoadedType& loaded, int system, int buffer,
                                     int step) = missing_link;
    void (*clear_harmonic_points_above_limit)(const LoadedType& loaded, int system, int buffer,
                                              int step) = missing_link;
    // 1 when the last measurement found the wrong polarity.
    short (*polarity_failed)() = missing_link;
    // The operator's number in the ID code list (1..), 0 when no operator
    // is known. Result files name the operator by it, never by the code.
    int (*operator_number)() = missing_link;
    // The adaptive limits of a type loaded into a system at a chain step:
    // their setup record, and when they are on, the saved and shifted limits.
    void (*load_adaptive_limits)(LoadedType& loaded, const char* type_name, int system,
                                 int step) = missing_link;
    // An approved unit of a type whose adaptive limits are on, stored in all
    // of its files: its curves are taken into the type's averages and run
    // counts. Empty, or when the tables could not take them, what the unit's
    // box says of it (the averages then as they were before the unit).
    std::string (*learn_adaptive_limits)(LoadedType& loaded, const char* type_name, int system,
                                         int step) = missing_link;
};

extern RunLinks g_run_links;

// The start-up installs the whole table at once.
void install_run_links(const RunLinks& links);
// The names of the installed table's entries that are missing.
std::vector<std::string> missing_run_links();

// The engine's Re; 0 while no value is linked (tests).
double measured_re();
short polarity_failed();
// The operator as the result files name him: "ID 7" (blank when unknown),
// blank padded to `width` characters, not terminated.
void operator_field(char* out, int width);
