/*
 * Stores each unit's result as one record, either a line of a text file or a row of V7STAT.DBF.
 * write_stat_result builds a StatResult and hands it to write_text_line or write_table_record,
 * which note in run_state where the record went. Later calls that add the serial number, mark the
 * record as deleted or take it back find it by these notes and check that it is still the unit's
 * own. prepare_stat_table has to run before open_stat_table opens the shared table; a type's own
 * table is opened and closed around each access.
 */
#include "run/result_records.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "curves/units.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "platform/sys/sync_batch.h"
#include "run/links.h"
#include "run/resonance.h"
#include "run/result_repair.h"
#include "run/run_state.h"
#include "run/slope_test.h"
#include "run/stat_record_text.h"
#include "run/test_conditions.h"
#include "run/unit_stores.h"
#include "run/value_texts.h"
#include "run/whole_appends.h"
#include "rundisplay/level_tests.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace {

// Twelve characters, as wide as the TYPE field, so that the mark replaces what it covers without
// moving the rest of the record.
constexpr char kDeleted[] = "USERDELETED ";
constexpr char kStars[] = "**********";

// Index i here, verdict_at<i> in kStatFields and v[i] in make_stat_result stand for the same test,
// so a change of order has to be made in all three.
constexpr const char* kVerdictKeys[30] = {
    "ChA",  "ChB",   "ChC",   "ChD", "Pol",  "Sen",   "Res",  "F",     "Loud", "Q",
    "I",    "ChA-2", "ChA-3", "Ave", "Ave1", "Ave2",  "Sen1", "Sen2",  "Sen3", "Sen4",
    "Sen5", "Phase", "Thd",   "EBP", "Bl",   "Slope", "Hi-2", "R-res", "R-23", "QR"};
// The same holds for values: this order, value_at<i> in kStatFields and values[i] in
// make_stat_result must agree.
constexpr const char* kValueKeys[15] = {
    "Res Freq", "Res Val",  "Min Freq", "Min Val", "Q Val",     "F Val",      "Loud Val", "Ave Val",
    "Ave1 Val", "Ave2 Val", "EBP Val",  "RE Val",  "Slope Val", "R-res Freq", "R-res Val"};

// station carries no type, so a RecordPlace used with kStatFields must point it at a StatResult,
// as write_table_record does.
StatResult& result_at(const RecordPlace& p) {
    return *static_cast<StatResult*>(const_cast<void*>(p.station));
}
template <auto M>
Held result_text(const RecordPlace& p) {
    return Held(&(result_at(p).*M));
}
template <int I>
Held verdict_at(const RecordPlace& p) {
    return Held(&result_at(p).verdict[I]);
}
template <int I>
Held value_at(const RecordPlace& p) {
    return Held(&result_at(p).value[I]);
}

// Names, widths and order here also lay out a newly created table, through table_field_list. USER
// and U_CODE have no accessor; write_table_record blanks the record before it fills in the fields.
const FieldDef kStatFields[] = {
    text("TYPE", 12, result_text<&StatResult::TYPE>),
    text("CHAIN", 12, result_text<&StatResult::CHAIN>),
    text("DATE", 6, result_text<&StatResult::DATE>),
    text("HOUR", 2, result_text<&StatResult::HOUR>),
    text("MINUTE", 2, result_text<&StatResult::MINUTE>),
    text("USER_ID", 10, result_text<&StatResult::USER_ID>),
    text("CH_A", 1, verdict_at<0>),
    text("CH_B", 1, verdict_at<1>),
    text("CH_C", 1, verdict_at<2>),
    text("CH_D", 1, verdict_at<3>),
    text("POL", 1, verdict_at<4>),
    text("SEN", 1, verdict_at<5>),
    text("RES", 1, verdict_at<6>),
    text("F", 1, verdict_at<7>),
    text("LOUD", 1, verdict_at<8>),
    text("Q_TEST", 1, verdict_at<9>),
    text("I_TEST", 1, verdict_at<10>),
    text("2_LIM", 1, verdict_at<11>),
    text("3_LIM", 1, verdict_at<12>),
    text("AVE_TEST", 1, verdict_at<13>),
    text("AVE1_TST", 1, verdict_at<14>),
    text("AVE2_TST", 1, verdict_at<15>),
    text("SEN1_TST", 1, verdict_at<16>),
    text("SEN2_TST", 1, verdict_at<17>),
    text("SEN3_TST", 1, verdict_at<18>),
    text("SEN4_TST", 1, verdict_at<19>),
    text("SEN5_TST", 1, verdict_at<20>),
    text("PH_TEST", 1, verdict_at<21>),
    text("THD_TEST", 1, verdict_at<22>),
    text("EBP_TEST", 1, verdict_at<23>),
    text("BL_TEST", 1, verdict_at<24>),
    text("SLP_TEST", 1, verdict_at<25>),
    text("HI2_TEST", 1, verdict_at<26>),
    text("R_TEST", 1, verdict_at<27>),
    text("R23_TEST", 1, verdict_at<28>),
    text("QR_TEST", 1, verdict_at<29>),
    text("NUMBER", 16, result_text<&StatResult::NUMBER>),
    text("USER", 1),
    text("U_CODE", 3),
    text("ZF_VAL", 14, value_at<0>),
    text("ZV_VAL", 14, value_at<1>),
    text("ZF_MIN", 14, value_at<2>),
    text("ZV_MIN", 14, value_at<3>),
    text("ZQ_VAL", 14, value_at<4>),
    text("F_VAL", 14, value_at<5>),
    text("LOUDNESS", 14, value_at<6>),
    text("AVE_VAL", 14, value_at<7>),
    text("AVE1_VAL", 14, value_at<8>),
    text("AVE2_VAL", 14, value_at<9>),
    text("EBP_VAL", 14, value_at<10>),
    text("RE_VAL", 14, value_at<11>),
    text("SLP_VAL", 14, value_at<12>),
    text("RF_VAL", 14, value_at<13>),
    text("R_VAL", 14, value_at<14>),
    // A second field of the name: writes by name reach the first, so it
    // stays blank.
    text("QR_TEST", 1),
};

