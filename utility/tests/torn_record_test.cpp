// A record cut short at the start, in the middle or at the end of a file of
// several types, through every job: the type list and the conversion read
// what they read from the same file without it, the selection takes the
// whole records of the type, and a job that rewrites the file keeps the torn
// bytes and every other record byte for byte, telling of them first.

#include <algorithm>
#include <functional>

#include "typedb/typedb_state.h"
#include "utility/convert.h"
#include "utility/delete_type.h"
#include "utility/stat_selection.h"
#include "utility_fixture.h"

namespace utility_test {
namespace {

using namespace stat_testing;

struct Piece {
    const char* type;
    int cut = -1;  // bytes of the record kept; -1 whole
    int zeros_before = 0;
    bool untagged = false;
};

struct TornFile {
    const char* what;
    std::vector<Piece> pieces;
};

// WOOFER is the type the jobs take.
const TornFile kFiles[] = {
    {"a WOOFER cut at 300 bytes first",
     {{"WOOFER", 300}, {"TWEETER"}, {"WOOFER"}, {"MID"}, {"TWEETER"}}},
    {"a WOOFER cut at 300 bytes between WOOFER and TWEETER",
     {{"WOOFER"}, {"WOOFER", 300}, {"TWEETER"}, {"TWEETER"}, {"WOOFER"}}},
    {"a TWEETER cut in its header after zero padding",
     {{"WOOFER"}, {"TWEETER", 20, 3}, {"MID"}, {"WOOFER"}, {"SUB"}, {"TWEETER"}}},
    {"a MID cut at one byte", {{"WOOFER"}, {"MID", 1}, {"TWEETER"}, {"WOOFER"}, {"MID"}}},
    {"an untagged record cut in its curves",
     {{"WOOFER"}, {"LEGACY", 60, 0, true}, {"TWEETER"}, {"LEGACY", -1, 0, true}, {"WOOFER"}}},
    {"two torn records around a whole TWEETER",
     {{"WOOFER"}, {"WOOFER", 400}, {"TWEETER"}, {"MID", 300}, {"SUB"}, {"WOOFER"}}},
    {"a WOOFER cut at 500 bytes last",
     {{"TWEETER"}, {"WOOFER"}, {"MID"}, {"SUB"}, {"WOOFER", 500}}},
    // 30 bytes of head, two curves of 6 + 80 bytes: cut 28 bytes into the
    // second curve's points, its header whole.
    {"an untagged record cut in its last curve, last",
     {{"WOOFER"}, {"LEGACY", -1, 0, true}, {"TWEETER"}, {"LEGACY", 150, 0, true}}},
};

class TornRecord : public UtilityTest {
  protected:
    // The file of `c`, and the same file without its torn records.
    void build(const TornFile& c) {
        bytes.clear();
        torn_missing = 0;
        clean.clear();
        whole.clear();
        int v = 100;
        for (const Piece& p : c.pieces) {
            Record r = production_record(p.type, "030124100000", 40, v += 10);
            if (p.untagged) {
                r = Record{};
                r.kind = 0;
                r.name = p.type;
                r.stamp = "0301241000";
                r.points = 40;
                r.curves = {channel(1, 40, v), channel(2, 40, v + 1)};
            }
            const Bytes b = record_bytes(r);
            const std::string record(b.begin(), b.end());
            bytes += std::string(static_cast<std::size_t>(p.zeros_before), '\0');
            if (p.cut >= 0 && static_cast<std::size_t>(p.cut) < record.size()) {
                bytes += record.substr(0, static_cast<std::size_t>(p.cut));
                torn_missing = record.size() - static_cast<std::size_t>(p.cut);
                continue;
            }
            whole.push_back({static_cast<std::int64_t>(bytes.size()),
                             static_cast<std::int64_t>(record.size()), p.type});
            bytes += record;
            clean += std::string(static_cast<std::size_t>(p.zeros_before), '\0') + record;
        }
    }

    // The whole records of the type, in order.
    std::string whole_of(const std::string& type) const {
        std::string out;
        for (const Whole& w : whole)
            if (w.type == type) out += bytes.substr(w.offset, w.size);
        return out;
    }
    // The file without the whole records of the type, every other byte kept.
    std::string without(const std::string& type) const {
        std::string out;
        std::int64_t at = 0;
        for (const Whole& w : whole)
            if (w.type == type) {
                out += bytes.substr(at, w.offset - at);
                at = w.offset + w.size;
            }
        return out + bytes.substr(at);
    }

    std::vector<std::string> type_list(const std::string& file) {
        StatInput& in = open(file);
        list_stat_types(in);
        in.close();
        return g_utility.stat_type_list;
    }

    std::string convert(const std::string& file, const char* type_arg) {
        StatInput& in = open(file);
        EXPECT_TRUE(convert_to_lines(g_typedb.loaded, in, "C:\\V7\\V7DAT.txt", 0, 0, type_arg));
        in.close();
        return read("C:\\V7\\V7DAT.txt");
    }

    struct Whole {
        std::int64_t offset, size;
        std::string type;
    };
    std::string bytes, clean;
    std::vector<Whole> whole;
    std::size_t torn_missing = 0;  // bytes the torn record lacks
};

// Keeps what the statistics file holds when a warning is shown.
class WarningWatch : public BoxBackend {
  public:
    explicit WarningWatch(std::function<std::string()> look) : look_(std::move(look)) {
        previous_ = set_box_backend(this);
    }
    ~WarningWatch() override { set_box_backend(previous_); }
    BoxAnswer show(const BoxRequest& r) override {
        texts.push_back(r.text);
        if (r.kind == BoxKind::Warning) seen.push_back(look_());
        return BoxAnswer::Ok;
    }
    std::vector<std::string> texts, seen;

