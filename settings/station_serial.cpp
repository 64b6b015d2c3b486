/*
 * Takes the first word of the station file that begins with a digit, stores it as the serial
 * number if it passes the length and digit test, and names it in an error box otherwise. The
 * setting is cleared first, so each early or failed exit leaves 0.
 */
#include "settings/station_serial.h"

#include <cstdio>
#include <string>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"

using namespace settings;

int load_instrument_serial(std::string_view home) {
    g_app.instrument_serial = 0;
    std::FILE* f = sys::open_file(home_file(home, kStationSerialFile), "r");
    if (!f) return 0;
    WordReader words(f);
    std::string word;
    while (words.next(80, word)) {
        // "sn=210001" gives the number after its "=".
        if (const std::size_t eq = word.rfind('='); eq != std::string::npos) word.erase(0, eq + 1);
        // Words such as "sn", or a lone "=" that is empty by now, are passed over; the first word
        // with a leading digit ends the search, good or bad.
        if (word.empty() || word[0] < '0' || word[0] > '9') continue;
        if (word.size() <= 9 && word.find_first_not_of("0123456789") == std::string::npos)
            g_app.instrument_serial = leading_int(word);
        else
            // Never a part of it: a serial number cut or wrapped names another
            // instrument's calibration.
            show_error(std::string("ERROR: ") + kStationSerialFile + ": the serial number " + word +
                       " is not a number of at most nine digits.\nThe program goes on without "
                       "a serial number.");
        break;
    }
    std::fclose(f);
    return g_app.instrument_serial;
}