void copy_field(char* dst, std::size_t size, std::string_view text) {
    // A longer text is cut so that the terminator still fits; size must be at least 1, because
    // size - 1 would wrap round at 0.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// A name of 12 characters, blank padded.
std::string padded(const char* text, std::size_t width) {
    // strnlen stops at width, so a name that fills its array without a terminator is read
    // correctly. "ABC" with width 12 becomes "ABC" and nine blanks.
    std::string s(text, strnlen(text, width));
    s.resize(width, ' ');
    return s;
}

std::string db_text(bool shown, double value) {
    // Stars stand for a value that was not judged, so it cannot be taken for a measured 0.00 dB.
    if (!shown) return kStars;
    char text[400];
    std::snprintf(text, sizeof text, "%3.2f dB", value);
    return text;
}

bool type_folder_chosen(const LoadedType& loaded, int s) {
    // Says that the type asks for its own folder, not that the folder can be resolved; callers
    // check for an empty type_folder or table_path as well.
    return global_option_auto(18) && (loaded.setup.SAVE[s] & 4) &&
           loaded.setup.STAT_PATH[s][0] != '\0';
}

bool text_form() {
    return g_settings.global_settings[19][0] == 'T';
}

// The step's last line still starts as this unit wrote it.
bool line_is_ours(const LoadedType& loaded, std::FILE* f, std::int64_t at, int s) {
    char head[17];
    const std::string expected = "Type=" + padded(loaded.type_name[s], 12);
    // 17 bytes are "Type=" and the 12 characters of the name. The closing seek returns to the
    // start of the line, both to write there and because a C stream needs repositioning between
    // reading and writing.
    return sys::seek(f, at) && std::fread(head, 1, 17, f) == 17 &&
           std::memcmp(head, expected.data(), 17) == 0 && sys::seek(f, at);
}

// `torn`: it failed and its part could not be taken out of the file; `why`:
// the system's reason for the failure.
bool write_text_line(const LoadedType& loaded, const StatResult& r, int s, int k, bool& torn,
                     std::string& why) {
    const std::string folder = stat_result_folder(loaded, s);
    // Leaves why empty; write_stat_result then names the STAT_PATH as it was entered.
    if (folder.empty()) return false;
    const std::string path = folder + kStatTextName;
    // Appending makes a missing file; any other failure leaves the file as it is.
    std::FILE* f = sys::open_file(path, "ab");
    if (!f) {
        why = sys::error_text(errno);
        return false;
    }
    const std::string line = stat_text_line(r);
    std::uint64_t end = 0;
    int err = 0;
    const UnitAppend result = append_unit_record(f, path, line, end, err);
    if (result != UnitAppend::written) why = sys::error_text(err);
    std::fclose(f);
    torn = result == UnitAppend::torn;
    if (result != UnitAppend::written) return false;
    // end is where this line begins in the file; line_is_ours later seeks to it.
    const auto at = static_cast<std::int64_t>(end);
    // Points behind the five characters of ", Sn=", at the first of the 16 places for the serial
    // number. write_result_serial steps back by the same five to check the key.
    const auto serial = static_cast<std::int64_t>(line.find(", Sn=") + 5);
    // Steps whose flag is 1 take over the position of this line's serial field, so a number given
    // later is written here for them too.
    for (int j = 0; j < CHAIN_STEPS; ++j)
        if (run_state.serial_step_flags[j] == 1) {
            run_state.txt_serial_offset[j] = at + serial;
            run_state.txt_serial_path[j] = path;
            run_state.txt_serial_stored[j] = 1;
        }
    run_state.txt_line_offset[k] = at;
    run_state.txt_step_serial_offset[k] = at + serial;
    run_state.txt_step_path[k] = path;
    run_state.txt_line_stored[k] = 1;
    run_state.unit_stored.push_back({UnitStored::result_line, path, end, line.size(), s, k});
    return true;
}

std::string table_path(const LoadedType& loaded, int s) {
    const std::string folder = stat_result_folder(loaded, s);
    return folder.empty() ? std::string() : folder + kStatTableName;
}

// The chosen table of system s: the type's own, opened in its context, or
// the Results folder's that the Run mode keeps open.
dbase::Table* chosen_table(const LoadedType& loaded, int s) {
    // The shared table stays open between units, while a type's own is opened here and has to be
    // let go with release_type_table(). The result may be null in both cases.
    if (!type_folder_chosen(loaded, s)) return run_state.stat_table;
    const std::string path = table_path(loaded, s);
    if (path.empty()) return nullptr;
    start_use_context(run_state.type_stat_context);
    run_state.type_stat_table = run_state.type_stat_context.open(path);
    return run_state.type_stat_table;
}

// A note's date refreshes the stamp; a unit being stored keeps its own.
class KeepDateStamp {
  public:
    // make_stat_result takes DATE, HOUR and MINUTE from this stamp, so a repair made while a unit
    // is stored must not leave a later time in it.
    KeepDateStamp() { std::memcpy(stamp_, sys::g_date_stamp, sizeof stamp_); }
    ~KeepDateStamp() { std::memcpy(sys::g_date_stamp, stamp_, sizeof stamp_); }

  private:
    char stamp_[sizeof sys::g_date_stamp];
};

// The line every box of a results table that cannot be used ends with.
constexpr const char* kRunWaits =
    "\nThe Run mode stores every result there and does not start without it.";

// A table whose header counts other records than it holds whole gets their
// count before it is opened: the operator is told, and Run goes on. False,
// after the box, when it could not be mended: nothing of it was cut, and
// nothing may be written to it before it is.
bool mend_before_open(const std::string& path) {
    std::string told;
    RepairResult r;
    {
        // The inner block puts the stamp back before a box waits for the operator.
        KeepDateStamp keep;
        r = mend_result_table(path, false, &told);
    }
    if (r == RepairResult::failed && !told.empty()) {
        show_error(told);
        return false;
    }
    if (!told.empty()) show_warning(nullptr, told);
    return true;
}

// A table that exists and does not hold together goes aside, said in a box
// ending in `then`; true when it went (its name is free now).
bool set_aside_if_damaged(const dbase::Context& ctx, const std::string& path, const char* then) {
    // Only an unreadable header counts as damage; a table that fails to open for another reason
    // stays where it is.
    if (ctx.error_code() != dbase::Code::bad_header) return false;
    std::string aside;
    {
        KeepDateStamp keep;
        aside = set_aside_result_table(path);
    }
    // An empty name means that the table could not be moved. It still holds its place, so the
    // caller must not create a new one there.
    if (aside.empty()) return false;
    show_error(path + " cannot be read: " + dbase::failure_reason(ctx) + ".\nIt is kept as " +
               aside + then);
    return true;
}

void release_type_table() {
    // Does nothing when no type table is open, so callers can use it on all their paths, also
    // after working with the shared table.
    if (!run_state.type_stat_table) return;
    close_context(run_state.type_stat_context);
    run_state.type_stat_table = nullptr;
}

bool write_table_record(LoadedType& loaded, const StatResult& r, int s, int k, std::string& why) {
    // Makes the type's table if it is gone, before chosen_table opens it; quiet leaves the message
    // about a failed creation to write_stat_result.
    if (type_folder_chosen(loaded, s) && !table_path(loaded, s).empty())
        open_stat_table_for_type(loaded, s, true);
    dbase::Table* t = chosen_table(loaded, s);
    bool ok = false;
    if (t && !dbase::failed(t->append_start())) {
        // Clears the new record first, so that fields without a source stay blank.
        t->blank();
        TableRecord out(t);
        write_record(out, stat_table_fields(), RecordPlace{.s = s, .k = k, .station = &r});
        // The record counts as stored only after the flush as well; until then no note of it goes
        // into run_state.
        ok = !dbase::failed(t->append()) && !dbase::failed(t->flush());
        // Read here because release_type_table() below closes the context of a type's own table.
        if (!ok) why = t->context().error_reason();
        if (ok) {
            // This number and the path are what write_result_serial needs to find the record
            // again; the entry in unit_stored serves take_back_stat_record.
            run_state.dbf_record_number[k] = t->record_number();
            run_state.dbf_record_path[k] = table_path(loaded, s);
            run_state.dbf_record_stored[k] = 1;
            run_state.unit_stored.push_back({UnitStored::result_record, table_path(loaded, s),
                                             static_cast<std::uint64_t>(t->record_number()), 0, s,
                                             k});
        }
    }
    release_type_table();
    return ok;
}

std::vector<dbase::FieldInfo> table_field_list() {
    return field_infos(kStatFields);
}

}  // namespace

