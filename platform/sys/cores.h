#pragma once
// How many processors this program may run on.

namespace sys {

// The processors the program is allowed to run on (a narrower affinity than
// the machine counts), at least 1.
int usable_cores();

}  // namespace sys
