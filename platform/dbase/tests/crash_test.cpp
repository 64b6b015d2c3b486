// A crash at any write. Writes stop after write N, for every N of a run of
// appends (with leaf, branch and root splits), key changes, deletes, a pack
// and more appends; the next open must bring back every record whose change
// was acknowledged, reachable by seek and by a walk of every tag, and other
// dBase readers must read the repaired files alike.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "dbase_fixture.h"
#include "platform/dbase/counts.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/testing/run_command.h"

namespace dbase_test {
namespace {

constexpr const char* kTable = "C:\\V7\\DATA\\UNITS";

struct Row {
    std::string key, name;
    bool deleted = false;
    bool operator==(const Row&) const = default;
};
using Rows = std::map<long, Row>;  // by the ID field

// Writes pass again when this ends, whatever the test did.
class WriteLimit {
  public:
    explicit WriteLimit(long n) { dbase::detail::stop_writes_after(n); }
    ~WriteLimit() { dbase::detail::stop_writes_after(-1); }
};

class NoFlushes {
  public:
    NoFlushes() { dbase::detail::skip_flushes(true); }
    ~NoFlushes() { dbase::detail::skip_flushes(false); }
};

class CrashTest : public DbaseTest {
  protected:
    // One change of the run and what the table holds once it returned.
    struct Step {
        std::string what;
        std::function<Code(dbase::Table*)> run;
        std::function<void(Rows&)> model;
    };

    // 100-character keys put 9 on a page, so 120 records split leaves, the
    // root and branches below it. Keys are unique and come in no order.
    static std::string key_of(long id) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "K%04ld", (id * 7919) % 1000);
        return buf;
    }
    static std::string name_of(long id) { return "N" + std::to_string(id % 7); }

    static Row padded(const std::string& key, const std::string& name, bool deleted = false) {
        return {key + std::string(100 - key.size(), ' '), name + std::string(8 - name.size(), ' '),
                deleted};
    }

    static long go_to(dbase::Table* t, long id) {
        for (long r = 1; r <= t->record_count(); ++r)
            if (t->go(r) == Code::ok && t->field("ID")->to_long() == id) return r;
        return 0;
    }

    static std::vector<Step> steps() {
        std::vector<Step> s;
        auto append = [&s](long id) {
            s.push_back({"append " + std::to_string(id),
                         [id](dbase::Table* t) {
                             Code c = t->append_start();
                             t->blank();
                             t->field("ID")->assign_long(id);
                             t->field("KEY")->assign(key_of(id));
                             t->field("NAME")->assign(name_of(id));
                             return failed(c) ? c : t->append();
                         },
                         [id](Rows& rows) { rows[id] = padded(key_of(id), name_of(id)); }});
        };
        auto flush = [&s] {
            s.push_back({"flush", [](dbase::Table* t) { return t->flush(); }, [](Rows&) {}});
        };
        for (long id = 1; id <= 120; ++id) {
            append(id);
            if (id % 20 == 0) flush();  // as a unit's verdict would
        }
        for (long id : {3, 40, 77, 101, 9, 61}) {
            std::string key = "X" + key_of(id);
            s.push_back({"change key " + std::to_string(id),
                         [id, key](dbase::Table* t) {
                             if (go_to(t, id) == 0) return Code::no_record;
                             t->field("KEY")->assign(key);
                             return t->flush();
                         },
                         [id, key](Rows& rows) { rows[id].key = padded(key, "").key; }});
        }
        for (long id : {2, 5, 50, 51, 52, 99, 110}) {
            s.push_back({"delete " + std::to_string(id),
                         [id](dbase::Table* t) {
                             if (go_to(t, id) == 0) return Code::no_record;
                             Code c = t->delete_record();
                             return failed(c) ? c : t->flush();
                         },
                         [id](Rows& rows) { rows[id].deleted = true; }});
        }
        s.push_back({"pack", [](dbase::Table* t) { return t->pack(); },
                     [](Rows& rows) {
                         std::erase_if(rows, [](const auto& r) { return r.second.deleted; });
                     }});
        for (long id = 121; id <= 130; ++id) append(id);
        s.push_back({"close", [](dbase::Table* t) { return t->close(); }, [](Rows&) {}});
        return s;
    }