std::span<const FieldDef> stat_table_fields() {
    return kStatFields;
}

const char* verdict_to_text(char verdict) {
    // The texts are three characters long, "Ok " with a blank, so the verdicts of different lines
    // stay in the same columns. '*' and other characters read N/A.
    return verdict == '0' ? "Ok " : verdict == '1' ? "Rej" : "N/A";
}

StatResult make_stat_result(const LoadedType& loaded, const UnitRecord& rec, int step) {
    // The clamp keeps k inside the arrays that are indexed by chain step.
    const int s = rec.system, k = std::clamp(step, 0, CHAIN_STEPS - 1);
    const TypeSetup& t = loaded.setup;
    StatResult r{};
    copy_field(r.TYPE, sizeof r.TYPE, padded(loaded.type_name[s], 12));
    copy_field(r.CHAIN, sizeof r.CHAIN, padded(t.CHAIN[s], 12));
    // The stamp is cut at fixed places: six characters of date, two of hour, two of minute.
    // Padding it to 12 keeps substr in range for a short stamp.
    const std::string stamp = padded(sys::g_date_stamp, 12);
    copy_field(r.DATE, sizeof r.DATE, stamp.substr(0, 6));
    copy_field(r.HOUR, sizeof r.HOUR, stamp.substr(6, 2));
    copy_field(r.MINUTE, sizeof r.MINUTE, stamp.substr(8, 2));
    char id[10];
    operator_field(id, 10);
    // operator_field fills all 10 characters and adds no terminator, so the length has to be given
    // here.
    copy_field(r.USER_ID, sizeof r.USER_ID, std::string_view(id, 10));

    auto bit = [&rec](std::int32_t b, bool on) { return mask_verdict(rec, b, on); };
    // The order is that of kVerdictKeys. For polarity and resonance, adding a comparison to '0'
    // gives '0' for passed and '1' for failed, with '*' for a test that does not apply.
    const char v[30] = {
        bit(FAIL_A, channel_on(loaded, s, 0)),
        bit(FAIL_B, channel_on(loaded, s, 1)),
        bit(FAIL_C, channel_on(loaded, s, 2)),
        bit(FAIL_D, channel_on(loaded, s, 3)),
        polarity_active(loaded, s, k) ? static_cast<char>('0' + (polarity_failed() != 0)) : '*',
        bit(FAIL_SEN, sen_active(loaded, s, k)),
        resonance_shown(loaded, s, k) ? static_cast<char>('0' + (rec.resonance_verdict != 0)) : '*',
        rec.f_char,
        rec.loud_char,
        rec.q_char,
        bit(FAIL_C2, c2_active(loaded, s, k)),
        bit(FAIL_BAND2, bands_active(loaded, s, k)),
        bit(FAIL_BAND3, bands_active(loaded, s, k)),
        rec.fave_char,
        rec.ave_char[0],
        rec.ave_char[1],
        rec.sen_char[0],
        rec.sen_char[1],
        rec.sen_char[2],
        rec.sen_char[3],
        rec.sen_char[4],
        bit(FAIL_PHASE, phase_active(loaded, s, k)),
        bit(FAIL_THD, thd_active(loaded, s, k)),
        rec.ebp_char,
        bit(FAIL_BL, bl_active(loaded, s, k)),
        bit(FAIL_SLOPE, slope_judged(loaded, s, k)),
        bit(FAIL_HI2, hi2_active(loaded, s, k)),
        r_test_verdict(loaded, rec, s, k),
        bit(FAIL_R23, r23_active(loaded, s, k)),
        bit(FAIL_QR, qr_active(loaded, s, k)),
    };
    for (int i = 0; i < 30; ++i) r.verdict[i][0] = v[i];
    // Sixteen stars hold the place of the serial number until write_result_serial puts one of the
    // same width there.
    copy_field(r.NUMBER, sizeof r.NUMBER, "****************");

    std::string values[15];
    values[0] = format_res_freq_text(loaded, 0, s, k);
    values[1] = format_zvalue_text(loaded, 0, s, k);
    values[2] = format_res_freq_text(loaded, 1, s, k);
    values[3] = format_zvalue_text(loaded, 1, s, k);
    values[4] = format_hundredths_text(loaded, s, k);
    values[5] = format_bandwidth_text(loaded, s, k);
    values[6] = rec.loud_value_text;
    const bool band = band_average_judged(loaded, s, k);
    // The average is worked out only when it is judged; the 0 passed otherwise is not shown, as
    // db_text then returns stars.
    values[7] = db_text(
        band, band ? raw_to_display_value(
                         loaded, 0, static_cast<short>(compute_band_average_raw(loaded, s, k)),
                         t.lin_log[s][0], t.channel_gain[s][0])
                   : 0);
    for (int j = 0; j < 2; ++j) {
        const bool on = ave_judged(loaded, s, k, j);
        values[8 + j] = db_text(on, on ? average_at_sen_frequencies(loaded, s, j, k) : 0);
    }
    values[10] = format_ebp_text(loaded, s, k);
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", measured_re());
    values[11] = text;
    values[12] = kStars;
    if (slope_judged(loaded, s, k)) {
        const double slope = run_state.step_slope_value[k];
        // Decimals give way as the value grows, which keeps five digits: 1.2345, 12.345, 123.45.
        std::snprintf(text, sizeof text,
                      slope < 10    ? "%6.4f"
                      : slope < 100 ? "%6.3f"
                                    : "%6.2f",
                      slope);
        values[12] = text;
    }
    values[13] = format_freq_at_point_text(loaded, s, 0, k);
    values[14] = format_zlevel_text(loaded, s, k);
    for (int i = 0; i < 15; ++i) copy_field(r.value[i], sizeof r.value[i], values[i]);
    return r;
}

