#pragma once
// The panels of the processed groups: system 0's enabled groups replaced by
// the statistics utility's groups for as long as a layout or a plot runs.

#include <cstdint>
#include <cstring>

#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

class ProcessedGroups {
  public:
    ProcessedGroups() {
        std::memcpy(kept_, g_typedb.loaded.setup.group_enabled[0], sizeof kept_);
        std::memcpy(g_typedb.loaded.setup.group_enabled[0], g_utility.stat_groups, sizeof kept_);
    }
    ~ProcessedGroups() { std::memcpy(g_typedb.loaded.setup.group_enabled[0], kept_, sizeof kept_); }
    ProcessedGroups(const ProcessedGroups&) = delete;
    ProcessedGroups& operator=(const ProcessedGroups&) = delete;

  private:
    std::int16_t kept_[GROUP_COUNT];
};