    void SetUp() override {
        DbaseTest::SetUp();
        ASSERT_TRUE(sys::make_dirs("C:\\V7\\DATA"));
        ctx.set_log_hook([this](const std::string& line) { log.push_back(line); });
        dbase::Table* t =
            ctx.create(kTable, {{"ID", 'N', 5, 0}, {"KEY", 'C', 100, 0}, {"NAME", 'C', 8, 0}},
                       {{"BY_KEY", "KEY"}, {"BY_NAME", "NAME"}});
        ASSERT_TRUE(t);
        ASSERT_EQ(t->close(), Code::ok);
        empty_dbf = *sys::read_all(std::string(kTable) + ".DBF");
        empty_mdx = *sys::read_all(std::string(kTable) + ".MDX");
    }

    // Runs the steps on the empty table with writes stopping after `limit`
    // of them. `before` and `after` are what the table held before and after
    // the step that the stop cut short; true when none was.
    bool run(long limit, Rows& before, Rows& after, std::string& cut) {
        EXPECT_TRUE(sys::write_all(std::string(kTable) + ".DBF", empty_dbf));
        EXPECT_TRUE(sys::write_all(std::string(kTable) + ".MDX", empty_mdx));
        before.clear();
        WriteLimit stop(limit);
        dbase::Context program;  // closed while writes are still stopped
        program.set_error_hook([](const std::string&) {});
        dbase::Table* t = program.open(kTable);
        if (!t) {
            ADD_FAILURE() << "the empty table does not open";
            return true;
        }
        for (const Step& step : steps()) {
            after = before;
            step.model(after);
            if (failed(step.run(t))) {
                cut = step.what;
                return false;
            }
            before = after;
        }
        return true;
    }

    // The repaired table against the records acknowledged.
    void check(const Rows& before, const Rows& after) {
        dbase::Table* t = ctx.open(kTable);
        ASSERT_TRUE(t) << reports.back();
        Rows found;
        std::vector<long> order;
        for (long r = 1; r <= t->record_count(); ++r) {
            ASSERT_EQ(t->go(r), Code::ok);
            long id = t->field("ID")->to_long();
            EXPECT_FALSE(found.count(id)) << "record " << id << " twice";
            found[id] = {t->field("KEY")->text(), t->field("NAME")->text(), t->deleted()};
            order.push_back(id);
        }
        auto lookup = [](const Rows& rows, long id) -> std::optional<Row> {
            auto it = rows.find(id);
            return it == rows.end() ? std::nullopt : std::optional<Row>(it->second);
        };
        std::set<long> ids;
        for (const Rows* rows : {&before, &after, const_cast<const Rows*>(&found)})
            for (const auto& r : *rows) ids.insert(r.first);
        for (long id : ids) {
            std::optional<Row> got = lookup(found, id);
            EXPECT_TRUE(got == lookup(before, id) || got == lookup(after, id))
                << "record " << id << (got ? ": " + got->key.substr(0, 6) : ": missing");
        }

        // Every tag walks every record in key order; every key is found.
        for (const char* tag : {"BY_KEY", "BY_NAME"}) {
            SCOPED_TRACE(tag);
            ASSERT_EQ(t->select_tag(t->tag(tag)), Code::ok);
            const char* field = tag == std::string("BY_KEY") ? "KEY" : "NAME";
            std::vector<std::pair<std::string, long>> walked, sorted;
            for (Code c = t->top(); c == Code::ok; c = t->skip(1))
                walked.emplace_back(t->field(field)->text(), t->record_number());
            for (long r = 1; r <= t->record_count(); ++r) {
                t->go(r);
                sorted.emplace_back(t->field(field)->text(), r);
            }
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(walked, sorted);
            for (long r = 1; r <= t->record_count(); ++r) {
                t->go(r);
                std::string key = t->field(field)->text();
                Code c = t->seek(key);
                while (c == Code::found && t->record_number() != r) c = t->seek_next(key);
                EXPECT_EQ(c, Code::found) << "record " << r;
            }
            walks << tag << '\n';
            for (const auto& [key, r] : walked) walks << r << '|' << key << '\n';
        }
        records << order.size() << '\n';
        for (long id : order) records << id << '\n';
        ASSERT_EQ(t->close(), Code::ok);
    }

