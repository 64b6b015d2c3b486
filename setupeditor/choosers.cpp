#include "setupeditor/choosers.h"

#include "app/app_state.h"
#include "typedb/globals.h"

namespace {

constexpr ChooserButton kInclude[] = {
    {1424, CHOOSE_A},      {1425, CHOOSE_B},      {1426, CHOOSE_C},  {1427, CHOOSE_D},
    {1429, CHOOSE_SECOND}, {1430, CHOOSE_THIRD},  {1432, CHOOSE_C2}, {1810, CHOOSE_PHASE},
    {1811, CHOOSE_THD},    {2081, CHOOSE_NOISE},  {1433, CHOOSE_BL}, {2484, CHOOSE_R23},
    {1428, CHOOSE_ALL},    {1431, CHOOSE_CANCEL},
};
constexpr ChooserButton kReset[] = {
    {1815, CHOOSE_A},      {2083, CHOOSE_B},      {1816, CHOOSE_C},  {1817, CHOOSE_D},
    {1818, CHOOSE_SECOND}, {1821, CHOOSE_THIRD},  {1819, CHOOSE_C2}, {1820, CHOOSE_PHASE},
    {1823, CHOOSE_THD},    {1824, CHOOSE_NOISE},  {1049, CHOOSE_BL}, {37663, CHOOSE_R23},
    {2082, CHOOSE_ALL},    {1822, CHOOSE_CANCEL},
};

}  // namespace

std::span<const ChooserButton> include_chooser_buttons() {
    return kInclude;
}
std::span<const ChooserButton> reset_chooser_buttons() {
    return kReset;
}

int include_chooser_resource() {
    return dialog_resource(2476, 2477, 2478);
}
int reset_chooser_resource() {
    return dialog_resource(2516, 2518, 2483);
}

bool chooser_code_enabled(ChooserCode code) {
    const auto channel = [](int g) { return g_setup.group_enabled[0][g] == 1; };
    switch (code) {
        case CHOOSE_A:
        case CHOOSE_B:
        case CHOOSE_C:
        case CHOOSE_D:
            return channel(code - CHOOSE_A);
        case CHOOSE_SECOND:
        case CHOOSE_THIRD:
            return channel(0) && g_extra_limits_on[0][0] == 1;
        case CHOOSE_C2:
            return g_c2_available[0] == 1;
        case CHOOSE_PHASE:
            return g_setup.P_ON[0][0] == 1;
        case CHOOSE_THD:
            return g_setup.T_ON[0][0] == 1;
        case CHOOSE_NOISE:
            return g_setup.N_ON[0][0] == 1;
        case CHOOSE_BL:
            return g_setup.B_ON[0][0] == 1;
        case CHOOSE_R23:
            return g_setup.R23_ON[0][0] == 1;
        case CHOOSE_ALL:
        case CHOOSE_CANCEL:
            return true;
    }
    return false;
}

short init_chooser(DialogControls& c, std::span<const ChooserButton> buttons) {
    for (const ChooserButton& b : buttons) c.enable(b.id, chooser_code_enabled(b.code));
    return CHOOSE_CANCEL;
}