std::string stat_text_line(const StatResult& r) {
    std::string line = "Type=" + std::string(r.TYPE);
    line += ", Chain=";
    // With the option off, twelve blanks keep the fields that follow in the same columns.
    line += global_option_on(11) ? std::string(r.CHAIN) : std::string(12, ' ');
    line += ", Time=" + std::string(r.DATE) + r.HOUR + r.MINUTE;
    line += ", Id=" + std::string(r.USER_ID);
    for (int i = 0; i < 30; ++i)
        line += std::string(", ") + kVerdictKeys[i] + "=" + verdict_to_text(r.verdict[i][0]);
    // Written as stars whatever NUMBER holds; the number later overwrites these 16 characters in
    // place, so the rest of the line does not move.
    line += ", Sn=" + std::string(16, '*');
    for (int i = 0; i < 15; ++i) line += std::string(", ") + kValueKeys[i] + "=" + r.value[i];
    return line + "\r\n\r\n";
}

std::string stat_result_folder(const LoadedType& loaded, int s) {
    // Without a folder of its own the type uses the shared one. With one that type_folder cannot
    // resolve the result is empty, and callers take that as no place to store.
    if (!type_folder_chosen(loaded, s)) return g_settings.stat_path;
    return type_folder(loaded.setup.STAT_PATH[s]);
}

