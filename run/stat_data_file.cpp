/*
 * Builds the binary record of a unit at a chain step, appends it to the data file and later
 * patches that record in place. curve_blocks lists the curves to store, and both the length
 * calculation and the writer work from that list, so the length word matches the bytes that
 * follow. A successful append leaves path and offsets in run_state. The two patch functions depend
 * on them: they reopen the file, confirm that the record is still the expected one, and overwrite
 * bytes without changing its length.
 */
#include "run/stat_data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/sync_batch.h"
#include "run/c2_current.h"
#include "run/run_state.h"
#include "run/stat_record_text.h"
#include "run/test_conditions.h"
#include "run/unit_stores.h"
#include "run/whole_appends.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/curve_buffers.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

namespace {

// Bytes ahead of the serial block: version 2, length 2, type name 12, date stamp 12 and three
// words 6, together 34. A change to the fields before it in build_stat_data_record must change
// this number too.
constexpr int kSerialOffset = 34;

// Collects the record byte by byte, low byte first, so the file layout depends neither on the
// machine's byte order nor on struct padding.
class Bytes {
  public:
    // Keeps the low 16 bits: -1 is stored as FF FF.
    void u16(int v) {
        const auto u = static_cast<std::uint16_t>(v);
        out_.push_back(static_cast<unsigned char>(u & 0xFF));
        out_.push_back(static_cast<unsigned char>(u >> 8));
    }
    // The bit pattern is copied into an integer, because shifting works on integers and a pointer
    // cast would break the aliasing rules.
    void f64(double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<unsigned char>(u >> (8 * i)));
    }
    // resize and copy: GCC 12 at -O3 takes a range insert from a local array
    // for a read past its end.
    void text(const char* p, std::size_t n) {
        const std::size_t at = out_.size();
        out_.resize(at + n);
        std::memcpy(out_.data() + at, p, n);
    }
    void byte(int v) { out_.push_back(static_cast<unsigned char>(v)); }
    void curve(const std::int16_t* p, int n) {
        for (int i = 0; i < n; ++i) u16(p[i]);
    }
    std::vector<unsigned char>& data() { return out_; }

  private:
    std::vector<unsigned char> out_;
};

// Keeps a step from outside usable as an index into the per-step arrays: -1 becomes 0, and
// CHAIN_STEPS becomes the last step.
int step_index(int k) {
    return std::clamp(k, 0, CHAIN_STEPS - 1);
}

// One curve block: header words, then the curve, then the unsmoothed copy
// when the smoothing word (word 3) is not 0; the length follows the same word.
struct Block {
    // Selects the curve in the input buffers, at group * INPUT_BLOCK. The block number in the file
    // is words[0], a separate value.
    int group;
    int words[6];
    double level = 0;
    // Both forms take 20 bytes: six words and a double are 12 + 8, ten words are 20. record_length
    // relies on this.
    bool channel = true;  // six words and a double, else ten words
    int extra[4] = {};
};

