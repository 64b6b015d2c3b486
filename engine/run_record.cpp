#include "engine/run_record.h"

UnitRecord run_record;
std::int16_t g_polarity_failed = 0;
