#pragma once
// Type entries of the change log LOG\V7_LOG.TXT: why a stored type was
// touched, by whom, and (when it is saved over its stored records) what
// differs, stored value first; a type whose curves or limits change is backed
// up into the LOG tables first. The file and the framing the entries share
// with the global-settings entries are in app/change_log_file.h.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/change_log_file.h"

struct LoadedType;

namespace ui {
class Window;
}

namespace changelog {

class EntryWriter;

// Work file of a type entry, in the current directory.
inline constexpr std::string_view kTypeWorkFile = "V7_TMP1.TXT";

// Warns once when any of the change log and the LOG copies of V7SETUP and
// V7CURVE is longer than 10,000,000 bytes. Missing files are skipped.
void check_log_size(ui::Window* owner, std::string_view home);

// Why a type entry is written.
enum ChangeReason : int {
    REASON_SAVE = 0,         // a save over the stored type (also a single-curve delete)
    REASON_SAVE_MASTER = 2,  // the master curve saved
    REASON_SAVE_BEST_FIT = 3,
    REASON_DELETE = 10,
    REASON_MEDIA_COPY = 11,
    REASON_RENAME = 12,
    REASON_IMPORT = 13,
    REASON_RESTORE_NEW = 14,   // restored from a backup as a type not stored
    REASON_RESTORE_OVER = 15,  // restored over the stored type
    REASON_CALIBRATION = 20,   // the compensation curve calibrated
};

// Writes one entry for the type before its stored records change; the "new"
// side of every comparison is the in-memory setup of system 0, chain step 0,
// but for a calibration of the type another system holds: its compensation
// curve is compared with that system's. `new_name`
// is read for a rename only; `log_tables_open` is 1 when the caller holds the
// eight LOG copies open; `curve_kind` names a single curve being deleted (1,
// 17, 19, 20, 22) or is 0.
//
// False when the entry could not be written or the backup it needed failed:
// both are reported, and the caller must not go on with the change the entry
// guards (a save, a delete, an overwrite).
bool write_change_log(LoadedType& loaded, const char* type_name, int reason, const char* new_name,
                      int log_tables_open, int curve_kind);
// The same with lines of the caller's own after the reason lines: an import
// names there what it did not take as written.
bool write_change_log(LoadedType& loaded, const char* type_name, int reason, const char* new_name,
                      int log_tables_open, int curve_kind, std::span<const std::string> notes);

// The adaptive kinds (bit k for kind k) whose limit curves in system 0
// differ from the stored type's, found as an entry finds them but with
// nothing written, so that a save can ask about them before it logs. The
// working curve buffers are left as an entry's comparison leaves them.
std::uint16_t changed_ai_limit_kinds(LoadedType& loaded, const char* type_name);

}  // namespace changelog
