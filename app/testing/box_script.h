#pragma once
// A box backend for tests: answers boxes from a script in order and records
// every box shown. An unexpected box (none left in the script) fails the
// check that the test makes with `done()` / `unexpected()`.

#include <deque>
#include <string>
#include <vector>

#include "app/boxes.h"

class BoxScript : public BoxBackend {
  public:
    BoxScript();
    ~BoxScript() override;  // restores the previous backend and fatal exit

    // Queue the answer for the next box.
    BoxScript& answer(BoxAnswer a);

    BoxAnswer show(const BoxRequest& request) override;

    const std::vector<BoxRequest>& shown() const { return shown_; }
    // Boxes that came when the script had no answer left (answered Cancel/No).
    int unexpected() const { return unexpected_; }
    // True when every queued answer was used and nothing unexpected came.
    bool done() const { return answers_.empty() && unexpected_ == 0; }
    // Exit code a fatal box would have ended the program with, or -1.
    static int fatal_exit_code();

  private:
    std::deque<BoxAnswer> answers_;
    std::vector<BoxRequest> shown_;
    int unexpected_ = 0;
    BoxBackend* previous_;
    FatalExit previous_exit_;
};
