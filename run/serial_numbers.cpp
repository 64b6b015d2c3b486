/*
 * Moves the serial numbers on and back per chain step and system, and hands each new one to the
 * places that keep it. Advancing reads the kept text as a number, adds one and gives the result to
 * run_state, then to the serial memory file, then to the data and result files. Stepping back
 * changes run_state and the serial memory but does not rewrite stored records.
 */
#include "run/serial_numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "run/run_state.h"
#include "run/serial_memory.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/typedb_state.h"

namespace {

// Numbers wrap here: 9999999999999999 plus one becomes 0.
constexpr std::uint64_t kSerialLimit = 10'000'000'000'000'000ULL;  // 16 digits

int slot_index(int k) {
    return std::clamp(k, 0, CHAIN_STEPS - 1);
}

// Stops at the first character that is no digit, so an empty or blank-padded text counts as 0.
// Reducing at each digit keeps v * 10 within 64 bits.
std::uint64_t serial_value(const char* text) {
    std::uint64_t v = 0;
    for (const char* p = text; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        v = (v * 10 + static_cast<std::uint64_t>(*p - '0')) % kSerialLimit;
    return v;
}

void format_serial(std::uint64_t v, char (&out)[kSerialText]) {
    std::snprintf(out, sizeof out, "%llu", static_cast<unsigned long long>(v % kSerialLimit));
    zero_pad_serial_text(out, 16);
    pad_serial_text(out);
}

// On when option 18 is on, or when it is automatic and the type's SAVE has bit 4 set for the
// system.
bool result_file_on(const LoadedType& loaded, int s) {
    return global_option_on(18) || (global_option_auto(18) && (loaded.setup.SAVE[s] & 4));
}

}  // namespace

// Puts zeros in front until the leading digits, with the first other character if there is one,
// fill n places: with n = 5, "42" becomes "00042" and "12A" becomes "0012A". An empty text or one
// starting with character 27 stays as it is.
void zero_pad_serial_text(char* text, std::size_t size, int n) {
    if (text[0] == '\0' || text[0] == 27) return;
    const std::size_t len = strnlen(text, size);
    if (len >= size) return;
    std::size_t d = len;
    for (std::size_t i = 0; i < len; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            d = i + 1;
            break;
        }
    if (n <= 0 || d >= static_cast<std::size_t>(n)) return;
    const std::size_t at = static_cast<std::size_t>(n) - d;
    // The text is left unchanged when the shifted characters and their end would not fit.
    if (at + len + 1 > size) return;
    // The ranges can overlap, hence memmove; the extra character carries the end of the text
    // along.
    std::memmove(text + at, text, len + 1);
    std::memset(text, '0', at);
}

// Right-aligns the text in 16 places, so "42" gets 14 blanks in front. The buffer must hold 17
// characters.
void pad_serial_text(char* text) {
    const std::size_t len = strnlen(text, 16);
    if (len >= 16) return;
    std::memmove(text + 16 - len, text, len);
    std::memset(text, ' ', 16 - len);
    text[16] = '\0';
}

// An empty kept text counts as 0, so the first number given is 1.
void advance_serial_number(LoadedType& loaded, int s, int step) {
    const int k = slot_index(step);
    char text[kSerialText];
    format_serial(serial_value(run_state.unit_serials[k][s]) + 1, text);
    give_serial_number(loaded, text, s, k);
}

void give_serial_number(LoadedType& loaded, const char (&text)[kSerialText], int s, int step) {
    const int k = slot_index(step);
    std::memcpy(run_state.last_serial_text[k], text, kSerialText);
    std::memcpy(run_state.unit_serials[k][s], text, kSerialText);
    run_state.serial_advanced[k] = 1;
    remember_serial(g_app.home_path, loaded.type_name[s], k, serial_value(text));
    // 17 bytes are used: 0xFF and the 16 characters. The data file gets them all, the result file
    // only the characters.
    char block[35] = {};
    block[0] = static_cast<char>(0xFF);
    std::memcpy(block + 1, text, 16);
    store_serial_number(loaded, block, s, k);
}

void step_back_serial_number(const LoadedType& loaded, int s) {
    int read = -1;
    // The last match wins, so step 2 goes before 1 and 1 before 0, while step 3 is read only when
    // no other is flagged.
    for (int j : {3, 0, 1, 2})
        if (run_state.serial_step_flags[j] == 1) read = j;
    if (read < 0) return;
    const std::uint64_t v = serial_value(run_state.unit_serials[read][s]);
    char text[kSerialText];
    // Zero stays zero, since the unsigned value would otherwise wrap.
    format_serial(v > 0 ? v - 1 : 0, text);
    // All flagged steps get the same number, whatever each held before.
    for (int j = 0; j < CHAIN_STEPS; ++j)
        if (run_state.serial_step_flags[j] == 1) {
            std::memcpy(run_state.unit_serials[j][s], text, kSerialText);
            std::memcpy(run_state.last_serial_text[j], text, kSerialText);
            remember_serial(g_app.home_path, loaded.type_name[s], j, v > 0 ? v - 1 : 0);
        }
}

void store_serial_number(LoadedType& loaded, const char* block, int s, int slot) {
    const int k = slot_index(slot);
    write_dat_serial(loaded, s, k, reinterpret_cast<const unsigned char*>(block));
    if (!result_file_on(loaded, s)) return;
    write_result_serial(loaded, s, k, block + 1);
}

// unit_serials is kept, because the next number is counted on from it.
void clear_unit_serial_marks() {
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        run_state.last_serial_text[k][0] = '\0';
        run_state.serial_advanced[k] = 0;
        run_state.dat_record_stored[k] = 0;
        run_state.txt_serial_stored[k] = 0;
        run_state.txt_line_stored[k] = 0;
        run_state.dbf_record_stored[k] = 0;
    }
}

void write_stat_dbf(LoadedType& loaded, const UnitRecord& rec, int step) {
    if (!result_file_on(loaded, rec.system)) return;
    write_stat_result(loaded, rec, step);
}