    // The index as the stop left it, read without the repair (the mark
    // cleared by hand): every page write it saw left a whole tree, so every
    // record that the cut step did not touch is still found.
    void check_unrepaired(const Rows& before, const Rows& after) {
        std::string dbf = *sys::read_all(std::string(kTable) + ".DBF");
        dbf[14] = 0;
        ASSERT_TRUE(sys::write_all("C:\\V7\\DATA\\COPY.DBF", dbf));
        ASSERT_TRUE(
            sys::write_all("C:\\V7\\DATA\\COPY.MDX", *sys::read_all(std::string(kTable) + ".MDX")));
        dbase::Table* t = ctx.open("C:\\V7\\DATA\\COPY");
        ASSERT_TRUE(t);
        for (const auto& [id, row] : before) {
            auto it = after.find(id);
            if (it == after.end() || !(it->second == row)) continue;
            ASSERT_EQ(t->seek(row.key), Code::found) << "record " << id;
            EXPECT_EQ(t->field("ID")->to_long(), id);
        }
        EXPECT_TRUE(log.empty());
        ASSERT_EQ(t->close(), Code::ok);
    }

    std::string empty_dbf, empty_mdx;
    std::vector<std::string> log;
    // What this engine read from each repaired table, for the other readers.
    std::ostringstream walks, records;
};

TEST_F(CrashTest, EveryAcknowledgedRecordSurvivesAStopAtAnyWrite) {
    NoFlushes fast;
    std::filesystem::path copies = dir.path() / "copies";
    std::filesystem::create_directories(copies);
    long limit = 0;
    for (;; ++limit) {
        SCOPED_TRACE("writes stopped after write " + std::to_string(limit));
        Rows before, after;
        std::string cut;
        bool whole = run(limit, before, after, cut);
        SCOPED_TRACE("in " + cut);
        std::string dbf = *sys::read_all(std::string(kTable) + ".DBF");
        const bool marked = dbf.size() > 14 && dbf[14] != 0;
        if (whole) {
            EXPECT_FALSE(marked);
        }
        reports.clear();
        log.clear();
        if (cut != "pack") check_unrepaired(before, after);
        check(before, after);
        EXPECT_TRUE(reports.empty()) << reports.front();
        // A table left in change says so in the log.
        EXPECT_EQ(log.size(), marked ? 1u : 0u);
        if (marked && !log.empty()) {
            EXPECT_NE(log[0].find("UNITS.MDX was rebuilt"), std::string::npos) << log[0];
        }
        std::string name = (copies / std::to_string(limit)).string();
        std::filesystem::copy_file(native(std::string(kTable) + ".DBF"), name + ".DBF");
        std::filesystem::copy_file(native(std::string(kTable) + ".MDX"), name + ".MDX");
        if (whole || HasFatalFailure()) break;
    }
    RecordProperty("stops", static_cast<int>(limit) + 1);
    EXPECT_GT(limit, 600);  // the run covers splits, changes, deletes and the pack

    // shapelib's dbfdump and Perl's XBase read the same records and walks.
    std::istringstream dump(sys::testing::run_command(
        "cd '" + copies.string() + "' && for n in $(seq 0 " + std::to_string(limit) +
        "); do echo TABLE; dbfdump -m -r $n.DBF; done"));
    std::ostringstream dumped;
    std::vector<long> ids;
    auto table_done = [&] {
        dumped << ids.size() << '\n';
        for (long id : ids) dumped << id << '\n';
        ids.clear();
    };
    bool any = false;
    for (std::string line; std::getline(dump, line);) {
        if (line == "TABLE") {
            if (any) table_done();
            any = true;
        } else if (line.rfind("ID: ", 0) == 0) {
            ids.push_back(std::stol(line.substr(4)));
        }
    }
    table_done();
    EXPECT_EQ(dumped.str(), records.str());
    std::string script = (dir.path() / "walk.pl").string();
    std::ofstream(script) << R"(use strict; use XBase; use XBase::Index;
        my ($dir, $last) = @ARGV;
        for my $n (0 .. $last) {
            my $t = XBase->new("$dir/$n.DBF") or die XBase->errstr;
            for my $tag ('BY_KEY', 'BY_NAME') {
                print "$tag\n";
                my $i = XBase::Index->new("$dir/$n.MDX", dbf => $t, tag => $tag) or die XBase::Index->errstr;
                $i->prepare_select;
                while (my ($key, $rec) = $i->fetch) {
                    my $width = $tag eq 'BY_KEY' ? 100 : 8;
                    printf "%d|%-${width}s\n", $rec, $key;
                }
            }
            $t->close;
        }
    )";
    EXPECT_EQ(sys::testing::run_command("perl '" + script + "' '" + copies.string() + "' " +
                                        std::to_string(limit)),
              walks.str());
}

