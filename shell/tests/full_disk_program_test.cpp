// A reference disk too full to take a save or a delete, in the real
// program: one box names the file, the system's reason and what was not
// done, the tables are as they were, and the change log names nothing that
// was not done.

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "program_run.h"

namespace {

const std::string kRef = "drives/c/V7/REF/";
const char* const kTables[] = {"V7SETUP", "V7CURVE", "V7F_AVE", "V7S_AVE", "PH_SETUP", "PH_CURVE"};

std::size_t u16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) |
           static_cast<std::size_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// The live records of a table: record bytes by TYPE (with the curve tag).
std::map<std::string, std::string> records(const std::string& bytes) {
    std::map<std::string, std::string> out;
    if (bytes.size() < 64) return out;
    const std::size_t count = u16(bytes, 4) | u16(bytes, 6) << 16;
    const std::size_t header = u16(bytes, 8), length = u16(bytes, 10);
    const std::size_t key = static_cast<unsigned char>(bytes[32 + 16]);
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t at = header + r * length;
        if (at + length > bytes.size() || bytes[at] == '*') continue;
        out[bytes.substr(at + 1, key)] = bytes.substr(at, length);
    }
    return out;
}

// The station's demo type three times more, after it, under other names: a
// V7CURVE the pack of a delete writes some 100 KB of. The indexes are made
// anew at the first open.
void add_types(StationCopy& st) {
    for (const char* table : kTables) {
        const std::string path = kRef + table + ".DBF";
        std::string bytes = st.get(path);
        const std::size_t count = u16(bytes, 4) | u16(bytes, 6) << 16;
        const std::size_t header = u16(bytes, 8), length = u16(bytes, 10);
        const std::size_t name_at = std::string(table).ends_with("CURVE") ? 3 : 1;
        std::string added;
        for (const char* name : {"TYPE-B      ", "TYPE-C      ", "TYPE-D      "}) {
            for (std::size_t r = 0; r < count; ++r) {
                std::string rec = bytes.substr(header + r * length, length);
                if (rec[0] == '*' || rec.compare(name_at, 12, "SPEAKER-DEMO") != 0) continue;
                added += rec.replace(name_at, 12, name);
            }
        }
        bytes.insert(header + count * length, added);
        const std::size_t more = count + added.size() / length;
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(more >> (8 * i) & 0xff);
        st.put(path, bytes);
        std::filesystem::remove(st.dir / (kRef + table + ".MDX"));
    }
}