// Lists the blocks in file order: the enabled channels A to D, C2, phase, THD, BL and R23. The
// initialisers are positional, so reordering the fields of Block would silently change the file.
std::vector<Block> curve_blocks(const LoadedType& loaded, int s, int k) {
    const TypeSetup& t = loaded.setup;
    const auto& sm = t.smooth_d[k][s];
    std::vector<Block> blocks;
    for (int g = 0; g < 4; ++g) {
        if (!channel_on(loaded, s, g)) continue;
        // Only channels B and D carry a display mode and gain. For A and C the F4 values are read
        // below but replaced by 0.
        const bool relative = g == 1 || g == 3;
        const int disp = g == 1 ? t.F2_DISP[s] : t.F4_DISP[s];
        const int gain = g == 1 ? t.F2_GAIN[k][s] : t.F4_GAIN[k][s];
        blocks.push_back({g,
                          {g + 1, t.lin_log[s][g], t.channel_gain[s][g], sm[g], relative ? disp : 0,
                           relative ? gain : 0},
                          run_state.curve_unit_offset[s][g]});
    }
    // Stricter than c2_active: channel C must also have lin_log 0 for the block to be stored.
    if (channel_on(loaded, s, GROUP_C) && t.lin_log[s][2] == 0 && t.filter_type[s][2] > 0)
        blocks.push_back(
            {GROUP_C2,
             {5, t.lin_log[s][2], t.channel_gain[s][4], sm[4], t.F3_DISP[s], t.F3_GAIN[k][s]},
             run_state.curve_unit_offset[s][4]});
    auto low16 = [](std::int32_t v) { return static_cast<int>(static_cast<std::uint16_t>(v)); };
    if (phase_active(loaded, s, k))
        blocks.push_back({GROUP_PHASE,
                          {6, low16(t.P_STARTPT[k][s]), low16(t.P_ENDPT[k][s]), sm[5],
                           low16(t.P_CH[k][s]), low16(t.P_SCALE[k][s])},
                          0,
                          false,
                          {low16(t.P_ST2XPT[k][s]), low16(t.P_ST4XPT[k][s])}});
    if (thd_active(loaded, s, k)) {
        // thd_active has already limited T_IN to 0..3, so it can index channel_gain, and the block
        // carries the gain of the source channel.
        const int in = t.T_IN[k][s];
        blocks.push_back(
            {GROUP_THD,
             {7, 0, t.channel_gain[s][in], sm[6], low16(t.T_DISP[k][s]), low16(t.T_CH[k][s])},
             0,
             false,
             {low16(in), low16(t.T_GAIN[k][s])}});
    }
    if (bl_active(loaded, s, k))
        blocks.push_back(
            {GROUP_BL,
             {9, low16(t.B_STARTPT[k][s]), low16(t.B_ENDPT[k][s]), sm[8], 0, low16(t.B_CH[k][s])},
             0,
             false,
             {0, low16(t.B_GAIN[k][s])}});
    if (r23_active(loaded, s, k))
        blocks.push_back({GROUP_R23,
                          {11, low16(t.R23_START[k][s]), low16(t.R23_END[k][s]), sm[10], 0,
                           low16(t.R23_CH[k][s])},
                          0,
                          false,
                          {low16(t.R23_IN[k][s]), 0}});
    return blocks;
}

// Must match the writing loop in build_stat_data_record. For 100 points and two blocks, one of
// them smoothed: 278 + (20 + 200) + (20 + 200 + 200) = 918 bytes.
int record_length(const std::vector<Block>& blocks, int points) {
    int length = kStatDataFixedLength;
    for (const Block& b : blocks) length += 20 + 2 * points + (b.words[3] != 0 ? 2 * points : 0);
    return length;
}

// Maps MUX 11..13 to entries 0..2 and 21..23 to entries 3..5, so 22 gives 4. Any other setting
// falls back to entry 0.
double mic_sensitivity_of_a(const LoadedType& loaded, int s) {
    const int mux = loaded.setup.channel_options.MUX[s][0];
    int i = 0;
    if (mux >= 11 && mux <= 13) i = mux - 11;
    if (mux >= 21 && mux <= 23) i = mux - 18;
    return g_settings.mic_sensitivity[i];
}

bool type_folder_chosen(const LoadedType& loaded, int s) {
    const int save = loaded.setup.SAVE[s];
    return (global_option_auto(7) && (save & 1)) || (global_option_auto(14) && (save & 2));
}

// An empty folder must give an empty path; the bare file name would open a file in the current
// folder.
std::string file_path(const LoadedType& loaded, int s) {
    const std::string folder = stat_data_folder(loaded, s);
    return folder.empty() ? std::string() : folder + kStatDataFileName;
}

}  // namespace

std::string stat_data_folder(const LoadedType& loaded, int s) {
    const char* dat = loaded.setup.DAT_PATH[s];
    // An empty DAT_PATH would put the file in whatever folder is current.
    if (type_folder_chosen(loaded, s) && dat[0] != '\0') return type_folder(dat);
    // Reached when the type's folder is not chosen or DAT_PATH is empty. A DAT_PATH that
    // type_folder turns into an empty text does not fall back to here, so the caller reports it
    // instead of storing elsewhere.
    return g_settings.curve_file_path;
}

