#include "engine/run_record.h"
