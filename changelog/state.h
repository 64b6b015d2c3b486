#pragma once
// Program-wide state of the change log.

#include <cstdint>

#include "typedb/type_setup.h"

namespace changelog {

// Per adaptive-limit kind (Ch A..Ch D, C2, Phase, Thd, Bl, R-23): 1 when the
// last entry (or comparison) found that kind's limits changed. Cleared at the
// start of every entry.
extern std::int16_t g_ai_limits_changed[AI_KINDS];

enum AiKind : int { AI_CH_A, AI_CH_B, AI_CH_C, AI_CH_D, AI_C2, AI_PHASE, AI_THD, AI_BL, AI_R23 };

}  // namespace changelog