// For ProgramRun::in_child: no file of the program may grow past `most`
// bytes, a write that would fails ("File too large"), as on a full disk.
std::function<void()> files_at_most(rlim_t most) {
    return [most] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{most, most};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

// Files may not grow past 80 KB: the LOG copies take a type's backup and the
// mark its records, while V7CURVE takes no record more and no pack.
constexpr rlim_t kFull = 80000;

struct FullDisk {
    ProgramRun prog;
    std::map<std::string, std::map<std::string, std::string>> before;
    std::string default_types;

    FullDisk() {
        add_types(prog.station);
        // The tables a new station lacks, made while the disk has room.
        const ProgramResult made =
            prog.run(steps::start(60) + steps::into_utility() +
                     "click ids::utility_select::kExit\n" + steps::exit_program());
        EXPECT_EQ(made.exit_code, 0) << made.errors;
        for (const char* table : kTables)
            before[table] = records(prog.station.get(kRef + table + ".DBF"));
        default_types = prog.station.get("Z950-DEF.CFG");
        EXPECT_GT(prog.station.get(kRef + "V7CURVE.DBF").size(), 100000u);
        prog.in_child = files_at_most(kFull);
    }

    // The one box, said whole; `exit_code` 1 after a fatal box.
    void run_to_box(const std::string& steps, const std::string& box, const char* caption,
                    const std::string& after, int exit_code) {
        const std::string script =
            steps + "wait \"" + caption + "\"\n" + box + "key Enter\n" + after;
        const ProgramResult r = prog.run(script);
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, exit_code) << r.errors;
    }

    // Every table as before, no change left to undo, and nothing of the
    // type in the change log but the line that the change was undone; a
    // start with room finds nothing to put right.
    void expect_nothing_changed(const std::string& type) {
        StationCopy& st = prog.station;
        for (const char* table : kTables)
            EXPECT_EQ(records(st.get(kRef + table + ".DBF")), before[table]) << table;
        EXPECT_FALSE(st.exists("LOG/V7_TYPE.JNL"));
        const std::string log = st.exists("LOG/V7_LOG.TXT") ? st.get("LOG/V7_LOG.TXT") : "";
        EXPECT_EQ(log.find("Current Type"), std::string::npos) << log;
        const std::size_t at = log.find("Type: " + type);
        if (at != std::string::npos) {
            EXPECT_EQ(log.find("Type: " + type, at + 1), std::string::npos) << log;
            EXPECT_NE(log.find(" of this type undone: the type is as it was before it", at),
                      std::string::npos)
                << log;
        }
        prog.in_child = nullptr;
        const ProgramResult again = prog.run(steps::start(60) + steps::exit_program());
        EXPECT_EQ(again.exit_code, 0) << again.errors;
        for (const char* table : kTables)
            EXPECT_EQ(records(st.get(kRef + table + ".DBF")), before[table]) << table;
        const std::string later = st.exists("LOG/V7_LOG.TXT") ? st.get("LOG/V7_LOG.TXT") : "";
        EXPECT_EQ(later.find(type, log.size()), std::string::npos) << later.substr(log.size());
    }
};

// The box's lines: what was not done and where the type stands, the file
// and the system's reason, and whether the program goes on.
std::string box_lines(const std::string& first, const char* goes_on = "The program goes on.") {
    return "wait-text \"" + first +
           "\"\nwait-text \"C:\\\\V7\\\\REF\\\\V7CURVE.DBF\"\nwait-text \"File too large\"\n"
           "wait-text \"" +
           goes_on + "\"\n";
}

TEST(FullDiskProgram, ANewTypeIsNotSavedAndOneBoxSaysWhy) {
    FullDisk disk;
    const std::string save = steps::start(60) + R"(key Alt+M
key S
wait "Divuva Devaruv"
key Enter
wait "Available Setup's"
type "T-NEW"
key Enter
wait "CREATE NEW TYPE"
click ui::IDYES
wait "Setup Of Parameters"
click ids::setup::kSaveExit
wait "Save File"
click ids::save_file::kSaveReference
)";
    // Nothing is lost: the type is back in place and the station goes on.
    disk.run_to_box(save,
                    box_lines("Type T-NEW was not saved: it is as it was before.") +
                        "wait-text \"-spar 2, ERROR in write V7LIMIT?.DBF file !!!\"\n",
                    "Error", steps::exit_program(), 0);
    EXPECT_EQ(box_with_engine_text(disk.prog.boxes()), "") << disk.prog.boxes();
    disk.expect_nothing_changed("T-NEW");
    EXPECT_EQ(records(disk.prog.station.get(kRef + "V7SETUP.DBF")).count("T-NEW       "), 0u);
    // The default types name no type that is stored nowhere.
    EXPECT_EQ(disk.prog.station.get("Z950-DEF.CFG"), disk.default_types);
}

TEST(FullDiskProgram, ATypeDeletedInTheSetupIsKeptAndOneBoxSaysWhy) {
    FullDisk disk;
    const std::string del =
        steps::start(60) + steps::into_setup(false) + R"(click ids::setup::kDeleteExit
wait "Delete Parameters"
click ids::delete_parameters::kDeleteType
wait "Delete Type"
click ui::IDYES
)";
    // The type is back in place: the station goes on.
    disk.run_to_box(del,
                    box_lines("Type SPEAKER-DEMO was not deleted: it is as it was before.") +
                        "wait-text \"-dpar 1, ERROR in delete V7LIMIT?.DBF file !!!\"\n",
                    "Error", steps::exit_program(), 0);
    EXPECT_EQ(box_with_engine_text(disk.prog.boxes()), "") << disk.prog.boxes();
    disk.expect_nothing_changed("SPEAKER-DEMO");
}

