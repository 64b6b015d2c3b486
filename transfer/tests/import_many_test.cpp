// The import of a file of many types whose companion holds a section for
// each, in the export's order and in others: what it stores in every table,
// what it shows and what it logs, compared byte for byte with the files kept
// in data/import_many (Z950_WRITE_GOLDEN=1 writes them anew).

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "changelog/stamp.h"
#include "import_fixture.h"
#include "platform/dbase/counts.h"
#include "platform/dbase/testing/file_work.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/paths.h"
#include "platform/sys/testing/build_paths.h"

namespace {

namespace fs = std::filesystem;

std::string data_file(const std::string& name) {
    std::ifstream in(fs::path(Z950_TEST_DATA) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

constexpr char kGoldenName[] = "GOLDEN      ";

std::string type_name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "TYPE-%02d     ", i);
    return name;
}

// The checked-in export under the name of type `i`; only the first block
// of a file keeps the file's header.
std::string type_block(const std::string& golden, int i) {
    std::string block = replaced(golden, kGoldenName, type_name(i));
    if (i > 0) block.erase(0, std::string(kTypeTextHeader).size());
    return block;
}

// The companion's section of the checked-in export, as type `i` (or `name`)
// writes it: the same lines with flags, counts and averages of its own.
std::string ai_section(const std::string& golden, int i, const std::string& name) {
    const std::size_t from = golden.find("\"Type:\"");
    std::string out;
    int n = 0;
    for (std::string line : lines_of(golden.substr(from))) {
        ++n;
        const char d = line.substr(0, 40).find(';') != std::string::npos ? ';' : ',';
        const std::size_t label_end = line.find('"', 1);
        const std::string label =
            label_end == std::string::npos ? "" : line.substr(1, label_end - 1);
        const std::string head = line.substr(0, label_end + 2);
        if (label == "Type:") {
            line = head + "\"" + name + "\"\r\n";
        } else if (label == "Ai mode:") {
            line = head + (i % 4 == 1 ? "\"OFF\"\r\n" : "\"ON \"\r\n");
        } else if (label.ends_with("active:")) {
            line = head + ((i + n) % 3 == 0 ? "\"ON \"\r\n" : "\"OFF\"\r\n");
        } else if (label.ends_with("test:")) {
            line = head + "\"" + std::to_string((i * 131 + n * 7) % 5000) + "\"\r\n";
        } else if (label.ends_with("Ave ")) {
            // Label and second field, then every value moved.
            const std::size_t values = line.find(d, line.find(d) + 1);
            std::string row = line.substr(0, values);
            for (std::size_t at = values; at != std::string::npos && at < line.size();) {
                const std::size_t next = line.find(d, at + 1);
                const long v = std::strtol(line.c_str() + at + 1, nullptr, 10);
                row += d + std::to_string((v + 13 * i + n) % 4097);
                at = next;
            }
            line = row + "\r\n";
        }
        out += line;
    }
    return out;
}

// A line put in after line `after` of `text`.
std::string with_line_after(const std::string& text, int after, const std::string& line) {
    std::string out;
    int n = 0;
    for (const std::string& l : lines_of(text)) {
        out += l;
        if (++n == after) out += line;
    }
    return out;
}

// A value of a line of `text` replaced: the first `from` after `label`.
std::string with_value(std::string text, const std::string& label, const std::string& from,
                       const std::string& to) {
    const std::size_t at = text.find(from, text.find(label));
    text.replace(at, from.size(), to);
    return text;
}

// Sections 100 and up are second sections of type i - 100; 200 and up of a
// type the text does not hold.
std::string section_name(int i) {
    return i < 100 ? type_name(i) : i < 200 ? type_name(i - 100) : "STRANGER    ";
}

constexpr char kAiHeader[] = "\"Ai-Export Utility ver. 1.0\"\r\n\r\n";

struct ManyCase {
    const char* name;
    const char* golden;  // the checked-in export its types are made from
    int types;
    // The companion, from each type's section (section(i) of type i).
    std::function<std::string(const std::function<std::string(int)>& section)> companion;
};

const ManyCase kCases[] = {
    {"in_order", "golden_V7export", 24,
     [](const auto& section) {
         std::string ai = kAiHeader;
         for (int i = 0; i < 24; ++i) ai += section(i);
         return ai;
     }},
    // Last type first; some types without a section, one with two, one
    // section of a type the text does not hold, and a line inside a
    // section whose label holds "type", which begins a section of its own.
    {"reordered", "golden_V7export", 24,
     [](const auto& section) {
         std::string ai = kAiHeader;
         for (int i = 23; i >= 0; --i) {
             if (i % 7 == 3) continue;
             if (i == 12)
                 ai +=
                     with_line_after(section(i), 10, "\"Old type:\",\"" + type_name(10) + "\"\r\n");
             else
                 ai += section(i);
             if (i == 5) ai += section(105);
             if (i == 20) ai += section(200);
         }
         return ai;
     }},
    // Semicolons, 128 points: every row continued after its 126th value.
    {"continued", "golden_semicolon", 6,
     [](const auto& section) {
         std::string ai = kAiHeader;
         for (int i = 0; i < 6; ++i) ai += section(i);
         return ai;
     }},
    // A count the program does not keep refuses its type, naming the line;
    // curve values past the code scale that a curve point holds are kept.
    {"refused_and_noted", "golden_V7export", 10,
     [](const auto& section) {
         std::string ai = kAiHeader;
         for (int i = 0; i < 10; ++i) {
             std::string s = section(i);
             if (i == 4) s = with_value(s, "\"ChB Run test:\"", ",\"", ",\"3000000000");
             if (i == 7) {
                 s = with_value(s, "\"ChC Util Ave \"", "\"     \",", "\"     \",-5,");
                 s = with_value(s, "\"Phase Run Ave \"", "\"     \",", "\"     \",5000,");
             }
             ai += s;
         }
         return ai;
     }},
};

void PrintTo(const ManyCase& c, std::ostream* os) {
    *os << c.name;
}

// The change log's stamps: 7 April 2026, 00:00:00 and the seconds after.
std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 3;
    t.tm_mday = 7;
    return t;
}

