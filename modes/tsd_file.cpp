/*
 * Moves the Thiele & Small record between modes_state and a fixed-layout byte image on disk.
 * Saving copies the state into a TsdRecord, encodes it and replaces the target file in one step.
 * Loading runs the other way, through a size check, the decoder and a range check, and touches
 * modes_state only after all of them have passed. The encoder and the decoder share the offsets
 * and the field table, so a change to one needs the same change in the other.
 */
#include "modes/tsd_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/chosen_work.h"
#include "modes/modes_state.h"
#include "platform/sys/files.h"
#include "platform/sys/folder_rule.h"
#include "platform/sys/paths.h"
#include "settings/settings_state.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// The 52 doubles take 52 x 8 = 416 bytes. Two texts of 61 bytes bring the flags to 538, and three
// flags of 4 bytes end at 550, which is kTsdFileSize.
constexpr int kTextOffset = 416;
constexpr int kFlagOffset = kTextOffset + 2 * kTsTextSize;

// Shifting out the low byte first makes the file independent of the machine's byte order:
// 0x01020304 is written as 04 03 02 01.
void put_u32(unsigned char* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t get_u32(const unsigned char* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

// The length of a text held in a buffer of `size` bytes, at most size - 1.
size_t text_length(const char* text, size_t size) {
    // The search leaves out the last byte, so a 61-byte buffer without a terminator gives 60 and
    // there is still room for one.
    return static_cast<size_t>(std::find(text, text + size - 1, '\0') - text);
}

void put_text(unsigned char* out, const char* text) {
    const size_t n = text_length(text, kTsTextSize);
    // Clearing the whole field first supplies the terminator and keeps leftovers behind the text
    // in memory out of the file.
    std::memset(out, 0, kTsTextSize);
    std::memcpy(out, text, n);
}

void get_text(char* out, const unsigned char* in) {
    std::memcpy(out, in, kTsTextSize);
    // A file may fill all 61 bytes; the terminator has to be set before strlen runs, at the cost
    // of the 61st character.
    out[kTsTextSize - 1] = '\0';
    // Nothing after the terminator is kept in memory either.
    const size_t n = std::strlen(out);
    std::memset(out + n, 0, kTsTextSize - n);
}

std::string read_error(std::string_view path) {
    return "-tsd 1, ERROR in read " + std::string(path) + " file !!!";
}

std::string not_ts_file(std::string_view path) {
    return "-tsd 2, ERROR " + std::string(path) + " is not a Thiele Small data file !!!";
}

std::string number_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The values the program only takes from its input dialogs, with the range
// they allow there (0: not given). A result may be anything the methods
// compute, an infinity among them.
struct InputRange {
    TsField member;
    const char* label;
    double high;  // 0: no upper limit (a measured Re may lie above the typed one's)
};
constexpr InputRange kInputRanges[] = {
    {&ThieleSmallParams::Re, "Re (Ohm)", 0},
    {&ThieleSmallParams::diameter, "Diameter (mm)", 1000},
    {&ThieleSmallParams::delta_mass, "Mass (g)", 1000},
    {&ThieleSmallParams::box_volume, "Box Volume (L)", 1000},
};

// What the program cannot have written, named for the box; empty when none.
std::string value_out_of_range(const TsdRecord& r, const unsigned char* in) {
    for (const InputRange& f : kInputRanges) {
        const double v = r.params.*f.member;
        // A NaN fails v >= 0, and isfinite stops an infinity where there is no upper limit. Both
        // ends are allowed: a diameter of 1000 passes, 1000.5 does not.
        const bool ok = v >= 0 && std::isfinite(v) && (f.high == 0 || v <= f.high);
        if (!ok)
            return std::string("Its ") + f.label + " is " + number_text(v) +
                   ", where the program takes " +
                   (f.high == 0 ? std::string("0 or more") : "0 to " + number_text(f.high)) + ".";
    }
    constexpr const char* kFlags[3] = {"free-air", "mass", "box-volume"};
    for (int i = 0; i < 3; ++i) {
        // The flags are read from the raw bytes because decode_tsd has already turned every
        // nonzero value into 1.
        const std::uint32_t flag = get_u32(&in[kFlagOffset + 4 * i]);
        if (flag > 1)
            return std::string("Its ") + kFlags[i] + " method flag is " + std::to_string(flag) +
                   ", where the program writes 0 or 1.";
    }
    return {};
}

}  // namespace

std::array<unsigned char, kTsdFileSize> encode_tsd(const TsdRecord& r) {
    std::array<unsigned char, kTsdFileSize> out{};
    for (size_t i = 0; i < kTsFields.size(); ++i) {
        // The bit pattern is copied, not converted, so no digit is lost. With the low half first,
        // 1.0 (0x3FF0000000000000) becomes six zero bytes, then F0 3F.
        const auto bits = std::bit_cast<std::uint64_t>(r.params.*kTsFields[i]);
        put_u32(&out[8 * i], static_cast<std::uint32_t>(bits));
        put_u32(&out[8 * i + 4], static_cast<std::uint32_t>(bits >> 32));
    }
    put_text(&out[kTextOffset], r.model);
    put_text(&out[kTextOffset + kTsTextSize], r.description);
    put_u32(&out[kFlagOffset], static_cast<std::uint32_t>(r.free_air_done));
    put_u32(&out[kFlagOffset + 4], static_cast<std::uint32_t>(r.mass_done));
    put_u32(&out[kFlagOffset + 8], static_cast<std::uint32_t>(r.box_done));
    return out;
}

std::optional<TsdRecord> decode_tsd(std::string_view bytes) {
    // All reads below use fixed offsets up to byte 549, so this check is what keeps them inside
    // the data.
    if (bytes.size() != kTsdFileSize) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    TsdRecord r;
    for (size_t i = 0; i < kTsFields.size(); ++i) {
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        const std::uint64_t bits =
            get_u32(&in[8 * i]) | static_cast<std::uint64_t>(get_u32(&in[8 * i + 4])) << 32;
        // Any value comes back as it was written, an infinite Qec (Zc = Re)
        // among them: the parameters size and index nothing.
        r.params.*kTsFields[i] = std::bit_cast<double>(bits);
    }
    get_text(r.model, &in[kTextOffset]);
    get_text(r.description, &in[kTextOffset + kTsTextSize]);
    r.free_air_done = get_u32(&in[kFlagOffset]) != 0;
    r.mass_done = get_u32(&in[kFlagOffset + 4]) != 0;
    r.box_done = get_u32(&in[kFlagOffset + 8]) != 0;
    return r;
}

std::string save_ts_record(std::string_view path) {
    TsdRecord r;
    r.params = modes_state.ts_params;
    std::memcpy(r.model, modes_state.ts_model, kTsTextSize);
    std::memcpy(r.description, modes_state.ts_description, kTsTextSize);
    r.free_air_done = modes_state.ts_free_air_done;
    r.mass_done = modes_state.ts_mass_done;
    r.box_done = modes_state.ts_box_done;
    const auto bytes = encode_tsd(r);
    const std::string error = "-tsd 3, ERROR in write " + std::string(path) + " file !!!";
    // A file saved over keeps its old data until the new is whole.
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // This object lives until the function returns and so spans the replacement; it is given the
    // same "~" name that replace_whole uses.
    const ChosenWork listed({std::string(path) + "~"});
    return sys::replace_whole(path, std::string(path) + "~", data, "wb") == sys::WholeWrite::done
               ? std::string()
               : error;
}

std::string load_ts_record(std::string_view path) {
    std::FILE* f = sys::open_file(path, "rb");
    if (!f) return read_error(path);
    // One byte more than a file holds shows a file that is too long.
    char buf[kTsdFileSize + 1];
    // A file of 550 bytes gives n = 550; a longer one gives 551 and a shorter one less, and
    // decode_tsd refuses both.
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    // The error state has to be read before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return read_error(path);
    const std::optional<TsdRecord> r = decode_tsd(std::string_view(buf, n));
    if (!r) return not_ts_file(path);
    // decode_tsd has accepted the size by now, so buf holds all 550 bytes the flag check reads.
    if (const std::string why = value_out_of_range(*r, reinterpret_cast<unsigned char*>(buf));
        !why.empty())
        return not_ts_file(path) + "\n" + why;
    // Nothing from here on can refuse the file, so parameters, texts and flags change together or
    // not at all.
    modes_state.ts_params = r->params;
    std::memcpy(modes_state.ts_model, r->model, kTsTextSize);
    std::memcpy(modes_state.ts_description, r->description, kTsTextSize);
    modes_state.ts_free_air_done = r->free_air_done;
    modes_state.ts_mass_done = r->mass_done;
    modes_state.ts_box_done = r->box_done;
    return {};
}

std::string default_ts_file_name(const LoadedType& loaded) {
    // The length is bounded by the array's size, so a type name that fills its array without a
    // terminator is not read past its end.
    const std::string type = shown_type_name(
        {loaded.type_name[0], text_length(loaded.type_name[0], sizeof loaded.type_name[0])});
    if (sys::is_drive_folder(g_settings.curve_file_path))
        return sys::join(g_settings.curve_file_path, type + ".tsd");
    return type + ".tsd";
}
