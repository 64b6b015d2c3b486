/*
 * Defines the program-wide transfer state and registers the function resetting it.
 */
#include "transfer/state.h"

#include "app/state_resets.h"

TypeTransferState g_transfer;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(8, "transfer", [] { g_transfer.reset(); });
