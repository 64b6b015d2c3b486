/*
 * Checks a loaded type before it is stored and gathers the reasons against it as sentences. The
 * sweep is judged first, from start, stop and points together, then the held values of five field
 * tables are tested. A failed sweep does not end the checks, so one call reports what both of them
 * find.
 */
#include "transfer/type_faults.h"

#include <cstdio>
#include <span>

#include "adaptive/tables.h"
#include "engine/sweep_plan.h"
#include "typedb/fave_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/record.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace {

std::string sweep_fault(const TypeSetup& t) {
    const int start = t.START_FREQ[0];
    const long end = t.END_FREQ[0];
    char why[160];
    // The tests run in this order so that one cause is named: a start of 3 Hz with an end of 2 Hz
    // is reported as below 5 Hz, not as above its end.
    if (start < 5)
        std::snprintf(why, sizeof why, "the start frequency %d Hz is below 5 Hz", start);
    else if (end < start)
        std::snprintf(why, sizeof why,
                      "the start frequency %d Hz lies above the end frequency %ld Hz", start, end);
    else
        std::snprintf(why, sizeof why,
                      "the start frequency, end frequency and test points give no sweep");
    return why;
}

}  // namespace

std::vector<std::string> type_value_faults(const LoadedType& loaded) {
    std::vector<std::string> faults;
    const TypeSetup& t = loaded.setup;
    if (!sweep_plannable(t.START_FREQ[0], t.END_FREQ[0], t.POINT[0]))
        faults.push_back(sweep_fault(t));

    // The field locators hand out writable members; here they are only read.
    LoadedType& held = const_cast<LoadedType&>(loaded);
    const SetupReadContext cx{max_frequency(), system_select_per_type(), pc_sound_monitor_on()};
    // The table below keeps the addresses of this value and of cx, so both must outlive the loop.
    const int base = phase_delay_base();
    const struct {
        std::span<const FieldDef> fields;
        const void* station;
    } tables[] = {{setup_fields(), &cx},
                  {fave_fields(), nullptr},
                  {s_ave_fields(), nullptr},
                  {ph_setup_fields(), &base},
                  {ai_setup_fields(), nullptr}};
    for (const auto& table : tables)
        for (const FieldValue& v : held_faults(table.fields, {&held, 0, 0, table.station}))
            faults.push_back(describe(v));
    return faults;
}
