/*
 * Checks the sys layer against real files: how DOS-style names become host paths, how text and
 * binary streams treat line ends, and how renames, rewrites, appends and locks end when something
 * stands in their way. File tests run in a fixture that builds a fresh station folder, act through
 * sys calls, and then often look at the result through the host's own file functions, so a fault
 * in the layer cannot hide itself. Event, wait-scale and clock tests need no folder. Some tests
 * change settings that outlive a call, such as the open hook, failing cuts and the wait scale, and
 * must put them back before they end.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"
#include "platform/sys/testing/file_size_limit.h"
#include "platform/sys/testing/wait_scale.h"
#include "platform/sys/timing.h"

namespace {

using sys::testing::FileSizeLimit;

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so no test sees files left by another.
class SysTest : public ::testing::Test {
  protected:
    void SetUp() override { dir.make_station(); }
    sys::TempDir dir;

    // Reads with a plain binary host stream instead of sys::read_all, so carriage returns and
    // other raw bytes show up exactly as they lie on disk.
    std::string bytes_of(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(SysTest, DriveLettersMapToStationFolders) {
    EXPECT_EQ(sys::to_native("C:\\V7\\REF\\V7SETUP.DBF"),
              dir.path() / "drives/c/V7/REF/V7SETUP.DBF");
    // A lower-case letter and forward slashes lead to the same kind of place: d:/x.txt becomes
    // drives/d/x.txt under the station folder.
    EXPECT_EQ(sys::to_native("d:/x.txt"), dir.path() / "drives/d/x.txt");
    EXPECT_EQ(sys::to_native("C:\\"), dir.path() / "drives/c");
}

TEST_F(SysTest, DrivesFileAndExplicitMappingOverrideDefault) {
    sys::TempDir other;
    {
        // The inner scope closes the stream, which puts the text on disk before the station folder
        // is set again below. One line ends in CR LF and one in LF alone, so a reader that kept
        // the CR would map E: to a folder with a stray character in its name.
        std::ofstream f(dir / "drives.txt");
        f << "# comment\r\nE: elsewhere\r\nF: " << other.path().string() << "\n";
    }
    // SetUp ran before drives.txt was written, so the station folder is set once more for its
    // lines to count. A relative target such as elsewhere lies below the station folder, while an
    // absolute one is taken as it is.
    sys::set_station_dir(dir.path());
    EXPECT_EQ(sys::to_native("E:\\A"), dir.path() / "elsewhere/A");
    EXPECT_EQ(sys::to_native("F:\\A"), other.path() / "A");
    // The letter is given in lower case and looked up in upper case, and the explicit mapping wins
    // over the default drives/c.
    sys::map_drive('c', other.path());
    EXPECT_EQ(sys::to_native("C:\\B"), other.path() / "B");
}

TEST_F(SysTest, ExistingNamesAreFoundInAnyCase) {
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\Ref"));
    ASSERT_TRUE(sys::write_all("C:\\V7\\Ref\\v7setup.dbf", "x"));
    // Each part of the path is matched on its own: v7 finds V7, REF finds Ref and V7SETUP.DBF
    // finds v7setup.dbf. The result carries the spelling on disk, which a case-sensitive host
    // needs to open the file.
    EXPECT_EQ(sys::to_native("c:\\v7\\REF\\V7SETUP.DBF"),
              dir.path() / "drives/c/V7/Ref/v7setup.dbf");
    EXPECT_TRUE(sys::file_exists("C:\\V7\\REF\\V7SETUP.DBF"));
    // A missing name keeps the case it was given.
    EXPECT_EQ(sys::to_native("C:\\v7\\NEW\\Sub"), dir.path() / "drives/c/V7/NEW/Sub");
}

TEST_F(SysTest, RelativeNamesFollowTheCurrentDirectory) {
    ASSERT_TRUE(sys::make_dirs("C:\\WORK"));
    // Until a current directory is set, a bare name lands in the station folder itself, not in a
    // drive folder.
    EXPECT_EQ(sys::to_native("Z950-SW.CFG"), dir.path() / "Z950-SW.CFG");
    ASSERT_TRUE(sys::set_current_dir("C:\\work"));
    EXPECT_EQ(sys::to_native("LOG\\V7_LOG.TXT"), dir.path() / "drives/c/WORK/LOG/V7_LOG.TXT");
    EXPECT_EQ(sys::to_native("..\\A"), dir.path() / "drives/c/A");
    // A single leading backslash means the root of the current drive, here drives/c, and not the
    // root of the host's file system.
    EXPECT_EQ(sys::to_native("\\ROOT.TXT"), dir.path() / "drives/c/ROOT.TXT");
    // A change to a folder that does not exist is refused and leaves the earlier directory in
    // force, which the next check confirms.
    EXPECT_FALSE(sys::set_current_dir("C:\\missing"));
    EXPECT_EQ(sys::current_dir(), dir.path() / "drives/c/WORK");
}

TEST_F(SysTest, NativeAbsolutePathsPassThroughWithBackslashJoins) {
    std::string home = dir.path().string();
    // The join puts a backslash into a path that otherwise has host slashes, so to_native must
    // accept both kinds in one text.
    EXPECT_EQ(sys::to_native(sys::join(home, "Z950.BIN")), dir.path() / "Z950.BIN");
    EXPECT_EQ(sys::to_native(home + "\\LOG\\V7_LOG.TXT"), dir.path() / "LOG/V7_LOG.TXT");
}

// A host path inside a drive folder has its drive form however it is
// reached: through a link to the station folder, or to a drive folder mapped
// by its link; what lies on no drive stays as it is.
TEST_F(SysTest, WindowsFormOfNativePaths) {
    sys::TempDir other;
    fs::create_directory_symlink(dir.path(), other / "station");
    fs::create_directories(other / "real");
    fs::create_directory_symlink(other / "real", other / "e-link");
    // The drive is mapped by the link, while a case below asks about the real folder behind it.
    // Comparing the texts of the paths would miss that match; both sides have to be resolved
    // first.
    sys::map_drive('e', other / "e-link");
    struct Case {
        fs::path native;
        const char* windows;
    } cases[] = {
        {dir / "drives/c/V7/REF", "C:\\V7\\REF"},
        {dir / "drives/d", "D:\\"},
        {dir / "drives/c/V7/../A.TXT", "C:\\A.TXT"},
        {other / "station/drives/c/V7/DATA/V7DAT.txt", "C:\\V7\\DATA\\V7DAT.txt"},
        {other / "real/SETS/x.dbs", "E:\\SETS\\x.dbs"},
        {"/usr/share", "/usr/share"},
        {dir / "Z950-SW.CFG", ""},
    };
    for (const Case& c : cases) {
        // An empty windows column stands for "unchanged". The temporary folder's name is known
        // only at run time, so the expected text is taken from the native path itself.
        const std::string expected = *c.windows ? c.windows : c.native.string();
        EXPECT_EQ(sys::to_windows(c.native), expected) << c.native;
    }
}

TEST(SysJoin, OneBackslashBetweenFolderAndName) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // A folder that already ends in either kind of slash gets no second one, and an empty folder
    // gives the bare name, since a leading backslash would turn it into a path from the drive's
    // root.
    for (const Case& c :
         {Case{"C:\\V7", "A.DBF", "C:\\V7\\A.DBF"}, Case{"C:\\V7\\", "A.DBF", "C:\\V7\\A.DBF"},
          Case{"C:/V7/", "A.DBF", "C:/V7/A.DBF"}, Case{"", "A.DBF", "A.DBF"}}) {
        EXPECT_EQ(sys::join(c.folder, c.name), c.joined) << c.folder;
    }
}

TEST_F(SysTest, TextModeWritesCrLfAndReadsBothLineEnds) {
    std::FILE* f = sys::open_file("T.TXT", "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "p00 = %d\np01 = %s\n", 7, "ON ");
    std::fclose(f);
    EXPECT_EQ(bytes_of(dir / "T.TXT"), "p00 = 7\r\np01 = ON \r\n");

    f = sys::open_file("T.TXT", "a");
    std::fputs("x\n", f);
    std::fclose(f);
    // Appending translates only the new text: the CR LF pairs already in the file are not doubled.
    EXPECT_EQ(bytes_of(dir / "T.TXT"), "p00 = 7\r\np01 = ON \r\nx\r\n");

    // Only a CR directly before an LF is dropped. The lone CR between c and d stays, and so does
    // the one at the very end, where the reader looks for a following LF and meets the end of the
    // file.
    ASSERT_TRUE(sys::write_all("M.TXT", "a\r\nb\nc\rd\r\n\r"));
    f = sys::open_file("M.TXT", "rt");
    ASSERT_NE(f, nullptr);
    std::string text;
    // The character is kept in an int so that EOF stays distinct from every byte value.
    for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
    std::fclose(f);
    EXPECT_EQ(text, "a\nb\nc\rd\n\r");
}

TEST_F(SysTest, TextModeTellsStoredPositionsAndScans) {
    ASSERT_TRUE(sys::write_all("W.TXT", "Date: 121226\r\nglobal  changes\r\n"));
    std::FILE* f = sys::open_file("W.TXT", "r");
    char word[32];
    ASSERT_EQ(std::fscanf(f, "%31s", word), 1);
    EXPECT_STREQ(word, "Date:");
    ASSERT_EQ(std::fscanf(f, "%31s", word), 1);
    ASSERT_EQ(std::fscanf(f, "%31s", word), 1);
    EXPECT_STREQ(word, "global");
    // Positions count the bytes stored, not the characters delivered: "Date: 121226" is 12 bytes,
    // its CR LF makes 14, and "global" ends at 20. Counting the translated text would give 19.
    EXPECT_EQ(std::ftell(f), 20);
    std::fseek(f, 0, SEEK_SET);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "Date: 121226\n");
    std::fclose(f);
}

TEST_F(SysTest, BinaryModePassesBytesThrough) {
    std::FILE* f = sys::open_file("B.BIN", "wb");
    ASSERT_NE(f, nullptr);
    // The bytes are ones a text mode might alter: line ends, a zero, and 0x1A, which DOS text
    // files use as an end mark. The zero is also why the comparison below passes an explicit
    // length.
    const char data[] = {'\n', '\r', 0, '\x1a', '\n'};
    std::fwrite(data, 1, sizeof data, f);
    EXPECT_TRUE(sys::flush_to_disk(f));
    std::fclose(f);
    EXPECT_EQ(bytes_of(dir / "B.BIN"), std::string(data, sizeof data));
    EXPECT_EQ(sys::file_size("b.bin"), 5u);
}

// A sparse file past 4 GB: an offset kept in 32 bits anywhere on the way
// lands elsewhere.
TEST_F(SysTest, SeekAndTellReachPastFourGigabytes) {
    // This is 5 GB plus 3 bytes, or 5368709123. Cut to 32 bits it would become 1073741827, so a
    // narrowed offset shows up as a different position.
    constexpr std::int64_t kFar = (std::int64_t{5} << 30) + 3;
    std::FILE* f = sys::open_file("FAR.BIN", "w+b");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(sys::seek(f, kFar));
    EXPECT_EQ(sys::tell(f), kFar);
    ASSERT_EQ(std::fputc('x', f), 'x');
    // Besides testing a small offset, moving the position is what lets the stream change from
    // writing to reading; standard C requires it between the two on an update stream.
    ASSERT_TRUE(sys::seek(f, 7));
    EXPECT_EQ(sys::tell(f), 7);
    ASSERT_TRUE(sys::seek_end(f));
    EXPECT_EQ(sys::tell(f), kFar + 1);
    ASSERT_TRUE(sys::seek(f, kFar));
    EXPECT_EQ(std::fgetc(f), 'x');
    // A position before the start is reported as a failure.
    EXPECT_FALSE(sys::seek(f, -1));
    std::fclose(f);
    EXPECT_EQ(sys::file_size("far.bin"), static_cast<std::uint64_t>(kFar + 1));
}

TEST_F(SysTest, ModificationTimesReadAndSet) {
    ASSERT_TRUE(sys::write_all("T.DBF", "x"));
    EXPECT_TRUE(sys::set_file_mtime("t.dbf", 1'000'000'000));
    EXPECT_EQ(sys::file_mtime("T.DBF"), 1'000'000'000);
    // Setting the time of a missing file fails, and the check after it would notice if the call
    // had created one.
    EXPECT_FALSE(sys::set_file_mtime("MISSING", 1));
    EXPECT_EQ(sys::file_mtime("MISSING"), std::nullopt);
}

TEST_F(SysTest, OpenFailuresGiveNull) {
    EXPECT_EQ(sys::open_file("MISSING.TXT", "r"), nullptr);
    EXPECT_EQ(sys::open_file("C:\\NO\\SUCH\\DIR\\A.TXT", "w"), nullptr);
    ASSERT_TRUE(sys::make_dir("SUB"));
    // A plain fopen of a folder for reading can succeed on Linux and fail only at the first read,
    // so the null has to come from the open itself.
    EXPECT_EQ(sys::open_file("SUB", "r"), nullptr);
    EXPECT_EQ(sys::open_file("X.TXT", "q"), nullptr);
}

TEST_F(SysTest, RenameNeverReplacesButReplaceDoes) {
    ASSERT_TRUE(sys::write_all("A", "a"));
    ASSERT_TRUE(sys::write_all("B", "b"));
    // The target exists, so the rename fails and B keeps its text. The later rename to the free
    // name C succeeds, and replace_file then puts C's "a" over B.
    EXPECT_NE(sys::rename_file("A", "B"), 0);
    EXPECT_EQ(sys::read_all("B"), "b");
    EXPECT_EQ(sys::rename_file("A", "C"), 0);
    EXPECT_FALSE(sys::file_exists("A"));
    EXPECT_EQ(sys::replace_file("C", "B"), 0);
    EXPECT_EQ(sys::read_all("B"), "a");
    EXPECT_NE(sys::remove_file("A"), 0);
    EXPECT_EQ(sys::remove_file("b"), 0);
    EXPECT_FALSE(sys::file_exists("B"));
}

// A rewrite leaves the permissions the user gave the file; the mode, not a
// trial open (which a privileged user's passes), says a file is read-only.
TEST_F(SysTest, AWholeRewriteKeepsTheFilesModeAndTheModeSaysReadOnly) {
    const fs::path native = dir.path() / "Z950-SW.CFG";
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        ASSERT_TRUE(sys::write_all("Z950-SW.CFG", "old"));
        fs::permissions(native, mode);
        EXPECT_FALSE(sys::read_only_file("Z950-SW.CFG"));
        ASSERT_EQ(sys::replace_whole("Z950-SW.CFG", "Z950-SW.CFG~", "new\n", "w"),
                  sys::WholeWrite::done);
        EXPECT_EQ(bytes_of(native), "new\r\n");
        EXPECT_EQ(fs::status(native).permissions() & fs::perms::all, mode);
    }
    // A work file renamed over it, as the tables' and the jobs' rewrites do.
    ASSERT_TRUE(sys::write_all("WORK.$$$", "work"));
    // The mode expected afterwards is 0664, the last one the loop above set; the work file's own
    // mode must not come through.
    ASSERT_EQ(sys::replace_file("WORK.$$$", "Z950-SW.CFG"), 0);
    EXPECT_EQ(bytes_of(native), "work");
    EXPECT_EQ(fs::status(native).permissions() & fs::perms::all, fs::perms(0664));
    // Mode 0 counts as read-only as well: what decides is that write permission is absent, whether
    // or not the file can be read.
    for (const fs::perms mode : {fs::perms(0444), fs::perms(0400), fs::perms(0)}) {
        fs::permissions(native, mode);
        EXPECT_TRUE(sys::read_only_file("Z950-SW.CFG")) << std::oct << int(mode);
    }
    fs::permissions(native, fs::perms(0644));
    // A missing file and a folder both answer false, so a true answer speaks only of a file that
    // exists.
    EXPECT_FALSE(sys::read_only_file("MISSING.CFG"));
    ASSERT_TRUE(sys::make_dir("SUB"));
    EXPECT_FALSE(sys::read_only_file("SUB"));
}

// A file the station must write again (a table, an index) is never put in
// place in a mode that would keep it from opening it: the owner's write is
// added to whatever else the old file allowed.
TEST_F(SysTest, AFileTheStationWritesAgainIsReplacedWritable) {
    const fs::path native = dir.path() / "V7SETUP.MDX";
    const struct {
        fs::perms before, kept, writable;
    } cases[] = {
        {fs::perms(0444), fs::perms(0444), fs::perms(0644)},
        {fs::perms(0400), fs::perms(0400), fs::perms(0600)},
        {fs::perms(0660), fs::perms(0660), fs::perms(0660)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.before)));
        for (const sys::KeptMode kept : {sys::KeptMode::as_it_was, sys::KeptMode::writable}) {
            // The round before may have left the file read-only, and write_all could then fail to
            // open it. Removing it depends on the folder's permissions, not the file's.
            fs::remove(native);
            ASSERT_TRUE(sys::write_all("V7SETUP.MDX", "old"));
            fs::permissions(native, c.before);
            ASSERT_TRUE(sys::write_all("V7SETUP.$$$", "new"));
            ASSERT_EQ(sys::replace_file("V7SETUP.$$$", "V7SETUP.MDX", kept), 0);
            EXPECT_EQ(bytes_of(native), "new");
            EXPECT_EQ(fs::status(native).permissions() & fs::perms::all,
                      kept == sys::KeptMode::writable ? c.writable : c.kept);
        }
    }
    fs::permissions(native, fs::perms(0644));
}

// A plain file another program holds (its lock on the whole file) takes no
// record, as a table it holds: the append says so and leaves the file as
// it is, and the check before the first append says it first.
TEST_F(SysTest, AFileAnotherProgramHoldsTakesNoRecord) {
    ASSERT_TRUE(sys::write_all("V7M_STAT.DAT", "earlier"));
    const fs::path native = dir.path() / "V7M_STAT.DAT";
    // A flock lock belongs to the open file description, so this second open within the same
    // process conflicts with the sys calls just as another program's would.
    const int other = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(sys::file_held_by_another("V7M_STAT.DAT"), EWOULDBLOCK);
    std::FILE* f = sys::open_file("V7M_STAT.DAT", "ab");
    ASSERT_NE(f, nullptr);
    const sys::AppendOutcome out = sys::append_whole(f, "record");
    // A refused lock is reported as taken_back, the same result as an append that was undone: in
    // both cases the file holds nothing of the record. The error tells the two apart.
    EXPECT_EQ(out.result, sys::AppendResult::taken_back);
    EXPECT_EQ(out.error, EWOULDBLOCK);
    std::fclose(f);
    EXPECT_EQ(bytes_of(native), "earlier");
    ::close(other);
    // Closing the only descriptor of that open dropped the lock, so the check now gives 0 and the
    // same append goes through.
    EXPECT_EQ(sys::file_held_by_another("V7M_STAT.DAT"), 0);
    f = sys::open_file("V7M_STAT.DAT", "ab");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sys::append_whole(f, "record").result, sys::AppendResult::written);
    std::fclose(f);
    EXPECT_EQ(bytes_of(native), "earlierrecord");
}

TEST_F(SysTest, OneFileByIdentityWhateverItsName) {
    ASSERT_TRUE(sys::make_dirs("C:\\A"));
    ASSERT_TRUE(sys::write_all("C:\\A\\F.DAT", "x"));
    ASSERT_TRUE(sys::write_all("C:\\A\\G.DAT", "x"));
    fs::create_hard_link(sys::to_native("C:\\A\\F.DAT"), dir.path() / "link");
    fs::create_symlink(sys::to_native("C:\\A\\F.DAT"), dir.path() / "sym");
    EXPECT_TRUE(sys::same_file("C:\\A\\F.DAT", "c:\\a\\f.dat"));
    EXPECT_TRUE(sys::same_file("C:\\A\\F.DAT", "C:\\A\\..\\A\\F.DAT"));
    EXPECT_TRUE(sys::same_file("C:\\A\\F.DAT", (dir.path() / "link").string()));
    EXPECT_TRUE(sys::same_file((dir.path() / "sym").string(), "C:\\A\\F.DAT"));
    // Both files hold the same single byte, so a comparison by content would wrongly call them
    // one.
    EXPECT_FALSE(sys::same_file("C:\\A\\F.DAT", "C:\\A\\G.DAT"));
    EXPECT_FALSE(sys::same_file("C:\\A\\F.DAT", "C:\\A\\MISSING.DAT"));
}

// A record is appended whole or taken back at once; when the cut fails too
// the caller learns where the record began.
TEST_F(SysTest, AnAppendIsWholeOrTakenBack) {
    struct Case {
        const char* what;
        rlim_t room;  // bytes the file may still grow
        bool cuts_fail;
        sys::AppendResult result;
        std::string after;
    } cases[] = {
        {"room for it", 100, false, sys::AppendResult::written, "head|record"},
        {"room for a part", 3, false, sys::AppendResult::taken_back, "head|"},
        {"no room", 0, false, sys::AppendResult::taken_back, "head|"},
        {"room for a part, the cut fails", 3, true, sys::AppendResult::torn, "head|rec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sys::write_all("A.DAT", "head|"));
        // Both modes must leave the same bytes, which works because "record" has no line end for
        // the text mode to translate.
        for (const char* mode : {"ab", "a"}) {
            ASSERT_TRUE(sys::write_all("A.DAT", "head|"));
            std::FILE* f = sys::open_file("A.DAT", mode);
            ASSERT_TRUE(f);
            sys::detail::fail_cuts(c.cuts_fail);
            sys::AppendOutcome out;
            {
                // The file already holds the 5 bytes of "head|", so the limit is counted from
                // there: room for 3 sets it at 8, and only "rec" fits. The braces confine the
                // limit to the append, away from the close and the reading back.
                FileSizeLimit full(5 + c.room);
                out = sys::append_whole(f, "record");
            }
            // The switch outlasts the call, so it is turned off before anything else can need a
            // cut.
            sys::detail::fail_cuts(false);
            std::fclose(f);
            EXPECT_EQ(out.result, c.result);
            // The start of the record is reported in every outcome, not only when it stays torn.
            EXPECT_EQ(out.at, 5u);
            EXPECT_EQ(sys::read_all("A.DAT"), c.after);
        }
    }
}

// The open hook sees every open but the whole-write path's work file, and
// an error it gives fails the open; append_open_error creates nothing and
// writes nothing.
TEST_F(SysTest, TheOpenHookSeesOpensOutsideTheWholeWritePath) {
    // The hook's lambda captures nothing, so the list it fills must have static storage. For the
    // same reason it survives a repeated run of the test and is cleared first.
    static std::vector<std::string> seen;
    seen.clear();
    sys::detail::set_open_hook([](std::string_view path, const char* mode) {
        seen.push_back(std::string(path) + " " + mode);
        return path == "LOCKED.DAT" ? EIO : 0;
    });
    ASSERT_TRUE(sys::write_all("A.DAT", "held"));
    EXPECT_EQ(sys::replace_whole("B.DAT", "B.DAT~", "whole", "wb"), sys::WholeWrite::done);
    EXPECT_EQ(sys::append_open_error("A.DAT"), 0);
    EXPECT_EQ(sys::append_open_error("MISSING.DAT"), ENOENT);
    EXPECT_EQ(sys::append_open_error("LOCKED.DAT"), EIO);
    // Cleared so that the EIO seen afterwards must come from this open and not from an earlier
    // call.
    errno = 0;
    EXPECT_EQ(sys::open_file("LOCKED.DAT", "ab"), nullptr);
    EXPECT_EQ(errno, EIO);
    // Taken out before the checks below, so their own opens are neither recorded nor refused.
    sys::detail::set_open_hook(nullptr);
    // The first entry is write_all's open. The replace_whole of B.DAT leaves no entry at all, and
    // LOCKED.DAT appears twice, once for append_open_error and once for open_file.
    EXPECT_EQ(seen, (std::vector<std::string>{"A.DAT wb", "A.DAT ab", "MISSING.DAT ab",
                                              "LOCKED.DAT ab", "LOCKED.DAT ab"}));
    EXPECT_EQ(sys::read_all("A.DAT"), "held");
    EXPECT_FALSE(sys::file_exists("MISSING.DAT"));
    EXPECT_FALSE(sys::file_exists("LOCKED.DAT"));
}

TEST_F(SysTest, FoldersAreCreatedAndListed) {
    EXPECT_TRUE(sys::make_dir("LOG"));
    EXPECT_TRUE(sys::make_dir("LOG"));  // existing is no failure
    // make_dir creates one level only, so it fails while A\B is missing; make_dirs creates the
    // whole chain.
    EXPECT_FALSE(sys::make_dir("A\\B\\C"));
    EXPECT_TRUE(sys::make_dirs("A\\B\\C"));
    EXPECT_TRUE(sys::dir_exists("a\\b\\c"));
    ASSERT_TRUE(sys::write_all("A\\z.txt", ""));
    EXPECT_EQ(sys::list_dir("A"), (std::vector<std::string>{"B", "z.txt"}));
    // Only a folder that holds nothing is removed.
    EXPECT_NE(sys::remove_empty_dir("A\\B"), 0);
    // A plain file is refused too, so the call cannot be used to delete one by mistake.
    EXPECT_NE(sys::remove_empty_dir("A\\z.txt"), 0);
    EXPECT_EQ(sys::remove_empty_dir("A\\B\\C"), 0);
    EXPECT_FALSE(sys::dir_exists("A\\B\\C"));
    EXPECT_TRUE(sys::file_exists("A\\z.txt"));
}

TEST(SysEvent, AutoResetReleasesOneWaitAndTimesOut) {
    sys::AutoResetEvent ev;
    EXPECT_FALSE(ev.wait(5));
    ev.set();
    // A set with nobody waiting is remembered, so a wait of zero still succeeds. That wait uses it
    // up, and the next one fails.
    EXPECT_TRUE(ev.wait(0));
    EXPECT_FALSE(ev.wait(0));  // reset itself
    std::thread t([&] {
        sys::sleep_ms(10);
        ev.set();
    });
    // The wait ends as soon as the thread sets the event; the 5000 is only a generous bound for a
    // slow machine.
    EXPECT_TRUE(ev.wait(5000));
    t.join();
}

// No text at all gives the factor 1, while text that is not a plain whole number from 1 to 1000
// gives 0, so a caller can tell a bad setting from an absent one. Even a leading blank or trailing
// letter spoils it.
TEST(SysWaitScale, OnlyAWholeFactorInRangeCounts) {
    struct Case {
        const char* text;
        int factor;
    } cases[] = {
        {nullptr, 1}, {"1", 1},    {"10", 10}, {"1000", 1000}, {"", 0},    {"0", 0},
        {"-2", 0},    {"1001", 0}, {"10x", 0}, {" 10", 0},     {"2.5", 0}, {"99999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        EXPECT_EQ(sys::testing::wait_scale_from(c.text), c.factor);
    }
}

// Qt's timers take an int: a long script timeout at a large factor stays the
// longest wait an int holds, not a negative one that fires at once.
TEST(SysWaitScale, ATimersBoundStopsAtTheLargestInt) {
    // Scaling 1 ms yields the factor in force, which is kept so that the last line can restore it
    // for later tests.
    const long long factor = sys::scaled_ms(1);
    sys::set_wait_scale(sys::testing::kMaxWaitScale);
    // An hour is 3600000 ms; times 1000 that is 3600000000, above the 2147483647 a 32-bit int
    // holds, so the result stops there. The 2000 ms below scales to 2000000 and fits.
    EXPECT_EQ(sys::scaled_timer_ms(3600 * 1000), INT_MAX);
    EXPECT_EQ(sys::scaled_timer_ms(2000), 2000 * sys::testing::kMaxWaitScale);
    sys::set_wait_scale(static_cast<int>(factor));
}

TEST(SysClock, NeverGoesBack) {
    auto a = sys::clock_ms();
    sys::sleep_ms(3);
    // Beyond not going back, the clock must advance by at least the time slept.
    EXPECT_GE(sys::clock_ms(), a + 3);
}

}  // namespace