// A create stopped at any write leaves no table (the next start makes it)
// or a whole one with its index; never a table that cannot be opened.
TEST_F(CrashTest, ACreateStoppedAtAnyWriteLeavesNoTableOrAWholeOne) {
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "with its index" : "without index");
        const std::string name = indexed ? "C:\\V7\\DATA\\MADE" : "C:\\V7\\DATA\\PLAIN";
        const std::vector<FieldInfo> fields{{"KEY", 'C', 8, 0}, {"N", 'N', 3, 0}};
        const std::vector<TagInfo> tags =
            indexed ? std::vector<TagInfo>{{"BY_KEY", "KEY"}} : std::vector<TagInfo>{};
        long limit = 0;
        for (;; ++limit) {
            SCOPED_TRACE("writes stopped after write " + std::to_string(limit));
            bool made;
            {
                WriteLimit stop(limit);
                dbase::Context program;
                program.set_error_hook([](const std::string&) {});
                made = program.create(name, fields, tags) != nullptr;
            }
            // The next start: the table is not there and is made, or it opens whole.
            reports.clear();
            ctx.settings.report_open = false;
            dbase::Table* t = ctx.open(name);
            if (made) {
                ASSERT_TRUE(t);
            } else if (!t) {
                EXPECT_EQ(ctx.error_code(), Code::file_not_found);
                t = ctx.create(name, fields, tags);
                ASSERT_TRUE(t) << (reports.empty() ? "" : reports.back());
            }
            EXPECT_EQ(t->index_count(), indexed ? 1 : 0);
            EXPECT_EQ(t->record_count(), 0);
            // A unit's record goes in and is found again.
            add(t, "UNIT1", 7);
            ASSERT_EQ(t->flush(), Code::ok);
            if (indexed) {
                EXPECT_EQ(t->seek("UNIT1"), Code::found);
            }
            ASSERT_EQ(t->close(), Code::ok);
            EXPECT_TRUE(reports.empty()) << reports.front();
            // A create cleans what an earlier stop left of its work folder.
            if (made) break;
            EXPECT_FALSE(sys::dir_exists(name + ".DBF.NEW"));
            ASSERT_EQ(sys::remove_file(name + ".DBF"), 0);
            if (indexed) {
                ASSERT_EQ(sys::remove_file(name + ".MDX"), 0);
            }
        }
        EXPECT_GE(limit, indexed ? 8 : 4);  // the folder, the files, the index, the renames
    }
}

// A table kept open for a run of appends: the in-change mark is set and
// flushed once, at the first change, and stays until the close, so each
// acknowledged append costs the flush of the table and its index and no more.
// A stop while it is open rebuilds the index and keeps every record.
TEST_F(CrashTest, AnOpenTableSetsItsChangeMarkOnce) {
    auto mark = [] {
        const std::string dbf = *sys::read_all(std::string(kTable) + ".DBF");
        return dbf.size() > 14 && dbf[14] != 0;
    };
    auto append = [](dbase::Table* t, long id) {
        ASSERT_EQ(t->append_start(), Code::ok);
        t->blank();
        ASSERT_EQ(t->field("ID")->assign_long(id), Code::ok);
        ASSERT_EQ(t->field("KEY")->assign(key_of(id)), Code::ok);
        ASSERT_EQ(t->field("NAME")->assign("N" + std::to_string(id)), Code::ok);
        ASSERT_EQ(t->append(), Code::ok);
        ASSERT_EQ(t->flush(), Code::ok);
    };
    {
        dbase::Context program;
        dbase::Table* t = program.open(kTable);
        ASSERT_TRUE(t);
        EXPECT_FALSE(mark()) << "an open for reading marks nothing";
        const std::uint64_t at_open = dbase::detail::flush_count();
        append(t, 1);
        EXPECT_TRUE(mark());
        const std::uint64_t first = dbase::detail::flush_count() - at_open;
        for (long id = 2; id <= 6; ++id) {
            const std::uint64_t before = dbase::detail::flush_count();
            append(t, id);
            EXPECT_EQ(dbase::detail::flush_count() - before, 2u) << "the table and its index";
            EXPECT_TRUE(mark());
        }
        EXPECT_EQ(first, 3u) << "the mark, the table and its index";
        ASSERT_EQ(t->close(), Code::ok);
        EXPECT_FALSE(mark());
    }
    // Stopped after an acknowledged append, the table still open.
    {
        dbase::Context program;
        program.set_error_hook([](const std::string&) {});
        dbase::Table* t = program.open(kTable);
        ASSERT_TRUE(t);
        append(t, 7);
        WriteLimit stop(0);
        (void)program.close_all();
    }
    EXPECT_TRUE(mark());
    Rows acknowledged;
    for (long id = 1; id <= 7; ++id)
        acknowledged[id] = padded(key_of(id), "N" + std::to_string(id));
    check(acknowledged, acknowledged);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("UNITS.MDX was rebuilt"), std::string::npos) << log[0];
}

