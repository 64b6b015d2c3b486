#include "transfer/state.h"

TypeTransferState g_transfer;
