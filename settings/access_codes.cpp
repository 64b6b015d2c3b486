/*
 * Turns access codes from plain text into scrambled fixed-size records and back, and checks typed
 * codes against them. The function codes are mixed with a key byte computed from the manager code
 * in g_settings, so they read back correctly only under the manager code they were written with.
 * To change the manager code, the lists must therefore be read before the change and written again
 * after it. check_access_code loads the manager code itself; the list reader and writer use
 * whatever is in memory. Both function-code readers walk the file through open_code_file and
 * next_record, while the writers build all the bytes in memory before replacing a file.
 */
#include "settings/access_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sys/bytes.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"

using namespace settings;

// The first byte alone rules out a scrambled code: scramble_manager_rule doubles bytes above 31,
// which gives even results, and leaves the others at 31 or less, so 255 cannot come out.
const unsigned char kManagerCodeInitialPattern[kMaxCodeLength] = {
    255, 105, 149, 205, 205, 167, 71,  117, 205, 185, 227, 111,
    131, 9,   169, 95,  211, 15,  137, 37,  51,  229, 95,  55};

namespace {

// The program's own scramble tables; only the lowest byte of a function-code
// entry has an effect.
const std::int32_t kManagerTable[kMaxCodeLength] = {55,  51,  178, 105, 55, 115, 13, 89,
                                                    8,   47,  109, 74,  54, 198, 76, 120,
                                                    128, 195, 9,   11,  7,  166, 36, 86};

const std::int32_t kFunctionTable[kCodeListCount][kMaxCodeLength] = {
    {98, 11,  206, 221, 171, 68,  88,  18,  188, 70,  234, 62,
     46, 246, 125, 24,  41,  109, 122, 170, 193, 123, 18,  62},
    {160, 44, 184, 2,   17, 89,  250, 169, 189, 251, 169, 188,
     86,  12, 128, 113, 44, 178, 35,  43,  78,  157, 36,  145},
    {157, 148, 232, 107, 100, 153, 233, 146, 27,  59,  108, 239,
     155, 64,  146, 217, 237, 209, 42,  203, 171, 178, 48,  252},
    {130, 28,  105, 206, 223, 40,  250, 243, 32, 213, 40,  79,
     102, 138, 152, 123, 37,  153, 93,  147, 2,  142, 168, 75},
    {246, 51,  221, 176, 45, 20,  12,  31,  137, 220, 43, 56,
     89,  204, 90,  81,  81, 100, 221, 150, 196, 216, 72, 166},
    {213, 185, 122, 14,  232, 9,   118, 70,  181, 136, 199, 175,
     196, 120, 142, 116, 67,  166, 51,  131, 67,  50,  202, 2},
    {189, 127, 230, 240, 29,  248, 241, 39, 209, 75, 34,  27,
     50,  137, 164, 29,  193, 73,  251, 11, 118, 97, 131, 75},
    {230, 224, 29, 96,  79,  171, 191, 150, 180, 35,  115, 186,
     219, 229, 89, 204, 204, 176, 62,  225, 67,  180, 113, 41},
};

constexpr int kManagerCodeKind = 10;

// Low byte first, the order in which the readers take the fields apart.
void put_u16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// A short read counts as failure, so a cut file is never taken for a whole record.
bool read_exact(std::FILE* f, unsigned char* buf, std::size_t n) {
    return std::fread(buf, 1, n, f) == n;
}

// The key byte that mixes the stored manager code into the function codes.
unsigned manager_key_byte() {
    // Averages the scrambled bytes, rounded down: 10, 20 and 33 give 63 / 3 = 21. Without a
    // manager code the key is 0 and only the list's table scrambles. The clamp keeps a bad length
    // inside the buffer.
    int n = std::clamp(g_settings.manager_code_length, 0, kMaxCodeLength);
    if (n == 0) return 0;
    unsigned sum = 0;
    for (int i = 0; i < n; ++i) sum += g_settings.manager_code[i];
    return (sum / n) % 256;
}

bool valid_list(int list) {
    return list >= 0 && list < kCodeListCount;
}

// Opens Z950-X.BIN and checks its header; the byte count in `remaining`.
std::FILE* open_code_file(std::string_view home, long long& remaining) {
    // On success the caller owns the open file, placed at the first record, and must close it; on
    // failure it is closed here.
    std::FILE* f = sys::open_file(home_file(home, kAccessCodeFile), "rb");
    if (!f) return nullptr;
    unsigned char head[6];
    if (!read_exact(f, head, sizeof head) || sys::get16(head) != kCodeFileVersion) {
        std::fclose(f);
        return nullptr;
    }
    remaining = sys::get32(head + 2);
    return f;
}

// length is taken from the file as it stands and may exceed kMaxCodeLength, so callers must check
// it before they use code.
struct CodeRecord {
    int list = -1;  // -1: a record of no list, already skipped
    bool disabled = false;
    int length = 0;
    unsigned char code[kMaxCodeLength] = {};
};

// Reads the next record; false at the end of the walk.
bool next_record(std::FILE* f, long long& remaining, CodeRecord& rec) {
    if (remaining <= 0) return false;
    unsigned char head[4];
    if (!read_exact(f, head, sizeof head)) return false;
    unsigned id = sys::get16(head);
    unsigned length = sys::get16(head + 2);
    // Callers reuse one record for the whole walk; the reset puts list back to -1 for a record
    // that is skipped.
    rec = CodeRecord{};
    if (id >= 11 && id < 11 + kCodeListCount) {
        // The fixed 27 bytes after the head: one flag byte, two length bytes and 24 code bytes.
        // The record's own length field is not used for these ids.
        unsigned char body[kAccessCodeRecordSize - 4];
        if (!read_exact(f, body, sizeof body)) return false;
        rec.list = static_cast<int>(id - 11);
        rec.disabled = body[0] == 1;
        rec.length = static_cast<int>(sys::get16(body + 1));
        std::memcpy(rec.code, body + 3, kMaxCodeLength);
        remaining -= kAccessCodeRecordSize;
    } else {
        // A record with another id is passed over by its own length field, so the records behind
        // it are still found.
        if (std::fseek(f, static_cast<long>(length), SEEK_CUR) != 0) return false;
        remaining -= 4 + static_cast<long long>(length);
    }
    return true;
}

}  // namespace