std::uint64_t fnv(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string hex(std::uint64_t v) {
    char out[20];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(v));
    return out;
}

std::uint32_t little(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Every table file of a folder: its bytes (the dates of the day it was
// written left out) and each record's.
void dump_tables(const std::string& folder, std::string& out) {
    for (const std::string& name : sys::list_dir(folder)) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool dbf = upper.ends_with(".DBF"), mdx = upper.ends_with(".MDX");
        if (!dbf && !mdx && !upper.ends_with(".DBT")) continue;
        std::string bytes = sys::read_all(sys::join(folder, name)).value_or("");
        if ((dbf || mdx) && bytes.size() >= 4) bytes.replace(1, 3, 3, '\0');
        if (mdx && bytes.size() >= 47) bytes.replace(44, 3, 3, '\0');
        out += "file " + upper + " " + std::to_string(bytes.size()) + " " + hex(fnv(bytes)) + "\n";
        if (!dbf || bytes.size() < 32) continue;
        const std::uint32_t count = little(bytes, 4, 4), head = little(bytes, 8, 2),
                            width = little(bytes, 10, 2);
        for (std::uint32_t r = 0; r < count && head + (r + 1) * width <= bytes.size(); ++r)
            out += "record " + upper + " " + std::to_string(r + 1) + " " +
                   hex(fnv(std::string_view(bytes).substr(head + r * width, width))) + "\n";
    }
}

class ImportMany : public Import, public ::testing::WithParamInterface<ManyCase> {
  protected:
    void SetUp() override {
        Import::SetUp();
        previous_clock_ = sys::set_local_time_source(fixed_time);
        changelog::reset_entry_stamps();
    }
    void TearDown() override {
        sys::set_local_time_source(previous_clock_);
        Import::TearDown();
    }
    sys::LocalTimeSource previous_clock_ = nullptr;
};

TEST_P(ImportMany, StoresShowsAndLogsWhatItDidBefore) {
    const ManyCase& k = GetParam();
    const std::string golden_txt = data_file(std::string(k.golden) + ".txt");
    const std::string golden_tai = data_file(std::string(k.golden) + ".tai");
    ASSERT_FALSE(golden_txt.empty());
    std::string text;
    for (int i = 0; i < k.types; ++i) text += type_block(golden_txt, i);
    ASSERT_TRUE(sys::write_all(path, text));
    ASSERT_TRUE(sys::write_all(export_companion_path(path), k.companion([&](int i) {
        return ai_section(golden_tai, i, section_name(i));
    })));

    BoxScript boxes;
    std::string result;
    for (const std::string& name : import_type_text_file(g_typedb.loaded, path))
        result += "imported " + name + "\n";
    for (const BoxRequest& box : boxes.shown())
        result += "box " + box.caption + ": " + replaced(box.text, "\n", "|") + "\n";
    close_ref_tables();
    close_ai_tables();
    const std::string log = sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
    result += "log " + std::to_string(log.size()) + "\n" + log + "\n";
    dump_tables("C:\\V7\\REF", result);
    dump_tables("C:\\HOME\\LOG", result);

    const std::string kept = std::string("import_many/") + k.name + ".txt";
    if (std::getenv("Z950_WRITE_GOLDEN")) {
        fs::create_directories(fs::path(Z950_TEST_DATA) / "import_many");
        std::ofstream(fs::path(Z950_TEST_DATA) / kept, std::ios::binary) << result;
    }
    const std::string expected = data_file(kept);
    ASSERT_FALSE(expected.empty()) << kept;
    // Line by line, so that a difference names its table and record.
    const auto a = lines_of(result), b = lines_of(expected);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << kept << " line " << i + 1;
    EXPECT_EQ(a.size(), b.size()) << kept;
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportMany, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using dbase::testing::FileWork;
using dbase::testing::WorkPerItem;

class ImportGrowth : public Import {
  protected:
    // The file work of importing `types` types into empty tables, each type
    // with its section in the companion, or with no companion at all; the
    // table and index syncs it made into `syncs`.
    FileWork import_work(int types, bool sections = true, std::uint64_t* syncs = nullptr) {
        open_empty_group();
        const std::string txt = data_file("golden_V7export.txt");
        const std::string tai = data_file("golden_V7export.tai");
        std::string text, ai = kAiHeader;
        for (int i = 0; i < types; ++i) {
            text += type_block(txt, i);
            ai += ai_section(tai, i, type_name(i));
        }
        EXPECT_TRUE(sys::write_all(path, text));
        sys::remove_file(export_companion_path(path));
        EXPECT_TRUE(!sections || sys::write_all(export_companion_path(path), ai));
        BoxScript boxes;
        const FileWork before = FileWork::now();
        const std::uint64_t synced = dbase::detail::sync_count();
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, path).size(),
                  static_cast<std::size_t>(types));
        const FileWork work = FileWork::now() - before;
        if (syncs) *syncs = dbase::detail::sync_count() - synced;
        EXPECT_TRUE(boxes.done());
        return work;
    }
    // The syncs of one more type, from an import of 3 and one of 9.
    double syncs_per_type(bool sections) {
        std::uint64_t few = 0, more = 0;
        import_work(3, sections, &few);
        import_work(9, sections, &more);
        return (static_cast<double>(more) - static_cast<double>(few)) / 6;
    }
};

// A type costs the same paths, table opens and bytes read in a file of many
// types as in a file of few: the file and its companion are each read once.
TEST_F(ImportGrowth, ATypeCostsTheSameAmongManyAsAmongFew) {
    const FileWork three = import_work(3), nine = import_work(9), many = import_work(27);
    const WorkPerItem few(three, nine, 6), among_many(nine, many, 18);
    EXPECT_GT(few.table_opens + few.paths, 0);
    EXPECT_EQ(dbase::testing::growth(few, among_many, 1.1), "");
}

// A type's adaptive section is one record of AI_SETUP, its setup and run
// flags together, and its curve records in AI_CURVE: each table written
// once and flushed once, which syncs its file and its index file.
TEST_F(ImportGrowth, TheAdaptiveSectionSyncsEachOfItsTablesOncePerType) {
    const double without = syncs_per_type(false), with = syncs_per_type(true);
    EXPECT_GT(without, 0) << "the other tables are synced";
    EXPECT_LE(with - without, 2 * 2)
        << with << " syncs per type, " << without << " without the adaptive section";
}

}  // namespace
