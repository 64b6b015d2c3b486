#pragma once
// The six extra tests whose curves are drawn over a channel panel: phase,
// THD, noise check, Bl, Hi-2 and R-23.

#include "typedb/type_setup.h"

struct LoadedType;

struct ExtraTest {
    int group;                    // own TestGroup
    StepInt TypeSetup::*enable;   // P_ON ..
    StepInt TypeSetup::*channel;  // P_CH ..
    int* own_panel;               // 0: also drawn over its channel's panel
    int first;                    // first curve code
    int last;                     // last code of the ordinary graphs
    int last_statistics;          // last code in the statistics views; 0 none there
};

// In the order phase, THD, noise check, Bl, Hi-2, R-23.
inline constexpr int EXTRA_TEST_COUNT = 6;
const ExtraTest* extra_tests();
const ExtraTest& extra_test_of_group(int group);  // group 5..10

bool extra_test_on(const LoadedType& loaded, const ExtraTest& t, int system, int step);
// On, drawn over channel panels, and over channel `channel`.
bool extra_test_over(const LoadedType& loaded, const ExtraTest& t, int system, int step,
                     int channel);
// Whether `code` is one of the test's codes for the window kind (2: the
// statistics views of the Utility mode).
bool extra_test_holds(const ExtraTest& t, int code, int window_kind);