int read_manager_code(std::string_view home) {
    std::FILE* f = sys::open_file(home_file(home, kManagerCodeFile), "rb");
    if (!f) return 1;
    unsigned char rec[kManagerCodeRecordSize];
    int result = 1;
    // Only the first 8 bytes are needed to tell the kind; the rest, the length at 8 and the code
    // at 10, is read for kind 10 alone. A length over 24 keeps the result at 1 and leaves
    // g_settings as it was.
    if (read_exact(f, rec, 8) && sys::get16(rec) == kCodeFileVersion) {
        if (sys::get16(rec + 4) != kManagerCodeKind) {
            result = 0;  // another kind: nothing to take
        } else if (read_exact(f, rec + 8, kManagerCodeRecordSize - 8) &&
                   sys::get16(rec + 8) <= kMaxCodeLength) {
            g_settings.manager_code_length = static_cast<int>(sys::get16(rec + 8));
            std::memcpy(g_settings.manager_code, rec + 10, kMaxCodeLength);
            g_settings.manager_code[kMaxCodeLength] = 0;
            result = 0;
        }
    }
    std::fclose(f);
    return result;
}

int write_manager_code(std::string_view home) {
    // A code file the user made read-only stays as it is.
    if (sys::read_only_file(home_file(home, kManagerCodeFile))) return 1;
    auto bytes = sys::read_all(home_file(home, kManagerCodeFile));
    if (!bytes) return 1;
    // Starts from the existing bytes so that the head and anything behind the 34-byte record
    // survive; only the 26 bytes from offset 8 are exchanged.
    std::string out = *bytes;
    if (out.size() < static_cast<std::size_t>(kManagerCodeRecordSize))
        out.resize(kManagerCodeRecordSize, '\0');
    std::string field;
    put_u16(field,
            static_cast<unsigned>(std::clamp(g_settings.manager_code_length, 0, kMaxCodeLength)));
    field.append(reinterpret_cast<const char*>(g_settings.manager_code), kMaxCodeLength);
    out.replace(8, field.size(), field);
    if (kept_held(home, kManagerCodeFile, out, "wb")) return 0;
    return replace_file_in_home(home, kManagerCodeFile, out, "wb") == ReplaceResult::Done ? 0 : 1;
}

