#pragma once
// The generator set-up of the Run window and of a run's type load, and the
// instrument's input path of a system before a measurement.

struct LoadedType;

// The sweep of system 0 (and of systems 1 and 2 with three systems), every
// generator silent; with one system, system 0's input path for step 0.
void prepare_run_generators(LoadedType& loaded);
// The sweep of system s alone; a system the Run entry did not read only
// when its sweep can be planned.
void prepare_system_generator(const LoadedType& loaded, int system);
// Multiplexers, ranges and supplies of system s at chain step k, sent to the
// instrument; a channel carrying the noise check's source reads that input
// at its range for this measurement only (the type is left as it was).
void set_channel_state(LoadedType& loaded, int system, int step);