std::string unresolved_data_folder(const LoadedType& loaded, int s) {
    const char* dat = loaded.setup.DAT_PATH[s];
    const bool unresolved =
        type_folder_chosen(loaded, s) && dat[0] != '\0' && type_folder(dat).empty();
    return unresolved ? dat : "";
}

std::size_t stat_data_record_length(const LoadedType& loaded, int system, int step) {
    const int n = std::clamp<int>(loaded.setup.POINT[system], 0, MAX_POINTS);
    return static_cast<std::size_t>(
        record_length(curve_blocks(loaded, system, step_index(step)), n));
}

std::vector<unsigned char> build_stat_data_record(LoadedType& loaded, const UnitRecord& rec,
                                                  int step) {
    const int s = rec.system, k = step_index(step);
    const int n = std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
    set_c2_current_offset(loaded, s);
    char result[kStatResultBytes];
    build_stat_record(loaded, result, rec, k);
    // The blocks copy curve_unit_offset by value, so whatever sets the offsets has to run before
    // this call.
    const std::vector<Block> blocks = curve_blocks(loaded, s, k);
    const int length = record_length(blocks, n);

    Bytes out;
    out.u16(kStatDataVersion);
    out.u16(length);
    char name[TYPE_NAME_LEN];
    // Blank padded and without a terminator. open_own_record builds the same text to recognise the
    // record, so both must pad and cut alike.
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, loaded.type_name[s], std::min(std::strlen(loaded.type_name[s]), sizeof name));
    out.text(name, sizeof name);
    char stamp[12];
    std::memset(stamp, '0', sizeof stamp);
    std::memcpy(stamp, sys::g_date_stamp, std::min(std::strlen(sys::g_date_stamp), sizeof stamp));
    out.text(stamp, sizeof stamp);
    out.u16(3);
    out.u16(242);
    out.u16(19);
    // Placeholder for the 17-byte serial block, which write_dat_serial overwrites at
    // kSerialOffset.
    out.text("00000000000000000", 17);
    out.u16(188);
    out.text(result, kStatResultBytes);
    out.u16(31);
    out.byte(0xBF);
    for (int c = 0; c < 4; ++c) out.byte(loaded.setup.spl_scale[s][c] == 1 ? 1 : 0);
    for (int i = 0; i < 3; ++i) out.f64(mic_sensitivity_of_a(loaded, s));
    out.u16(loaded.setup.START_FREQ[s]);
    out.u16(static_cast<int>(loaded.setup.END_FREQ[s] & 0xFFFF));
    out.u16(loaded.setup.POINT[s]);
    out.u16(static_cast<int>(blocks.size()));
    for (const Block& b : blocks) {
        for (int w : b.words) out.u16(w);
        if (b.channel) {
            out.f64(b.level);
        } else {
            for (int w : b.extra) out.u16(w);
        }
        out.curve(loaded.curves.input_data + b.group * INPUT_BLOCK, n);
        // The same test of word 3 as in record_length; if the two differed, the length word would
        // no longer lead to the next record.
        if (b.words[3] != 0) out.curve(loaded.curves.input_data_2 + b.group * INPUT_BLOCK, n);
    }
    // data() returns a reference, so without the move the whole record would be copied.
    return std::move(out.data());
}

