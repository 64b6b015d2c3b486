#pragma once
// Long work of a window (a unit test, a measurement) off the GUI thread: the
// window keeps painting and queued calls run, but no key, mouse or close
// reaches it until the work is done.

#include <functional>

namespace ui {

// Runs `work` on a thread of its own and returns when it has finished (an
// exception it throws comes back here). The thread is joined before the
// call returns, so nothing it uses can be gone while it runs.
void run_on_worker(const std::function<void()>& work);
// True while run_on_worker waits for its work.
bool worker_running();

// Queues `call` for the GUI thread, from any thread; calls queued from one
// thread run in the order they were queued, and all calls queued by a
// run_on_worker work have run when run_on_worker returns.
void post_to_gui(std::function<void()> call);

}  // namespace ui