bool is_manager_code_set() {
    // Compares all 24 bytes whatever the stored length, so the answer means something only once
    // the code has been read into memory.
    return std::memcmp(g_settings.manager_code, kManagerCodeInitialPattern, kMaxCodeLength) != 0;
}

namespace {

// Doubling modulo 256 loses the top bit, so there is no way back to the plain text. "A" in first
// place gives (65 - 32 + 55) * 2 = 176. length must not exceed kMaxCodeLength, the size of the
// table.
int scramble_manager_rule(unsigned char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] > 31)
            text[i] = static_cast<unsigned char>(((text[i] - 32 + kManagerTable[i]) * 2) % 256);
    return length;
}

}  // namespace

int scramble_manager_code() {
    g_settings.manager_code[kMaxCodeLength] = 0;
    // Measured before scrambling, because a scrambled byte can be zero: "i" in first place gives
    // (105 - 32 + 55) * 2 = 256, stored as 0.
    g_settings.manager_code_length = static_cast<int>(
        strnlen(reinterpret_cast<const char*>(g_settings.manager_code), kMaxCodeLength));
    return scramble_manager_rule(g_settings.manager_code, g_settings.manager_code_length);
}

int scramble_code_text(std::string& text) {
    // Characters after the 24th stay unscrambled and are not counted in the result.
    int n = static_cast<int>(std::min<std::size_t>(text.size(), kMaxCodeLength));
    return scramble_manager_rule(reinterpret_cast<unsigned char*>(text.data()), n);
}

int scramble_code(std::string& code, int list) {
    if (!valid_list(list)) return 0;
    unsigned m = manager_key_byte();
    int n = static_cast<int>(std::min<std::size_t>(code.size(), kMaxCodeLength));
    for (int i = 0; i < n; ++i) {
        unsigned c = static_cast<unsigned char>(code[i]);
        // With key 21, "A" at the start of list 0 becomes 65 - 32 + 98 + 21 = 152. Bytes up to 31
        // stay as they are.
        if (c > 31) code[i] = static_cast<char>((c - 32 + kFunctionTable[list][i] + m) % 256);
    }
    return n;
}

int descramble_code(unsigned char* stored, int length, int list) {
    if (!valid_list(list)) return 0;
    unsigned m = manager_key_byte();
    int n = std::clamp(length, 0, kMaxCodeLength);
    // Undoes scramble_code for characters above 31: 152 - 98 - 21 + 32 = 65. A difference below
    // zero wraps as unsigned, and the remainder by 256 still comes out right.
    for (int i = 0; i < n; ++i)
        stored[i] =
            static_cast<unsigned char>((stored[i] - kFunctionTable[list][i] - m + 32) % 256);
    return n;
}

namespace {

// The file's head: its version and the byte count after the count.
std::string code_file_head(std::uint32_t count) {
    std::string head(6, '\0');
    head[0] = static_cast<char>(kCodeFileVersion);
    sys::put32(reinterpret_cast<unsigned char*>(head.data()) + 2, count);
    return head;
}

// One list's record of a scrambled code.
std::string code_record(const std::string& scrambled, int list) {
    std::string rec;
    put_u16(rec, static_cast<unsigned>(list + 11));
    put_u16(rec, kAccessCodeRecordSize - 4);
    // Every record repeats its list's flag; a list without codes has no record and so leaves no
    // flag in the file.
    rec += static_cast<char>(g_settings.code_list_disabled[list] == 1 ? 1 : 0);
    std::string code = scrambled.substr(0, kMaxCodeLength);
    put_u16(rec, static_cast<unsigned>(code.size()));
    // Padded after the length is stored, so the record keeps its 31 bytes and the reader still
    // knows where the code ends.
    code.resize(kMaxCodeLength, '\0');
    return rec + code;
}

}  // namespace