TEST(FullDiskProgram, ATypeDeletedInTheReferenceUtilityIsKeptAndOneBoxSaysWhy) {
    FullDisk disk;
    const std::string del = steps::start(60) + steps::into_utility(false) +
                            R"(click ids::utility_select::kCopyReference
wait "Reference Utility - Select "
click ids::util_copy::kDelete
wait "Divuva Devaruv"
key Enter
wait "Type list - Select Type to Delete"
type "SPEAKER-DEMO"
click ids::util_type_list2::kOk
wait "Delete Type"
click ui::IDYES
)";
    disk.run_to_box(
        del,
        box_lines("C:\\\\V7\\\\REF\\\\V7CURVE.DBF") +
            "wait-text \"\\\"SPEAKER-DEMO\\\" was not deleted: it is as it was before.\"\n",
        "Error",
        "wait \"Reference Utility - Select \"\nkey Escape\nwait \"Utility Select\"\n"
        "click ids::utility_select::kExit\n" +
            steps::exit_program(),
        0);
    disk.expect_nothing_changed("SPEAKER-DEMO");
}

// An index older than its table (a change of the table cut short, another
// program's write) is built anew at a mode's entry; on a disk without room
// for it the one box says what was being done and that Run is not entered,
// and the index keeps its bytes for the next entry with room.
TEST(FullDiskProgram, AStaleIndexWithoutRoomKeepsRunClosedAndSaysWhy) {
    ProgramRun prog;
    StationCopy& st = prog.station;
    ProgramResult r =
        prog.run(steps::start(60) + steps::into_run() + "key E\n" + steps::exit_program());
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const std::string index = kRef + "V7SETUP.MDX";
    prog.age(index);
    const std::string stale = st.get(index);
    prog.forget_boxes();
    // The settings files fit, the index does not.
    prog.in_child = files_at_most(2000);
    r = prog.run(steps::start(60) + "key Alt+M\nkey R\nwait \"Error\"\n" +
                 "wait-text \"C:\\\\V7\\\\REF\\\\V7SETUP.MDX could not be built anew (it is older "
                 "than its table):\"\nwait-text \"File too large\"\nwait-text \"The Run mode needs "
                 "it: it is not entered, and the program goes on.\"\nkey Enter\n" +
                 steps::exit_program());
    ASSERT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(box_with_engine_text(prog.boxes()), "") << prog.boxes();
    EXPECT_EQ(prog.boxes().find("Available Setup's"), std::string::npos) << prog.boxes();
    EXPECT_EQ(st.get(index), stale);
    EXPECT_FALSE(prog.written_since_aged(index));
    prog.in_child = nullptr;
    r = prog.run(steps::start(60) + steps::into_run(false) + "key E\n" + steps::exit_program());
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(prog.written_since_aged(index));
}

// One cause across several types is one box: an operation that stops at its
// first type says why, names the types after it, and leaves every table as
// it was. `prepare` runs with room (from the main window back to it), then
// no file may grow past the size `limit` gives of the station's files.
struct SeveralTypes {
    ProgramRun prog;
    std::map<std::string, std::map<std::string, std::string>> before;

    SeveralTypes(const std::string& prepare, const std::function<rlim_t(StationCopy&)>& limit) {
        add_types(prog.station);
        const ProgramResult made = prog.run(steps::start(60) + steps::into_reference_utility() +
                                            prepare + steps::out_of_reference_utility());
        EXPECT_EQ(made.exit_code, 0) << made.errors;
        for (const char* table : kTables)
            before[table] = records(prog.station.get(kRef + table + ".DBF"));
        prog.forget_boxes();
        prog.in_child = files_at_most(limit(prog.station));
    }