// A flush syncs each file written since its last sync and no other: a
// second flush with nothing changed, and the flush of a table opened and
// left as it was, wait for no disk; every change after a flush is synced by
// the next.
TEST_F(CrashTest, AFlushSyncsWhatWasWrittenSinceTheLastOne) {
    dbase::Context program;
    dbase::Table* t = program.open(kTable);
    ASSERT_TRUE(t);
    const struct {
        const char* what;
        std::function<Code()> step;
        std::uint64_t syncs;
    } steps[] = {
        {"flush of the table as opened", [&] { return t->flush(); }, 0},
        {"append: the mark, the table and its index",
         [&] {
             Code c = t->append_start();
             t->blank();
             if (!dbase::failed(c)) c = t->field("KEY")->assign("K1");
             if (!dbase::failed(c)) c = t->append();
             return dbase::failed(c) ? c : t->flush();
         },
         3},
        {"flush again", [&] { return t->flush(); }, 0},
        {"a field no tag holds: the table",
         [&] {
             Code c = t->go(1);
             if (!dbase::failed(c)) c = t->field("ID")->assign_long(5);
             return dbase::failed(c) ? c : t->flush();
         },
         1},
        {"a tagged field: the table and its index",
         [&] {
             const Code c = t->field("NAME")->assign("N1");
             return dbase::failed(c) ? c : t->flush();
         },
         2},
        {"flush once more", [&] { return t->flush(); }, 0},
    };
    for (const auto& s : steps) {
        const std::uint64_t before = dbase::detail::sync_count();
        EXPECT_EQ(s.step(), Code::ok) << s.what;
        EXPECT_EQ(dbase::detail::sync_count() - before, s.syncs) << s.what;
    }
    ASSERT_EQ(t->close(), Code::ok);
    dbase::Context again;
    dbase::Table* reopened = again.open(kTable);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->go(1), Code::ok);
    EXPECT_EQ(reopened->field("NAME")->text(), "N1      ");
    EXPECT_EQ(reopened->field("ID")->to_long(), 5);
}

// A file written whole is found old or new after a stop at any write, never
// in part; a removal is there or not.
TEST_F(CrashTest, AFileWrittenWholeIsOldOrNewAfterAStopAtAnyWrite) {
    const std::string name = "C:\\V7\\DATA\\MARK.JNL";
    const std::string old_bytes = "old", new_bytes(5000, 'n');
    for (long limit = 0;; ++limit) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(sys::write_all(name, old_bytes));
        bool written;
        {
            WriteLimit stop(limit);
            written = dbase::write_whole_file(name, new_bytes);
        }
        const std::string now = *sys::read_all(name);
        EXPECT_EQ(now, written ? new_bytes : old_bytes);
        if (written) break;
    }
    for (long limit : {0, 1}) {
        {
            WriteLimit stop(limit);
            EXPECT_EQ(dbase::remove_whole_file(name), limit == 1);
        }
        EXPECT_EQ(sys::file_exists(name), limit == 0);
    }
    EXPECT_TRUE(dbase::remove_whole_file(name)) << "a file that is not there is gone";
}

}  // namespace
}  // namespace dbase_test