std::string unresolved_result_folder(const LoadedType& loaded, int s) {
    const char* path = loaded.setup.STAT_PATH[s];
    // Returns the path as entered when the type asks for its own folder but it cannot be resolved,
    // otherwise an empty text.
    return type_folder_chosen(loaded, s) && type_folder(path).empty() ? path : "";
}

bool write_stat_result(LoadedType& loaded, const UnitRecord& rec, int step) {
    const int s = rec.system, k = std::clamp(step, 0, CHAIN_STEPS - 1);
    if (type_folder_chosen(loaded, s) && !type_folder(loaded.setup.STAT_PATH[s]).empty())
        ensure_config_path(loaded.setup.STAT_PATH[s], PATH_SIZE);
    const StatResult r = make_stat_result(loaded, rec, k);
    bool torn = false;
    std::string why;
    // What the table engine meets goes into the unit's one box.
    dbase::HeldReports held;
    // Exactly one of the two forms is written, and torn can be set only by the text form.
    const bool ok = text_form() ? write_text_line(loaded, r, s, k, torn, why)
                                : write_table_record(loaded, r, s, k, why);
    const std::string engine = held.take();
    if (!ok) {
        const std::string folder = stat_result_folder(loaded, s);
        // When the folder could not be resolved, the path as entered is shown, so the operator can
        // see which setting is meant.
        const std::string path =
            (folder.empty() ? std::string(loaded.setup.STAT_PATH[s]) : folder) +
            (text_form() ? kStatTextName : kStatTableName);
        // The reason from the writing function comes first; the table engine's report is used when
        // it is the only text there is. With neither, the message names just the file and its
        // path.
        const std::string failed = !why.empty() || engine.empty()
                                       ? std::string(text_form() ? kStatTextName : kStatTableName) +
                                             " could not be written: " + path +
                                             (why.empty() ? "" : "\n" + why)
                                       : engine;
        // The program's own message names the table; the text form has none.
        show_unit_not_stored(loaded, s,
                             failed + (torn ? "\n" + torn_store_message(path) : std::string()),
                             text_form() ? "" : "-run 1, ERROR in write V7STAT.DBF file !!!");
    }
    return ok;
}

