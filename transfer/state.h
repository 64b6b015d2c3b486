#pragma once
// Program-wide state of the type transfer: the choices of the last export
// and what the import keeps between its look-ups.

#include <cstdint>
#include <string>

#include "transfer/media_tables.h"

inline constexpr int kImportRowSize = 500;

struct TypeTransferState {
    // 0 nothing, 1 the selected type, 2 every type.
    std::int16_t export_choice = 0;
    // 1 for the first type of an export: its writers start their files anew.
    std::int16_t first_flag = 1;
    // 1 ';', else ','.
    std::int16_t delimiter_choice = 0;
    // 1 breaks the curve rows after point 126.
    std::int16_t line_length_choice = 0;
    // The progress text of the running export ("Type name: %s\nRecord no: %d").
    std::string progress_text;
    // The number of types the last export wrote.
    int exported_count = 0;

    // The values of the last curve row found, each kept within
    // CURVE_ROW_VALUE_LOWEST..CURVE_ROW_VALUE_HIGHEST.
    double import_row_buffer[kImportRowSize] = {};
    // How many values the conversions to points took at the edge of the
    // scale, lying well beyond it.
    int points_beyond_scale = 0;
    // The microphone sensitivities of the inputs 11, 12, 13, 21, 22, 23 as the
    // last import read them (dB re 1 V/Pa, positive).
    double spl_sensitivity_import[6] = {};

    // The media set in use by the Reference Utility.
    MediaTables media;

    void reset() { *this = TypeTransferState{}; }
};

extern TypeTransferState g_transfer;