    // The operation's steps from the Reference Utility's menu up to its box,
    // which says `box`; then the way out, and the tables as they were.
    void run_to_one_box(const std::string& steps_to_box, const std::string& box) {
        const ProgramResult r =
            prog.run(steps::start(60) + steps::into_reference_utility(false) + steps_to_box +
                     "wait \"Error\"\n" + box + "key Enter\n" +
                     "wait \"Reference Utility - Select \"\n" + steps::out_of_reference_utility());
        ASSERT_TRUE(r.finished) << r.errors;
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        const std::string boxes = prog.boxes();
        EXPECT_EQ(boxes_captioned(boxes, "Error"), 1u) << boxes;
        EXPECT_EQ(box_with_engine_text(boxes), "") << boxes;
        for (const char* table : kTables)
            EXPECT_EQ(records(prog.station.get(kRef + table + ".DBF")), before[table]) << table;
    }
};

std::string types_to_delete(const char* pattern) {
    return std::string("click ids::util_copy::kDelete\n") + steps::code_prompt() +
           "wait \"Type list - Select Type to Delete\"\ntype \"" + pattern +
           "\"\nclick ids::util_type_list2::kOk\nwait \"Delete Type\"\nclick ui::IDYES\n";
}

// Three new types from a set, and no room for their curves: the copy stops
// at the first.
TEST(FullDiskProgram, ACopyOfTypesFromASetIsOneBoxForOneCause) {
    SeveralTypes disk(
        R"(click ids::util_copy::kToMedia
wait "Type list - Select Type to Copy"
type "TYPE-*"
click ids::util_type_list2::kOk
wait "Save Seleted Types to File"
key Enter
wait "Reference Utility - Select "
)" + types_to_delete("TYPE-*") +
            "wait \"Reference Utility - Select \"\n",
        [](StationCopy& st) { return st.get(kRef + "V7CURVE.DBF").size(); });
    disk.run_to_one_box(R"(click ids::util_copy::kFromMedia
)" + steps::code_prompt() + R"(wait "Open DBS Data File"
type "DbsCopy.DBS"
key Enter
wait "Type list - Select Type to Copy"
type "*"
click ids::util_type_list2::kOk
)",
                        "wait-text \"Type TYPE-B was not copied from \"\n"
                        "wait-text \"C:\\\\V7\\\\REF\\\\V7CURVE.DBF could not be written:\"\n"
                        "wait-text \"File too large\"\n"
                        "wait-text \"were not copied either: TYPE-C, TYPE-D.\"\n"
                        "wait-text \"The program goes on.\"\n");
}

// Three types deleted by a pattern, and no room for their backups in the LOG
// copies (which earlier copies filled): the delete keeps them all.
TEST(FullDiskProgram, APatternDeleteIsOneBoxForOneCause) {
    // Every type of the set copied over the stored ones, each backed up.
    const std::string overwrite_every_type = R"(wait "Open DBS Data File"
type "DbsCopy.DBS"
key Enter
wait "Type list - Select Type to Copy"
type "*"
click ids::util_type_list2::kOk
wait "Overwrite / Rename"
click ids::util_overwrite::kOverwriteAll
wait "Reference Utility - Select "
)";
    SeveralTypes disk(steps::every_type_to_media() + "click ids::util_copy::kFromMedia\n" +
                          steps::code_prompt() + overwrite_every_type +
                          "click ids::util_copy::kFromMedia\n" + overwrite_every_type,
                      [](StationCopy& st) { return st.get("LOG/V7CURVE.DBF").size(); });
    disk.run_to_one_box(types_to_delete("TYPE-*"),
                        "wait-text \"Type TYPE-B was not deleted: it is as it was before.\"\n"
                        "wait-text \"Its backup into the LOG tables failed.\"\n"
                        "wait-text \"File too large\"\n"
                        "wait-text \"Nothing of TYPE-C, TYPE-D was deleted either.\"\n"
                        "wait-text \"The program goes on.\"\n");
}

}  // namespace