std::int16_t prepare_stat_table() {
    const std::string folder = g_settings.stat_path;
    const std::string path = folder + kStatTableName;
    run_state.stat_table_refused = false;
    if (!mend_before_open(path)) {
        // The refusal is carried by this flag, not by the return value: open_stat_table reads it
        // and returns 1.
        run_state.stat_table_refused = true;
        return 0;
    }
    start_prepare_context(run_state.stat_context);
    // Off while has_fields asks for names that the table may lack, and on again once the question
    // of renaming is settled.
    run_state.stat_context.settings.report_field_name = false;
    dbase::Table* t = run_state.stat_context.open(path);
    char question[700];
    // A table that lacks one of these fields cannot take the full record, so the operator is asked
    // to rename it. If that is declined, the table stays in place with the fields it has.
    if (t && !has_fields(t, {"Q_TEST",   "2_LIM",    "3_LIM",    "AVE_TEST", "NUMBER",   "USER",
                             "U_CODE",   "I_TEST",   "AVE1_TST", "AVE2_TST", "SEN1_TST", "SEN2_TST",
                             "SEN3_TST", "SEN4_TST", "SEN5_TST", "AVE_VAL",  "AVE1_VAL", "AVE2_VAL",
                             "PH_TEST",  "THD_TEST", "EBP_TEST", "EBP_VAL",  "RE_VAL",   "BL_TEST",
                             "SLP_VAL",  "SLP_TEST", "HI2_TEST", "R_TEST",   "RF_VAL",   "R_VAL",
                             "R23_TEST", "QR_TEST"})) {
        std::snprintf(
            question, sizeof question,
            "\nDo you want to rename V7STAT file in subdir: %s\nThe V7STAT.DBF is renamed "
            "to V7STAT_O.DBF\nThis do to a changed database structure",
            folder.c_str());
        run_state.stat_file_answer =
            static_cast<std::int16_t>(ask_yes_no(question, "RENAME DATABASE FILE"));
        // 0 is the answer that goes ahead, here and in the questions below.
        if (run_state.stat_file_answer == 0) {
            // The table has to be closed before its file can be renamed.
            if (close_context(run_state.stat_context) != 0) return 1;
            const std::string old = folder + "V7STAT_O.DBF";
            // Clears the way for the rename; an earlier V7STAT_O.DBF is given up for it.
            sys::remove_file(old);
            // The old table stays as V7STAT_O.DBF; without it no new one.
            if (sys::rename_file(path, old) == 0) {
                start_prepare_context(run_state.stat_context);
                run_state.stat_context.create(path, table_field_list());
            }
            t = nullptr;
        }
    }
    run_state.stat_context.settings.report_field_name = true;
    auto create = [&] {
        // The engine's own report would come first and say less.
        run_state.stat_context.set_error_hook([](const std::string&) {});
        if (run_state.stat_context.create(path, table_field_list())) return;
        // A full disk still lets the probe make its empty file.
        std::string why = cannot_create_in(folder);
        // When the probe finds nothing against the folder, the table engine's own reason fills the
        // message.
        if (why.empty()) why = dbase::failure_reason(run_state.stat_context);
        show_error("V7STAT.DBF cannot be created in " + folder + ":\n" + why + kRunWaits);
        run_state.stat_table_refused = true;
    };
    // With no table open the cases go in this order: a creation cut short is asked about and made
    // anew, a file that exists and was not set aside is left alone, a folder that takes no file is
    // reported, and otherwise the operator is asked. A damaged table that was set aside goes on to
    // the last two cases.
    if (run_state.stat_context.table_count() == 0) {
        if (dbase::left_by_interrupted_create(path)) {
            // Holds no record: made anew, as a missing table, after the question.
            std::snprintf(question, sizeof question,
                          "\n\nV7STAT.DBF in subdir: %s holds no records: its creation was cut "
                          "short.\nDo you want to create V7STAT file in subdir: %s",
                          folder.c_str(), folder.c_str());
            run_state.stat_file_answer =
                static_cast<std::int16_t>(ask_yes_no(question, "CREATE V7STAT DATABASE FILE"));
            // The remains must be removed before create() runs, since the new table takes the same
            // path.
            if (run_state.stat_file_answer == 0 && dbase::remove_interrupted_create(path)) create();
        } else if (sys::file_exists(path) &&
                   !set_aside_if_damaged(run_state.stat_context, path, ".")) {
            // Never create over a table that exists but does not open.
            const dbase::Context& ctx = run_state.stat_context;
            show_error("V7STAT.DBF exists but cannot be opened: " + path + "\n" +
                       dbase::failure_reason(ctx) + kRunWaits);
            run_state.stat_table_refused = true;
        } else if (const std::string why = cannot_create_in(folder); !why.empty()) {
            show_error("V7STAT.DBF cannot be created in " + folder + ":\n" + why + kRunWaits);
            run_state.stat_table_refused = true;
        } else {
            std::snprintf(question, sizeof question,
                          "\n\nDo you want to create V7STAT file in subdir: %s", folder.c_str());
            run_state.stat_file_answer =
                static_cast<std::int16_t>(ask_yes_no(question, "CREATE V7STAT DATABASE FILE"));
            if (run_state.stat_file_answer == 0) {
                create();
            } else {
                run_state.stat_table_refused = true;
                show_error("V7STAT.DBF was not created in " + folder +
                           ":\nthe Run mode stores every result there and does not start "
                           "without it.");
            }
        }
    }
    // This function only gets the file ready; open_stat_table opens it again for use.
    return close_context(run_state.stat_context);
}

