#pragma once
// Values of the measurement that the evaluation and the result records read.
// The measurement engine owns them; the program's start-up installs their
// sources. Not installed: 0.

struct RunLinks {
    // The Re of the unit: the engine leaves the pulse level there, the curve
    // preparation turns it into ohm.
    double* measured_re = nullptr;
    // The unclamped levels of channels C and C2 per point.
    const double* c_level_exact = nullptr;
    const double* c2_level_exact = nullptr;
    // The engine's clearing of THD and harmonic points above its analysis
    // limit (buffer 0 input_data).
    void (*clear_points_above_limit)(int system, int buffer, int step) = nullptr;
    void (*clear_harmonic_points_above_limit)(int system, int buffer, int step) = nullptr;
    // 1 when the last measurement found the wrong polarity.
    short (*polarity_failed)() = nullptr;
    // The operator's number in the ID code list (1..), 0 when no operator
    // is known. Result files name the operator by it, never by the code.
    int (*operator_number)() = nullptr;
    // The adaptive limits of a type loaded into a system at a chain step:
    // their setup record, and when they are on, the saved and shifted limits.
    void (*load_adaptive_limits)(const char* type_name, int system, int step) = nullptr;
    // An approved unit of a type whose adaptive limits are on: its curves are
    // taken into the type's averages and run counts.
    void (*learn_adaptive_limits)(const char* type_name, int system, int step) = nullptr;
};

double measured_re();
short polarity_failed();
// The operator as the result files name him: "ID 7" (blank when unknown),
// blank padded to `width` characters, not terminated.
void operator_field(char* out, int width);
