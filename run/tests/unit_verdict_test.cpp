/*
 * Checks the verdict and the repeat rules on their own, without tables, files or a station. The
 * first test changes a record or a global and asks unit_approved and band_class_approved for the
 * outcome. The second plays lists of passes through rejected_pass_repeats and end_of_pass_repeats
 * until the latter ends the unit. These functions work on global state, so it is reset around each
 * test and before each case.
 */
#include "run/unit_verdict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine_state.h"
#include "run/evaluate.h"
#include "run/run_state.h"

namespace {

class UnitVerdict : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        std::memset(run_state.test_fail_flags, 0, sizeof run_state.test_fail_flags);
        run_state.band2_accepted = run_state.band3_accepted = 0;
        engine_state.polarity_failed = 0;
        run_state.repeat_state = run_state.reject_repeat_done = run_state.noise_repeat_active =
            run_state.noise_repeat_counter = 0;
    }
};

TEST_F(UnitVerdict, ApprovedOnlyWhenEveryTestPassed) {
    // A unit fails through a mask bit, a '1' in a verdict character or a global. Acceptance covers
    // its own band only: FAIL_BAND2 with band3_accepted stays rejected. The QR bit does not reject
    // when qr_char is '0'.
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain pointer, so a change can reach only its
        // record and the globals.
        void (*change)(UnitRecord&);
        bool approved;
    } cases[] = {
        {"clean", [](UnitRecord&) {}, true},
        {"channel D", [](UnitRecord& r) { r.fail_mask = FAIL_D; }, false},
        {"2nd band accepted",
         [](UnitRecord& r) { r.fail_mask = FAIL_BAND2, run_state.band2_accepted = 1; }, true},
        {"2nd band", [](UnitRecord& r) { r.fail_mask = FAIL_BAND2, run_state.band3_accepted = 1; },
         false},
        {"3rd band accepted",
         [](UnitRecord& r) { r.fail_mask = FAIL_BAND3, run_state.band3_accepted = 1; }, true},
        {"C2", [](UnitRecord& r) { r.fail_mask = FAIL_C2; }, false},
        {"R-23", [](UnitRecord& r) { r.fail_mask = FAIL_R23; }, false},
        {"QR bit, character passed", [](UnitRecord& r) { r.fail_mask = FAIL_QR, r.qr_char = '0'; },
         true},
        {"QR character", [](UnitRecord& r) { r.qr_char = '1'; }, false},
        {"R frequency limits", [](UnitRecord& r) { r.r_char = '1'; }, false},
        {"R frequency limits passed", [](UnitRecord& r) { r.r_char = '0'; }, true},
        {"Sen-4", [](UnitRecord& r) { r.sen_char[3] = '1'; }, false},
        {"Ave-2", [](UnitRecord& r) { r.ave_char[1] = '1'; }, false},
        {"polarity", [](UnitRecord&) { engine_state.polarity_failed = 1; }, false},
        {"resonance", [](UnitRecord& r) { r.resonance_verdict = 1; }, false},
        {"F-Ave flag", [](UnitRecord&) { run_state.test_fail_flags[15] = 1; }, false},
        {"loudness", [](UnitRecord& r) { r.loud_char = '1'; }, false},
    };
    for (const Case& c : cases) {
        // A flag left by the case before, such as polarity_failed, would reject the next record
        // too.
        reset();
        UnitRecord r;
        c.change(r);
        EXPECT_EQ(unit_approved(r), c.approved) << c.what;
    }
    run_state.test_fail_flags[6] = 1;
    EXPECT_EQ(band_class_approved(), 0);
    run_state.band2_accepted = 1;
    EXPECT_EQ(band_class_approved(), 1);
    run_state.test_fail_flags[6] = 0;
    // band2_accepted is still 1 here, yet with flag 6 cleared it does not cover flags 13 and 14.
    run_state.test_fail_flags[13] = run_state.test_fail_flags[14] = 1;
    EXPECT_EQ(band_class_approved(), 0);
}

// One pass as the unit measures it: approved, or rejected with or without
// ambient noise and C2.
enum Pass { ok, reject, noise, c2 };

struct Unit {
    int measured = 0;
    bool approved = false;
};

// Plays the part of the unit loop: each pass is judged, then end_of_pass_repeats says whether
// another is due. The rules are a copy, so noise_state can change from pass to pass.
Unit run_unit(const std::vector<Pass>& passes, RejectRules rules) {
    Unit u;
    bool c2_stop = false;
    for (Pass p : passes) {
        ++u.measured;
        u.approved = p == ok;
        if (u.approved) {
            // An approved pass skips the reject rules and sets the state itself; it ends the unit
            // even when a noise repeat was pending, as in {noise, ok}.
            run_state.repeat_state = 2;
        } else {
            UnitRecord r;
            r.fail_mask = p == c2 ? FAIL_C2 : FAIL_A;
            rules.noise_state = p == noise ? 2 : 0;
            rejected_pass_repeats(r, rules, c2_stop);
        }
        if (!end_of_pass_repeats()) return u;
    }
    // Reached only when the rules ask for more passes than the list holds.
    ADD_FAILURE() << "still repeating after " << passes.size() << " passes";
    return u;
}

TEST_F(UnitVerdict, RepeatRules) {
    // Six passes are more than the largest count allows, which is four, so the rules and not the
    // list must end the unit.
    const std::vector<Pass> noisy(6, noise);
    // A pass left over in a list is deliberate: {c2, ok} with the C2 stop must end at 1 and never
    // see the ok, while without the stop the same list ends approved at 2.
    struct Case {
        const char* what;
        std::vector<Pass> passes;
        bool noise_on, p67, p68;
        int count;
        int measured;
        bool approved;
    } cases[] = {
        {"no repeat", {reject}, true, false, false, 0, 1, false},
        {"noise, count text 1", noisy, true, false, false, 0, 2, false},
        {"noise, count text 2", noisy, true, false, false, 1, 2, false},
        {"noise, count text 3", noisy, true, false, false, 2, 3, false},
        {"noise, count text 4", noisy, true, false, false, 3, 4, false},
        {"noise check off", noisy, false, false, false, 3, 1, false},
        {"noise gone, reject stands", {noise, reject}, true, false, false, 3, 2, false},
        {"noise gone, approved", {noise, ok}, true, false, false, 3, 2, true},
        {"repeat on reject, twice rejected",
         {reject, reject, reject},
         false,
         true,
         false,
         0,
         2,
         false},
        {"repeat on reject, then approved", {reject, ok}, false, true, false, 0, 2, true},
        {"C2 stop, no repeat", {c2, ok}, false, true, true, 0, 1, false},
        {"C2 stop over a pending noise repeat", {noise, c2, ok}, true, false, true, 3, 2, false},
        {"C2 without stop repeats", {c2, ok}, false, true, false, 0, 2, true},
    };
    for (const Case& c : cases) {
        reset();
        const Unit u = run_unit(c.passes, {c.noise_on, 0, c.p67, c.p68, c.count});
        EXPECT_EQ(u.measured, c.measured) << c.what;
        EXPECT_EQ(u.approved, c.approved) << c.what;
        // However the unit ended, no repeat state may remain for the next one.
        EXPECT_EQ(run_state.repeat_state, 0) << c.what;
        EXPECT_EQ(run_state.reject_repeat_done + run_state.noise_repeat_active, 0) << c.what;
    }
}

}  // namespace
