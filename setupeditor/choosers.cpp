/*
 * Supplies the buttons and dialog resources of two choosers and decides which of their buttons can
 * be pressed. Each table pairs the control ids of one dialog with a shared set of codes, so the
 * same init_chooser serves both: it walks the span it is given and asks chooser_code_enabled about
 * each code. The answers come from the flags of the loaded type alone, so the type has to be
 * loaded before a chooser is set up.
 */
#include "setupeditor/choosers.h"
#include "app/dialog_resource.h"
#include "resources/setup_store_ids.h"

#include "app/app_state.h"
#include "typedb/typedb_state.h"

namespace {

constexpr ChooserButton kInclude[] = {
    {ids::include_limits::kChannelA, CHOOSE_A},    {ids::include_limits::kChannelB, CHOOSE_B},
    {ids::include_limits::kChannelC, CHOOSE_C},    {ids::include_limits::kChannelD, CHOOSE_D},
    {ids::include_limits::kSecond, CHOOSE_SECOND}, {ids::include_limits::kThird, CHOOSE_THIRD},
    {ids::include_limits::kC2, CHOOSE_C2},         {ids::include_limits::kPhase, CHOOSE_PHASE},
    {ids::include_limits::kThd, CHOOSE_THD},       {ids::include_limits::kNoise, CHOOSE_NOISE},
    {ids::include_limits::kBl, CHOOSE_BL},         {ids::include_limits::kR23, CHOOSE_R23},
    {ids::include_limits::kAll, CHOOSE_ALL},       {ids::include_limits::kCancel, CHOOSE_CANCEL},
};
// Carries the same codes in the same order as kInclude; only the control ids differ.
constexpr ChooserButton kReset[] = {
    {ids::reset_limits::kChannelA, CHOOSE_A},    {ids::reset_limits::kChannelB, CHOOSE_B},
    {ids::reset_limits::kChannelC, CHOOSE_C},    {ids::reset_limits::kChannelD, CHOOSE_D},
    {ids::reset_limits::kSecond, CHOOSE_SECOND}, {ids::reset_limits::kThird, CHOOSE_THIRD},
    {ids::reset_limits::kC2, CHOOSE_C2},         {ids::reset_limits::kPhase, CHOOSE_PHASE},
    {ids::reset_limits::kThd, CHOOSE_THD},       {ids::reset_limits::kNoise, CHOOSE_NOISE},
    {ids::reset_limits::kBl, CHOOSE_BL},         {ids::reset_limits::kR23, CHOOSE_R23},
    {ids::reset_limits::kAll, CHOOSE_ALL},       {ids::reset_limits::kCancel, CHOOSE_CANCEL},
};

}  // namespace

std::span<const ChooserButton> include_chooser_buttons() {
    return kInclude;
}
std::span<const ChooserButton> reset_chooser_buttons() {
    return kReset;
}

int include_chooser_resource() {
    return dialog_resource(ids::include_limits::kDialog);
}
int reset_chooser_resource() {
    return dialog_resource(ids::reset_limits::kDialog);
}

bool chooser_code_enabled(const LoadedType& loaded, ChooserCode code) {
    const auto channel = [&](int g) { return loaded.setup.group_enabled[0][g] == 1; };
    switch (code) {
        case CHOOSE_A:
        case CHOOSE_B:
        case CHOOSE_C:
        case CHOOSE_D:
            // Relies on the codes of A to D being consecutive: CHOOSE_C is 3, which gives group 2.
            return channel(code - CHOOSE_A);
        case CHOOSE_SECOND:
        case CHOOSE_THIRD:
            // These two belong to channel A, so they need its group enabled besides the extra
            // limits.
            return channel(0) && loaded.extra_limits_on[0][0] == 1;
        case CHOOSE_C2:
            return loaded.c2_available[0] == 1;
        case CHOOSE_PHASE:
            return loaded.setup.P_ON[0][0] == 1;
        case CHOOSE_THD:
            return loaded.setup.T_ON[0][0] == 1;
        case CHOOSE_NOISE:
            return loaded.setup.N_ON[0][0] == 1;
        case CHOOSE_BL:
            return loaded.setup.B_ON[0][0] == 1;
        case CHOOSE_R23:
            return loaded.setup.R23_ON[0][0] == 1;
        case CHOOSE_ALL:
        case CHOOSE_CANCEL:
            return true;
    }
    return false;
}

short init_chooser(const LoadedType& loaded, DialogControls& c,
                   std::span<const ChooserButton> buttons) {
    for (const ChooserButton& b : buttons) c.enable(b.id, chooser_code_enabled(loaded, b.code));
    // Starting from Cancel means that a dialog closed without a button press changes nothing.
    return CHOOSE_CANCEL;
}