  private:
    std::function<std::string()> look_;
    BoxBackend* previous_;
};

TEST_F(TornRecord, TheTypeListAndTheConversionReadEveryWholeRecord) {
    for (const TornFile& c : kFiles) {
        SCOPED_TRACE(c.what);
        build(c);
        EXPECT_EQ(type_list(bytes), type_list(clean));
        g_utility.reset();
        const std::string all = std::string(1, static_cast<char>(kConvertAllTypes)) + "           ";
        // The torn file is read last: each read counts its own damage.
        const std::string clean_all = convert(clean, all.c_str());
        const std::string clean_tweeter = convert(clean, "TWEETER     ");
        EXPECT_EQ(convert(bytes, all.c_str()), clean_all);
        EXPECT_EQ(convert(bytes, "TWEETER     "), clean_tweeter);
        EXPECT_GE(g_utility.stat_damaged_count, 1);
    }
}

TEST_F(TornRecord, ExtractionTakesTheWholeRecordsAndKeepsEveryOtherByte) {
    struct Job {
        int kind;
        bool removes;
    } jobs[] = {{0, false}, {1, false}, {2, true}, {5, true}};
    for (const TornFile& c : kFiles) {
        for (const Job& j : jobs) {
            SCOPED_TRACE(testing::Message() << c.what << ", job " << j.kind);
            build(c);
            g_utility.reset();
            set_type("WOOFER");
            write(kStat, bytes);
            sys::remove_file(kTarget);
            write(kTarget, "");
            WarningWatch watch([this] { return read(kStat); });
            ASSERT_TRUE(open_stat_selection(kStat, j.kind, 'A', j.kind ? kTarget : ""));
            ASSERT_TRUE(run_stat_batch(g_typedb.loaded));
            close_stat_selection(g_typedb.loaded);
            if (j.kind != 5) {
                EXPECT_EQ(g_utility.stat_included,
                          std::count_if(whole.begin(), whole.end(),
                                        [](const Whole& w) { return w.type == "WOOFER"; }));
            }
            EXPECT_EQ(read(kTarget), j.kind ? whole_of("WOOFER") : "");
            EXPECT_EQ(read(kStat), j.removes ? without("WOOFER") : bytes);
            // Told once; a job that rewrites the file tells before it does.
            ASSERT_EQ(watch.texts.size(), 1u);
            EXPECT_NE(watch.texts[0].find("damaged record(s)"), std::string::npos);
            if (j.removes) {
                ASSERT_EQ(watch.seen.size(), 1u);
                EXPECT_EQ(watch.seen[0], bytes);
            }
        }
    }
}

TEST_F(TornRecord, DeleteKeepsTheTornBytesAndEveryOtherRecord) {
    for (const TornFile& c : kFiles) {
        for (const char* type : {"WOOFER", "TWEETER"}) {
            SCOPED_TRACE(testing::Message() << c.what << ", deleting " << type);
            build(c);
            g_utility.reset();
            set_type(type);
            write(kStat, bytes);
            WarningWatch watch([this] { return read(kStat); });
            StatInput in;
            ASSERT_TRUE(in.open(kStat));
            const std::string type12 = (std::string(type) + "      ").substr(0, 12);
            const StatDeleteResult r = delete_stat_type(g_typedb.loaded, in, kStat, type12.c_str());
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(read(kStat), without(type));
            ASSERT_EQ(watch.seen.size(), r.removed > 0 ? 1u : 0u);
            if (r.removed > 0) {
                EXPECT_EQ(watch.seen[0], bytes);
                EXPECT_NE(watch.texts[0].find("kept in the file as they are"), std::string::npos);
            }
        }
    }
}

// A crash can cut a record at any byte: wherever the cut falls, the list
// holds the types of the whole records only, and deleting WOOFER keeps every
// other record and the torn bytes.
TEST_F(TornRecord, ACutAtAnyByteCostsNoOtherRecord) {
    const TornFile files[] = {
        {"a WOOFER", {{"TWEETER"}, {"WOOFER", 0}, {"TWEETER"}, {"MID"}, {"WOOFER"}}},
        {"an untagged record", {{"WOOFER"}, {"LEGACY", 0, 0, true}, {"TWEETER"}, {"WOOFER"}}},
        {"a TWEETER before an untagged record",
         {{"WOOFER"}, {"TWEETER", 0}, {"LEGACY", -1, 2, true}, {"WOOFER"}}},
    };
    BoxScript quiet;
    for (TornFile c : files) {
        Piece& torn = *std::find_if(c.pieces.begin(), c.pieces.end(),
                                    [](const Piece& p) { return p.cut == 0; });
        const int zeros_after = (&torn + 1)->zeros_before;
        for (torn.cut = 1;; ++torn.cut) {
            build(c);
            // Zero padding that fills what a cut record lacks makes it whole
            // again: no reader can tell its last values from padding.
            if (torn_missing <= static_cast<std::size_t>(zeros_after)) break;
            SCOPED_TRACE(testing::Message() << c.what << " cut at " << torn.cut);
            ASSERT_EQ(type_list(bytes), type_list(clean));
            // The delete reads as the list does; it rewrites the file now and then.
            if (torn.cut % 37 != 0) continue;
            g_utility.reset();
            write(kStat, bytes);
            StatInput in;
            ASSERT_TRUE(in.open(kStat));
            delete_stat_type(g_typedb.loaded, in, kStat, "WOOFER      ");
            ASSERT_EQ(read(kStat), without("WOOFER"));
        }
    }
}

}  // namespace
}  // namespace utility_test