std::int16_t open_stat_table() {
    // Cleared first, so that a refusal leaves no pointer from an earlier run.
    run_state.stat_table = nullptr;
    // Missing because it was declined or could not be made: said already.
    if (run_state.stat_table_refused) return 1;
    start_use_context(run_state.stat_context);
    run_state.stat_table =
        run_state.stat_context.open(std::string(g_settings.stat_path) + kStatTableName);
    return run_state.stat_table ? 0 : 1;
}

void close_stat_table() {
    close_context(run_state.stat_context);
    // The table belongs to the context just closed, so the pointer must not be kept.
    run_state.stat_table = nullptr;
}

bool open_stat_table_for_type(LoadedType& loaded, int system, bool quiet) {
    char* folder = loaded.setup.STAT_PATH[system];
    // A type without a usable folder of its own needs no table here, which counts as success.
    if (type_folder(folder).empty()) return true;
    std::string type(loaded.type_name[system], strnlen(loaded.type_name[system], 12));
    // Drops the padding for the message. For a name of blanks find_last_not_of returns npos, and
    // npos + 1 is 0, so the name becomes empty.
    type.erase(type.find_last_not_of(' ') + 1);
    const std::string refused =
        "\nThe units of type \"" + type + "\" are stored there: Run does not start with it.";
    // A folder that cannot be made is said before its making is tried.
    if (const std::string made = type_folder(folder); !sys::dir_exists(made)) {
        if (const std::string why = cannot_make_folder(made); !why.empty()) {
            // quiet holds back the boxes about the folder and about creation; those for a table
            // that cannot be mended or opened still appear.
            if (!quiet)
                show_error("V7STAT.DBF cannot be created in " + made +
                           ": the folder cannot be made:\n" + why + refused);
            return false;
        }
    }
    ensure_config_path(folder, PATH_SIZE);
    const std::string path = type_folder(folder) + kStatTableName;
    if (!mend_before_open(path)) return false;
    start_prepare_context(run_state.type_stat_context);
    run_state.type_stat_context.settings.report_field_name = false;
    // One box says what failed, not the table engine's.
    dbase::HeldReports held;
    bool usable = true;
    if (!run_state.type_stat_context.open(path)) {
        // Each of these leaves the path free for a new table: no file, the remains of a cut
        // creation removed, or a damaged table set aside. Setting aside comes last because it
        // moves a real table and tells the operator.
        if (!sys::file_exists(path) || dbase::remove_interrupted_create(path) ||
            set_aside_if_damaged(run_state.type_stat_context, path,
                                 ", and a new V7STAT.DBF takes its place.")) {
            if (!run_state.type_stat_context.create(path, table_field_list())) {
                usable = false;
                if (quiet) {
                    close_context(run_state.type_stat_context);
                    return false;
                }
                // Drops what the engine reported, since the box below gives its reason already.
                held.take();
                show_error("V7STAT.DBF cannot be created in " + type_folder(folder) + ":\n" +
                           dbase::failure_reason(run_state.type_stat_context) + refused);
            }
        } else {
            // Never created anew over a table that exists.
            show_error("V7STAT.DBF exists but cannot be opened: " + path + "\n" +
                       dbase::failure_reason(run_state.type_stat_context) +
                       "\nNo result of this type can be stored there.");
            usable = false;
        }
    }
    // Closed after the boxes above, which still read the failure reason from this context. The
    // table was opened to prove that it can be used, and chosen_table opens it again for each
    // access.
    close_context(run_state.type_stat_context);
    return usable;
}