bool write_stat_data_record(LoadedType& loaded, const UnitRecord& rec, int step) {
    // A file of this pass failed before: the unit goes into none of its files.
    if (run_state.unit_store_failed) return false;
    const int s = rec.system, k = step_index(step);
    char* dat = loaded.setup.DAT_PATH[s];
    // The path is worked out only after this call, since the call gets the DAT_PATH buffer itself
    // and may change it.
    if (type_folder_chosen(loaded, s) && !type_folder(dat).empty())
        ensure_config_path(dat, PATH_SIZE);
    const std::string path = file_path(loaded, s);
    const std::vector<unsigned char> record = build_stat_data_record(loaded, rec, k);
    // Appending makes a missing file; any other failure leaves the file as it is.
    std::FILE* f = path.empty() ? nullptr : sys::open_file(path, "ab");
    UnitAppend result = UnitAppend::failed;
    std::uint64_t at = 0;
    // errno is read straight after the failed open, before another call can replace it. An empty
    // path opened nothing, so it has no error code.
    int err = f || path.empty() ? 0 : errno;
    if (f) {
        const std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
        result = append_unit_record(f, path, bytes, at, err);
        std::fclose(f);
    }
    // Offsets are kept only for a complete record. One appended at byte 918 has its serial block
    // at 918 + 34 = 952.
    if (result == UnitAppend::written) {
        run_state.dat_record_offset[k] = static_cast<std::int64_t>(at);
        run_state.dat_serial_offset[k] = static_cast<std::int64_t>(at) + kSerialOffset;
        run_state.dat_record_stored[k] = 1;
        run_state.dat_record_path[k] = path;
        run_state.unit_stored.push_back({UnitStored::data_record, path, at, record.size(), s, k});
        return true;
    }
    // With no usable path, the message names the DAT_PATH setting that led to it.
    std::string message = "V7M_STAT.DAT could not be written: " +
                          (path.empty() ? std::string(loaded.setup.DAT_PATH[s]) : path);
    message += sys::reason_line(err);
    if (result == UnitAppend::torn) message += "\n" + torn_store_message(path);
    show_unit_not_stored(loaded, s, message);
    return false;
}

namespace {

// Opens the step's last record of system s for update, positioned at its
// start, when it is still the one this unit wrote there.
std::FILE* open_own_record(const LoadedType& loaded, int s, int k) {
    // If the options or DAT_PATH have changed since the append, the paths differ and the old file
    // is left alone.
    if (!run_state.dat_record_stored[k] || run_state.dat_record_path[k] != file_path(loaded, s))
        return nullptr;
    std::FILE* f = sys::open_file(run_state.dat_record_path[k], "rb+");
    if (!f) return nullptr;
    unsigned char head[16];
    char name[TYPE_NAME_LEN];
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, loaded.type_name[s], std::min(std::strlen(loaded.type_name[s]), sizeof name));
    // Checks version, then name, in the first 16 bytes. Reading moves the position past them, so
    // callers must seek before writing; C also requires a seek between reading and writing on an
    // update stream. A record already marked as deleted no longer matches its type name and is
    // refused.
    if (sys::seek(f, run_state.dat_record_offset[k]) && std::fread(head, 1, 16, f) == 16 &&
        head[0] == kStatDataVersion && head[1] == 0 &&
        std::memcmp(head + 4, name, sizeof name) == 0)
        return f;
    std::fclose(f);
    return nullptr;
}

}  // namespace

void mark_user_deleted_dat(const LoadedType& loaded, int system, int step) {
    const int k = step_index(step);
    std::FILE* f = open_own_record(loaded, system, k);
    if (!f) return;
    // Skips version and length, so the length stays valid and a reader can still step over the
    // record. The text has exactly the 12 bytes of the name field.
    if (sys::seek(f, run_state.dat_record_offset[k] + 4)) {
        std::fwrite("USERDELETED ", 1, 12, f);
        sys::flush_in_batch(f);
    }
    std::fclose(f);
}

// block must hold at least 17 bytes, as many as the placeholder has. Without a matching record
// nothing is written.
void write_dat_serial(const LoadedType& loaded, int system, int step, const unsigned char* block) {
    const int k = step_index(step);
    std::FILE* f = open_own_record(loaded, system, k);
    if (!f) return;
    if (sys::seek(f, run_state.dat_serial_offset[k])) {
        std::fwrite(block, 1, 17, f);
        sys::flush_in_batch(f);
    }
    std::fclose(f);
}