// Appends to the lists without clearing them. The manager code must already be in memory, or the
// codes come out wrong. A file that ends early still returns 0 with the records read so far.
int read_access_code_records(std::string_view home, CodeLists& lists) {
    long long remaining = 0;
    std::FILE* f = open_code_file(home, remaining);
    if (!f) return 1;
    CodeRecord rec;
    while (next_record(f, remaining, rec)) {
        if (rec.list < 0) continue;
        // Taken before the length check, so a garbled record still sets the flag; the list's last
        // record decides.
        g_settings.code_list_disabled[rec.list] = rec.disabled ? 1 : 0;
        if (rec.length > kMaxCodeLength) continue;  // garbled: no code to show
        descramble_code(rec.code, rec.length, rec.list);
        lists[rec.list].emplace_back(reinterpret_cast<const char*>(rec.code), rec.length);
    }
    std::fclose(f);
    return 0;
}

int check_access_code(std::string_view home, std::string_view code, int list) {
    // Loaded first, since descramble_code takes its key from the manager code.
    if (read_manager_code(home) != 0) return 1;
    long long remaining = 0;
    std::FILE* f = open_code_file(home, remaining);
    if (!f) return 1;
    CodeRecord rec;
    int result = 0;
    // Stops at the first match, so the flag then comes from the records up to that one.
    while (result == 0 && next_record(f, remaining, rec)) {
        if (rec.list != list) continue;
        g_settings.code_list_disabled[list] = rec.disabled ? 1 : 0;
        if (rec.length > kMaxCodeLength) continue;
        descramble_code(rec.code, rec.length, list);
        if (code.size() == static_cast<std::size_t>(rec.length) &&
            std::memcmp(code.data(), rec.code, code.size()) == 0)
            result = 2;
    }
    std::fclose(f);
    return result;
}

// Uses the manager code in memory, so a caller loads it first, as check_access_code does. Garbled
// records take no place, and a code listed twice gives its first place.
int access_code_position(std::string_view home, std::string_view code, int list) {
    if (list < 0 || list >= kCodeListCount) return 0;
    CodeLists lists;
    if (read_access_code_records(home, lists) != 0) return 0;
    const auto& codes = lists[list];
    const auto at = std::find(codes.begin(), codes.end(), code);
    return at == codes.end() ? 0 : static_cast<int>(at - codes.begin()) + 1;
}

CodeListsWrite write_access_code_lists(std::string_view home, const CodeLists& lists) {
    // A code file the user made read-only stays as it is.
    if (sys::read_only_file(home_file(home, kAccessCodeFile))) return CodeListsWrite::NotCreated;
    std::string records;
    for (int list = 0; list < kCodeListCount; ++list)
        for (const std::string& plain : lists[list]) {
            // A copy, because scrambling works in place and the caller's lists must stay plain.
            std::string code = plain;
            scramble_code(code, list);
            records += code_record(code, list);
        }
    // The stored count is the record bytes plus 2: three codes make 93 bytes, so it is 95.
    // next_record thus ends such a file on the failed read after the last record.
    const std::string bytes =
        code_file_head(static_cast<std::uint32_t>(records.size() + 2)) + records;
    if (kept_held(home, kAccessCodeFile, bytes, "wb")) return CodeListsWrite::Done;
    switch (replace_file_in_home(home, kAccessCodeFile, bytes, "wb")) {
        case ReplaceResult::Done:
            return CodeListsWrite::Done;
        case ReplaceResult::CannotCreate:
            return CodeListsWrite::NotCreated;
        case ReplaceResult::WriteFailed:
        case ReplaceResult::Held:
            break;
    }
    return CodeListsWrite::WriteFailed;
}