std::string take_back_stat_record(const LoadedType& loaded, const UnitStored& stored) {
    const int s = stored.system, k = std::clamp(stored.step, 0, CHAIN_STEPS - 1);
    std::string why;
    // If the type's folder has changed since the unit was stored, the path differs and the record
    // is not looked for in the wrong table.
    dbase::Table* t = table_path(loaded, s) == stored.path ? chosen_table(loaded, s) : nullptr;
    if (!t) {
        why = "the table does not open";
    } else if (t->record_count() != static_cast<long>(stored.at) ||
               dbase::failed(t->go(static_cast<long>(stored.at))) || !t->field("TYPE") ||
               t->field("TYPE")->text() != padded(loaded.type_name[s], 12)) {
        why = "it is no longer the table's last record";
    } else if (dbase::failed(t->remove_last_record()) || dbase::failed(t->flush())) {
        why = t->context().error_reason();
    }
    release_type_table();
    // Cleared so that write_result_serial does not look for a record that is gone.
    if (why.empty()) run_state.dbf_record_stored[k] = 0;
    return why;
}

void mark_user_deleted_txt(const LoadedType& loaded, int system, int step) {
    const int s = system, k = std::clamp(step, 0, CHAIN_STEPS - 1);
    const std::string folder = stat_result_folder(loaded, s);
    if (folder.empty()) return;
    std::FILE* f = sys::open_file(folder + kStatTextName, "rb+");
    if (!f) return;
    // Covers "Type=" and seven characters of the name. The length stays the same, so stored
    // offsets remain right, and a line already marked no longer passes this check.
    if (line_is_ours(loaded, f, run_state.txt_line_offset[k], s)) {
        std::fwrite(kDeleted, 1, 12, f);
        sys::flush_in_batch(f);
    }
    std::fclose(f);
}

void mark_user_deleted_dbf(LoadedType& loaded, int system, int step) {
    const int s = system, k = std::clamp(step, 0, CHAIN_STEPS - 1);
    dbase::Table* t = chosen_table(loaded, s);
    if (t && !dbase::failed(t->go(run_state.dbf_record_number[k]))) {
        dbase::Field* type = t->field("TYPE");
        // The name must still be this type's; a record already marked does not match and is left
        // as it is.
        if (type && type->text() == padded(loaded.type_name[s], 12)) {
            type->assign(kDeleted);
            t->flush();
        }
    }
    release_type_table();
}

void write_result_serial(LoadedType& loaded, int system, int slot, const char* serial16) {
    // serial16 must point at 16 characters; a terminator is not needed, since the length is fixed
    // in both forms.
    const int s = system, k = std::clamp(slot, 0, CHAIN_STEPS - 1);
    if (text_form()) {
        // Only over the serial field of a line this unit wrote.
        auto write_at = [serial16](const std::string& path, std::int64_t at) {
            // The key sits in the five bytes before the number, so a smaller offset cannot be a
            // serial field.
            if (at < 5) return;
            std::FILE* f = sys::open_file(path, "r+b");
            if (!f) return;
            char key[5];
            if (sys::seek(f, at - 5) && std::fread(key, 1, 5, f) == 5 &&
                std::memcmp(key, ", Sn=", 5) == 0 && sys::seek(f, at)) {
                std::fwrite(serial16, 1, 16, f);
                sys::flush_in_batch(f);
            }
            std::fclose(f);
        };
        // Several flagged steps may point at the same line; the same number is then written there
        // again, which changes nothing.
        for (int j : {3, 0, 1, 2})
            if (run_state.serial_step_flags[j] == 1 && run_state.txt_serial_stored[j])
                write_at(run_state.txt_serial_path[j], run_state.txt_serial_offset[j]);
        // The slot's own line as well, as the data record and the table
        // record: the run clears the selections before each unit, so they
        // alone would leave every automatic number out of the text file.
        if (run_state.txt_line_stored[k])
            write_at(run_state.txt_step_path[k], run_state.txt_step_serial_offset[k]);
        return;
    }
    // A record number has meaning only in the table it came from, so the path must still be the
    // one in use.
    if (!run_state.dbf_record_stored[k] || run_state.dbf_record_path[k] != table_path(loaded, s))
        return;
    dbase::Table* t = chosen_table(loaded, s);
    if (t && !dbase::failed(t->go(run_state.dbf_record_number[k]))) {
        dbase::Field* type = t->field("TYPE");
        dbase::Field* number = t->field("NUMBER");
        if (type && number && type->text() == padded(loaded.type_name[s], 12)) {
            number->assign(std::string_view(serial16, 16));
            t->flush();
        }
    }
    release_type_table();
}
