/*
 * Ties the button ids of two choosers to limit family codes and tells which families can be
 * offered. The answer is worked out from the settings of system 0 at each call, so a changed setup
 * shows at the next query.
 */
#include "modes/limit_choosers.h"

#include "typedb/globals.h"

const ChooserButton kIncludeButtons[kChooserButtons] = {
    {1424, 1},  {1425, 2},  {1426, 3},  {1427, 4},  {1429, 7},  {1430, 8}, {1432, 9},
    {1810, 10}, {1811, 11}, {2081, 12}, {1433, 13}, {2484, 14}, {1428, 5}, {1431, 6},
};
const ChooserButton kResetButtons[kChooserButtons] = {
    {1815, 1},  {2083, 2},  {1816, 3},  {1817, 4},  {1818, 7},   {1821, 8}, {1819, 9},
    {1820, 10}, {1823, 11}, {1824, 12}, {1049, 13}, {37663, 14}, {2082, 5}, {1822, 6},
};

bool chooser_code_offered(int code) {
    const TypeSetup& t = g_setup;
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
            // Codes count from 1 and groups from 0: code 3 reads group_enabled[0][2].
            return t.group_enabled[0][code - 1] == 1;
        case 7:
        case 8:
            return t.group_enabled[0][0] == 1 && g_extra_limits_on[0][0] == 1;
        case 9:
            return g_c2_available[0] == 1;
        case 10:
            return t.P_ON[0][0] == 1;
        case 11:
            return t.T_ON[0][0] == 1;
        case 12:
            return t.N_ON[0][0] == 1;
        case 13:
            return t.B_ON[0][0] == 1;
        case 14:
            return t.R23_ON[0][0] == 1;
        default:
            // Codes 5 (all) and 6 (cancel) end here, offered whatever the type uses.
            return true;
    }
}
