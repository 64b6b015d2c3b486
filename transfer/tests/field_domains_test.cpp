// One domain per stored field: every field of every table declares it, the
// document of the domains follows the declarations, and every way a value
// comes in (the table read, the media set, the type text) gives a value
// below or above it, asterisks, letters and blanks the verdict the
// declaration gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "adaptive/tables.h"
#include "adaptive/text.h"
#include "app/app_state.h"
#include "engine/sweep_plan.h"
#include "platform/sys/files.h"
#include "platform/sys/number_text.h"
#include "platform/sys/testing/build_paths.h"
#include "ref_utility_fixture.h"
#include "transfer/export.h"
#include "transfer/field_domains.h"
#include "transfer/import.h"
#include "transfer/tests/import_fixture.h"
#include "transfer/type_values.h"
#include "typedb/curve_text.h"
#include "typedb/links.h"
#include "typedb/setup_record.h"
#include "typedb/tests/record_map.h"
#include "typedb/type_check.h"

namespace {

const std::string kName = "WALK        ";

// What the rules of a table need of the station, as the loads give it.
const void* station_of(const RefTableInfo& table) {
    static const SetupReadContext setup{max_frequency(), system_select_per_type()};
    static const int base = phase_delay_base();
    if (std::string_view(table.name) == "V7SETUP") return &setup;
    if (std::string_view(table.name) == "PH_SETUP") return &base;
    return nullptr;
}

TEST(FieldDomains, EveryFieldDeclaresItsDomainOrWhyItHasNone) {
    for (const RefTableInfo* table : type_table_infos()) {
        for (const FieldDef& f : table->fields) {
            SCOPED_TRACE(std::string(table->name) + " " + f.name);
            if (f.type == 'C') {
                EXPECT_TRUE(f.unit && *f.unit) << "a text field says what it holds";
                continue;
            }
            EXPECT_TRUE(f.has_domain()) << "no bound and no reason why";
            EXPECT_FALSE(f.unbounded && (f.lowest != LONG_MIN || f.values))
                << "a bound and a reason for none";
            EXPECT_FALSE(f.read_rule && f.repair == FieldDef::Repair::none)
                << "a repair that says nothing of what it does";
            EXPECT_FALSE(f.fault && f.lowest == LONG_MIN && f.highest == LONG_MAX && !f.values &&
                         !f.bounds)
                << "a fault without the bound that keeps it out";
        }
    }
}

// The station values are judged for: one at 48 kHz, its type of the most
// points.
struct JudgingStation {
    const TypeDbLinks links = g_typedb_links;
    const std::unique_ptr<LoadedType> loaded = std::make_unique<LoadedType>();
    JudgingStation() {
        g_typedb_links.max_frequency = [] { return 40000; };
        set_setup_start_values(loaded->setup);
        loaded->setup.POINT[0] = MAX_POINTS;
    }
    ~JudgingStation() { g_typedb_links = links; }
};

// The largest number a numeric field of `width` characters holds.
long widest(int width) {
    long v = 1;
    for (int i = 0; i < width; ++i) v *= 10;
    return v - 1;
}

// A read takes every value its field holds, unless its declaration names the
// obvious fault a bound keeps out: values across each field's whole width
// (a minus sign takes a place) are read, repaired, or refused only by a bound
// that says why, or by what the member holding them cannot hold.
TEST(FieldDomains, OnlyABoundThatNamesItsFaultRefusesAValueTheFieldHolds) {
    const JudgingStation station;
    const RecordMap none;
    for (const RefTableInfo* table : type_table_infos()) {
        const RecordPlace place{station.loaded.get(), 0, 0, station_of(*table)};
        for (const FieldDef& f : table->fields) {
            if (f.type != 'N' || !f.read || (!f.member && !f.read_hook) || f.bounds) continue;
            SCOPED_TRACE(std::string(table->name) + " " + f.name);
            const long lo = -widest(f.length - 1), hi = widest(f.length);
            std::vector<long> values{lo, hi};
            for (long v = -20; v <= 40; ++v) values.push_back(std::clamp(v, lo, hi));
            for (long i = 0; i < 5000; ++i) values.push_back(lo + (hi - lo) / 5000 * i);
            for (long v : values) {
                const FieldValue judged = judge_number(f, v, none, place);
                if (judged.refused() && !judged.storage_range) {
                    ASSERT_TRUE(f.fault) << v << ": " << describe(judged);
                }
            }
        }
    }
}

// A repair takes a value outside the domain in and leaves one inside alone:
// every value of a range or list comes through it unchanged.
TEST(FieldDomains, ARepairLeavesEveryValueOfTheDomainAlone) {
    const JudgingStation station;
    const RecordMap none;
    for (const RefTableInfo* table : type_table_infos()) {
        const RecordPlace place{station.loaded.get(), 0, 0, station_of(*table)};
        for (const FieldDef& f : table->fields) {
            // What the read takes for the station's rate lies inside the
            // domain, and the field keeps it.
            if (f.type != 'N' || !f.read_rule || f.for_the_rate || f.lowest == LONG_MIN ||
                f.highest == LONG_MAX)
                continue;
            SCOPED_TRACE(std::string(table->name) + " " + f.name);
            const long step = std::max(1L, (f.highest - f.lowest) / 997);
            for (long v = f.lowest; v <= f.highest; v += step) {
                if (f.values &&
                    std::find(f.values, f.values + f.value_count, v) == f.values + f.value_count)
                    continue;
                const FieldValue judged = judge_number(f, v, none, place);
                ASSERT_FALSE(judged.refused() || judged.repaired())
                    << v << ": " << describe(judged);
            }
            for (long v : {f.lowest - 1, f.highest + 1}) {
                const FieldValue judged = judge_number(f, v, none, place);
                EXPECT_TRUE(judged.refused() || judged.repaired()) << v;
            }
        }
    }
}

// What a read takes, a write can store: a value across each field's whole
// width that the read takes, as it reads it at either kind of rate, goes back
// into the field as a number the field holds, so that a save, an export or a
// media copy of the type never meets a value it cannot write.
TEST(FieldDomains, WhatTheReadTakesTheFieldCanStoreBack) {
    const JudgingStation station;
    const int base = phase_delay_base();
    static int rate;
    for (const int r : {40000, 50000}) {
        rate = r;
        const SetupReadContext setup{rate, false};
        g_typedb_links.max_frequency = [] { return rate; };
        for (const RefTableInfo* table : type_table_infos()) {
            const std::string_view name = table->name;
            const void* context = name == "V7SETUP"    ? static_cast<const void*>(&setup)
                                  : name == "PH_SETUP" ? &base
                                                       : nullptr;
            const RecordPlace place{station.loaded.get(), 0, 0, context};
            RecordMap stored(table->fields), written(table->fields);
            for (const FieldDef& f : table->fields) {
                if (f.type != 'N' || f.decimals || !f.read || (!f.member && !f.read_hook) ||
                    (!f.member && !f.write_hook))
                    continue;
                SCOPED_TRACE(testing::Message() << name << " " << f.name << " at " << rate);
                const long lo = -widest(f.length - 1), hi = widest(f.length);
                std::vector<long> values{lo, hi};
                for (long v = -20; v <= 40; ++v) values.push_back(std::clamp(v, lo, hi));
                for (long i = 0; i < 100; ++i) values.push_back(lo + (hi - lo) / 100 * i);
                const RecordMap::Value was = stored.values[f.name];
                const RecordMap none;
                const bool plain = !f.convert && !f.read_hook && !f.write_hook && !f.write_rule;
                for (const long v : values) {
                    // A value read as it stands is written as it stands.
                    const FieldValue judged = judge_number(f, v, none, place);
                    if (judged.refused() || (plain && judged.read == v)) continue;
                    stored.values[f.name] = v;
                    if (read_record(stored, table->fields, place)) continue;
                    write_record(written, table->fields, place);
                    const long back = written.number(f.name).value_or(0);
                    if (field_fit(f, back).refused()) {
                        ADD_FAILURE() << v << " is read and written as " << back;
                        break;
                    }
                }
                stored.values[f.name] = was;
            }
        }
    }
}

// The document of the domains is made from the declarations: a stale one
// fails here, and Z950_WRITE_FIELD_DOMAINS=1 rewrites it.
TEST(FieldDomains, TheDocumentIsCurrent) {
    const std::string path = std::string(Z950_SOURCE_DIR) + "/docs/field-domains.md";
    const std::string made = field_domains_document();
    if (const char* write = std::getenv("Z950_WRITE_FIELD_DOMAINS"); write && *write == '1') {
        std::ofstream out(path, std::ios::binary);
        out << made;
        ASSERT_TRUE(out.good()) << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(kept == made) << path << " is stale: run this test with "
                              << "Z950_WRITE_FIELD_DOMAINS=1 and commit the file";
}

// What a way in made of a value: refused with the message, or read as a
// value (in stored units).
struct Verdict {
    bool refused = false;
    long read = 0;
    std::string said;  // the refusal's or the repair's words
};

class WalkTest : public RefUtilityTest {
  public:
    void SetUp() override {
        RefUtilityTest::SetUp();
        ASSERT_TRUE(sys::make_dirs("C:\\SETS"));
        store("WALK", 1);
        // The start's and the sweep's values as the loads read them.
        BoxScript boxes;
        ASSERT_EQ(load_type_for_export(g_typedb.loaded, "WALK"), 0)
            << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
        const std::string padded = padded_type_name("WALK");
        write_type_tables(padded.c_str());
    }

    static dbase::Table* table_of(const RefTableInfo& t) { return *t.main.table; }

    // The characters of the type's field in a reference table.
    static std::string field_text(const RefTableInfo& t, const char* field) {
        EXPECT_TRUE(seek_type(table_of(t), kName));
        return table_of(t)->field(field)->text();
    }
    static void poke(const RefTableInfo& t, const char* field, const std::string& text) {
        ASSERT_TRUE(seek_type(table_of(t), kName));
        ASSERT_EQ(table_of(t)->field(field)->assign(text), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(table_of(t)->flush()));
    }

    // The declaration's verdict on the characters, with the type's other
    // values as its records hold them.
    static Verdict expected(const RefTableInfo& t, const FieldDef& f) {
        const TableRecord record(table_of(t));
        EXPECT_TRUE(seek_type(table_of(t), kName));
        auto loaded = std::make_unique<LoadedType>();
        loaded->setup.POINT[0] = g_typedb.loaded.setup.POINT[0];
        const std::vector<FieldValue> found =
            check_record(record, t.fields, {loaded.get(), 0, 0, station_of(t)});
        for (const FieldValue& v : found)
            if (std::string_view(v.field) == f.name) return {v.refused(), v.read, describe(v)};
        return {false, record.number(f.name, false).value_or(0), ""};
    }

    // The held value of the field as its table would store it.
    static long stored_value(const RefTableInfo& t, const FieldDef& f) {
        RecordMap r(t.fields);
        write_record(r, std::span(&f, 1), {&g_typedb.loaded, 0, 0, station_of(t)});
        return r.number(f.name).value_or(0);
    }

    // Whether the type's sweep, as its stored start, stop and points read,
    // can be planned.
    static bool sweep_plans_as_stored() {
        const TableRecord record(g_typedb.tables.setup.table);
        EXPECT_TRUE(seek_type(g_typedb.tables.setup.table, kName));
        const SetupReadContext cx{max_frequency(), system_select_per_type()};
        auto read = [&](const char* name) {
            const FieldDef& f = *find_field(setup_fields(), name);
            return judge_number(f, record.number(name, false).value_or(0), record,
                                {&g_typedb.loaded, 0, 0, &cx})
                .read;
        };
        return sweep_plans(static_cast<std::int16_t>(read("START_FREQ")),
                           static_cast<std::int32_t>(read("END_FREQ")),
                           static_cast<std::int16_t>(read("POINT")));
    }

    static std::string waiting_repairs() {
        std::string out;
        for (const changelog::RepairLine& line : g_app.repairs_waiting) out += line.text + "\n";
        return out;
    }

    // The Setup load of the type.
    static Verdict table_read(const RefTableInfo& t, const FieldDef& f) {
        g_app.repairs_waiting.clear();
        g_app.repairs_named.clear();
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        Verdict v;
        v.refused = read_setup_of_type(kName.c_str(), 0, 0) != 0;
        if (v.refused) {
            v.said = boxes.shown().empty() ? "" : boxes.shown()[0].text;
            return v;
        }
        // The phase table's own reader reads its values into the type.
        if (std::string_view(t.name) == "PH_SETUP") read_ph_setup_record(kName.c_str(), 0, 0);
        if (std::string_view(t.name) == "V7F_AVE") read_fave_record(kName.c_str(), 0, 0);
        if (std::string_view(t.name) == "V7S_AVE") read_s_ave_record(kName.c_str(), 0, 0);
        if (std::string_view(t.name) == "AI_SETUP")
            read_ai_setup_record(g_typedb.loaded, kName.c_str(), 0);
        v.read = stored_value(t, f);
        v.said = waiting_repairs();
        return v;
    }

    // From Media's judgement of the type on the set.
    Verdict media_read() const {
        BoxScript boxes;
        EXPECT_TRUE(open_media_set(base));
        // The set's setup table stands on the type's record, as the copy's.
        dbase::Table* dbs = media_table(MEDIA_DBS);
        for (long r = 1; r <= dbs->record_count(); ++r)
            if (dbs->go(r) == dbase::Code::ok && dbs->field("TYPE")->text() == kName) break;
        const MediaTypeCheck check = check_media_type(kName, base);
        close_media_set();
        Verdict v;
        for (const std::string& fault : check.faults) v.said += fault + "\n";
        v.refused = !check.faults.empty();
        for (const std::string& repair : check.repairs) v.said += repair + "\n";
        return v;
    }

    const std::string base = "C:\\SETS\\WALK";
    const std::string text_path = "C:\\HOME\\WALK.TXT";
};

// What the field's declaration alone says of the characters a field holds:
// blanks read as 0, asterisks as the value the declaration gives them (else
// refused), other characters that are no whole number refused; a number inside
// the domain (lowest..highest, where the type's other values bound it too, and
// one of the list) read as it stands; one outside repaired as declared (the
// nearer bound, a value) or refused without a repair. `known` is false for a
// repair the declaration names only in words: its value lies in the domain.
struct Declared {
    bool refused = false;
    long read = 0;
    bool known = true;
};
Declared declared_verdict(const FieldDef& f, const std::string& text, long lowest, long highest) {
    const std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    const std::string bare = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    long v = 0;
    if (!bare.empty() && bare.find_first_not_of('*') == std::string::npos) {
        if (!f.stars_meaning) return {true};
        v = f.stars_value;
    } else if (!bare.empty()) {
        const std::size_t digits = bare[0] == '-' || bare[0] == '+' ? 1 : 0;
        if (bare.size() == digits ||
            bare.find_first_not_of("0123456789", digits) != std::string::npos)
            return {true};
        v = std::stol(bare);
    }
    const auto inside = [&](long x) {
        return x >= lowest && x <= highest &&
               (!f.values ||
                std::find(f.values, f.values + f.value_count, x) != f.values + f.value_count);
    };
    // A repair of its own may take a value the domain holds too (Q_RE's 0).
    if (f.repair == FieldDef::Repair::said) return {false, 0, false};
    if (inside(v)) return {false, v};
    switch (f.repair) {
        case FieldDef::Repair::nearer:
            return {false, std::clamp(v, std::max(f.lowest, lowest), std::min(f.highest, highest))};
        case FieldDef::Repair::to_value:
            return {false, f.repair_to};
        case FieldDef::Repair::said:
            return {false, 0, false};
        case FieldDef::Repair::none:
            break;
    }
    if (f.clamped_to_bounds) return {false, std::clamp(v, lowest, highest)};
    return {true};
}

// The values a walk tries of a field: below and above its domain (where the
// field's width can hold them), one between the values of a list, asterisks,
// letters and blanks.
std::vector<std::string> trial_texts(const FieldDef& f, long lowest, long highest) {
    std::vector<std::string> out;
    auto add = [&](long v) {
        const std::string text = std::to_string(v);
        if (static_cast<int>(text.size()) <= f.length) out.push_back(text);
    };
    if (lowest != LONG_MIN) add(lowest - 1);
    if (highest != LONG_MAX) add(highest + 1);
    for (int i = 0; f.values && i + 1 < f.value_count; ++i)
        if (f.values[i + 1] > f.values[i] + 1) {
            add(f.values[i] + 1);
            break;
        }
    out.push_back(std::string(static_cast<std::size_t>(f.length), '*'));
    out.push_back(
        f.length == 1
            ? "x"
            : ("5" + std::string(static_cast<std::size_t>(f.length - 1), 'x')).substr(0, 4));
    out.push_back(std::string(static_cast<std::size_t>(f.length), ' '));
    return out;
}

enum class Way { table, media, text };

// Walks every numeric field the tables read with its trial values through
// one way in, each against the verdict of the field's declaration.
void walk(WalkTest& t, Way way) {
    if (way == Way::media) {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        write_media_set("WALK", t.base, nullptr);
        ASSERT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    }
    std::string exported;
    if (way == Way::text) {
        ASSERT_TRUE(export_one_type_text(g_typedb.loaded, "WALK", t.text_path, 0, 0));
        exported = sys::read_all(t.text_path).value_or("");
    }
    int fields = 0, cases = 0, imported = 0;
    const std::vector<const RefTableInfo*> tables = type_table_infos();
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const RefTableInfo* table = tables[k];
        // The set's tables stand in the order of the reference tables.
        const auto kind = static_cast<MediaKind>(k);
        for (const FieldDef& f : table->fields) {
            if (f.type != 'N' || !f.read || (!f.member && !f.read_hook)) continue;
            // A line that writes the field's own number; the points are the
            // count every curve row of the text follows.
            const TextNumber* line = text_number(table->name, f.name);
            if (way == Way::text &&
                (!line || line->scale == 0 || std::string_view(f.name) == "POINT"))
                continue;
            ++fields;
            const std::string kept = WalkTest::field_text(*table, f.name);
            // The domain at the type's own values.
            long lowest = f.lowest, highest = f.highest;
            if (f.bounds) {
                const TableRecord record(WalkTest::table_of(*table));
                if (const auto b = f.bounds(record, {&g_typedb.loaded, 0, 0, station_of(*table)})) {
                    lowest = std::max(lowest, b->first);
                    highest = std::min(highest, b->second);
                }
            }
            for (const std::string& text : trial_texts(f, lowest, highest)) {
                SCOPED_TRACE(std::string(table->name) + " " + f.name + " \"" + text + "\"");
                ++cases;
                WalkTest::poke(*table, f.name, text);
                const Verdict want = WalkTest::expected(*table, f);
                // The reader's verdict is the declaration's.
                const Declared declared = declared_verdict(f, text, lowest, highest);
                EXPECT_EQ(want.refused, declared.refused) << want.said;
                if (!want.refused && declared.known) {
                    EXPECT_EQ(want.read, declared.read) << want.said;
                }
                if (!want.refused && !declared.known) {
                    EXPECT_TRUE(want.read >= lowest && want.read <= highest) << want.said;
                }
                EXPECT_TRUE(want.refused || !want.said.empty() ||
                            text.find_first_not_of(' ') == std::string::npos)
                    << "a value outside the domain is taken as it stands";
                // A stop below the start is a sweep that cannot be planned:
                // Run refuses it where it is used and Setup opens it to be
                // mended, while the set's copy and the import, which plan
                // the sweep to read the type, refuse it.
                const bool unplanned = !want.refused && !WalkTest::sweep_plans_as_stored();
                if (way == Way::table) {
                    const Verdict read = WalkTest::table_read(*table, f);
                    EXPECT_EQ(read.refused, want.refused) << read.said;
                    EXPECT_NE(read.said.find(want.said), std::string::npos) << read.said;
                    if (!want.refused) {
                        EXPECT_EQ(read.read, want.read);
                    }
                }
                WalkTest::poke(*table, f.name, kept);

                if (way == Way::media) {
                    poke_media_record(t.base, kind, kName, f.name,
                                      [&](std::string) { return text; });
                    const Verdict media = t.media_read();
                    EXPECT_EQ(media.refused, want.refused || unplanned) << media.said;
                    EXPECT_NE(media.said.find(unplanned ? std::string(kStopBelowStart) : want.said),
                              std::string::npos)
                        << media.said;
                    poke_media_record(t.base, kind, kName, f.name,
                                      [&](std::string) { return kept; });
                }
                if (way != Way::text) continue;

                std::string value = text;
                const sys::NumberText n = sys::read_number(text, sys::NumberForm::whole);
                if (n.is_number()) value = written_value(*line, static_cast<long>(n.value));
                // Blanks read as 0 in the unit of the line: a level of 0 dB.
                const bool zero_written = n.is_blank() && line->offset != 0;
                const std::string name = "W" + std::to_string(cases);
                std::string block = replaced(exported, "WALK        ", padded_type_name(name));
                block = replaced(block, "WALK", name);
                const std::size_t at = block.find("\"" + std::string(line->label) + "\"");
                ASSERT_NE(at, std::string::npos) << line->label;
                const std::size_t from = block.find(',', at) + 1;
                const std::size_t to = block.find_first_of(",\r\n", from);
                block.replace(from, to - from, value);
                ASSERT_TRUE(sys::write_all(t.text_path + ".in", block));
                BoxScript boxes;
                boxes.answer(BoxAnswer::Ok);
                const bool in =
                    !import_type_text_file(g_typedb.loaded, t.text_path + ".in").empty();
                // The line's text form takes a number it does not keep to
                // its own value before the domain judges it.
                // Blanks read as 0.
                const long given = n.is_number() ? static_cast<long>(n.value) : 0;
                const bool text_form = f.has_text_range() && !zero_written &&
                                       (n.is_number() || n.is_blank()) &&
                                       f.text_keeps(given) != given;
                const bool refused = want.refused && !text_form;
                EXPECT_EQ(!in, refused || unplanned)
                    << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
                if (!in || refused || unplanned) continue;
                ++imported;
                const std::string padded = padded_type_name(name);
                ASSERT_TRUE(seek_type(WalkTest::table_of(*table), padded));
                // The import reads the type for this station, the rate's
                // repair included. The look-up of the sensitivity frequency's
                // line takes it into the sweep before the domain judges it.
                long stored = zero_written ? std::lround(line->offset) : want.read;
                // What the line's text form keeps of its number comes first.
                if (text_form) stored = f.text_keeps(given);
                if (std::string_view(f.name) == "SEN_FREQ")
                    stored = std::clamp<long>(stored, g_typedb.loaded.setup.START_FREQ[0],
                                              g_typedb.loaded.setup.END_FREQ[0]);
                EXPECT_EQ(
                    TableRecord(WalkTest::table_of(*table)).number(f.name, false).value_or(-99999),
                    stored);
            }
        }
    }
    std::printf("%d fields, %d values (%d imported)\n", fields, cases, imported);
}

// The Setup load of the stored type (the Run and Utility loads judge it by
// the same check).
TEST_F(WalkTest, TheTableReadGivesEveryFieldTheVerdictOfItsDomain) {
    walk(*this, Way::table);
}

// From Media's judgement of the type on a set.
TEST_F(WalkTest, TheMediaSetGivesEveryFieldTheVerdictOfItsDomain) {
    walk(*this, Way::media);
}

// The type text's lines that carry a field's number, read by the import.
TEST_F(WalkTest, TheTypeTextGivesEveryFieldTheVerdictOfItsDomain) {
    walk(*this, Way::text);
}

// The adaptive section's counts, flags and curve points, each read by the
// import with a value of the walk: a count takes the verdict of its AI_SETUP
// field's declaration (a refused one refuses the section, as the import
// refuses the type), a flag "ON" or "OFF" the value its domain names, and
// every point of every curve row the section's reading of it.
// The section is written from the type as stored, so every other line stays.
TEST_F(WalkTest, TheAdaptiveSectionGivesEveryCountFlagAndPointTheVerdictOfItsDomain) {
    LoadedType& loaded = g_typedb.loaded;
    std::string section;
    export_ai_text(loaded, 1, section, 0, 0);
    const std::span<const FieldDef> fields = ai_setup_fields();
    const char* prefixes[] = {"ChA", "ChB", "ChC", "ChD", "Current", "Phase", "Thd", "Bl", "R-23"};
    // A kind's four fields follow TYPE and AI_ON: its two counts, then its
    // two flags.
    const char* count_labels[] = {"Util test:", "Run test:"};
    const char* flag_labels[] = {"Util active:", "Run active:"};
    auto with_value = [&](const std::string& label, const std::string& value) {
        std::string text = section;
        const std::size_t at = text.find("\"" + label + "\"");
        EXPECT_NE(at, std::string::npos) << label;
        const std::size_t from = text.find('"', text.find(',', at) + 1) + 1;
        text.replace(from, text.find('"', from) - from, value);
        return text;
    };
    int cases = 0;
    for (int k = 0; k < AI_KINDS; ++k) {
        for (int which = 0; which < 2; ++which) {
            const FieldDef& f = fields[2 + 4 * static_cast<std::size_t>(k) + which];
            const std::string label = std::string(prefixes[k]) + " " + count_labels[which];
            std::vector<std::string> texts = trial_texts(f, f.lowest, f.highest);
            // Blanks are no count in the section's lines: left to its own tests.
            std::erase_if(texts, [](const std::string& t) {
                return t.find_first_not_of(' ') == std::string::npos;
            });
            texts.push_back(std::to_string(f.lowest));
            texts.push_back(std::to_string(f.highest));
            for (const std::string& value : texts) {
                SCOPED_TRACE(label + " \"" + value + "\"");
                ++cases;
                // The section reads a count up to its first other character.
                const bool whole = sys::read_number(value, sys::NumberForm::whole).kind !=
                                   sys::NumberText::Kind::none;
                const std::string as_read =
                    whole ? value : std::to_string(sys::leading_whole(value).value_or(0));
                const Declared declared = declared_verdict(f, as_read, f.lowest, f.highest);
                const std::int32_t before = f.member({&loaded}).number();
                const AiTextRead read =
                    import_ai_text(loaded, AiTextFile::of_text(with_value(label, value)), 1);
                EXPECT_EQ(!read.refusal.empty(), declared.refused) << read.refusal;
                const long now = f.member({&loaded}).number();
                if (declared.refused) {
                    EXPECT_EQ(now, before);
                } else if (declared.known) {
                    EXPECT_EQ(now, declared.read);
                }
                f.member({&loaded}).set_number(before);
            }
        }
        for (int which = 0; which < 2; ++which) {
            const FieldDef& f = fields[2 + 4 * static_cast<std::size_t>(k) + 2 + which];
            const std::string label = std::string(prefixes[k]) + " " + flag_labels[which];
            // The flag's domain: 1 is on, any other value off.
            ASSERT_EQ(std::string_view(f.unit).substr(0, 3), "1: ") << f.name;
            const long before = f.member({&loaded}).number();
            // Off where the text holds "off", else on; a text that is
            // neither word is named with the one stored.
            const struct {
                const char* word;
                long value;
                bool noted;
            } flags[] = {{"ON ", 1, false}, {"OFF", 0, false}, {"on", 1, false},  {"off", 0, false},
                         {"xyz", 1, true},  {"", 1, true},     {"OFFEN", 0, true}};
            for (const auto& [word, value, noted] : flags) {
                SCOPED_TRACE(label + " \"" + word + "\"");
                ++cases;
                const AiTextRead read =
                    import_ai_text(loaded, AiTextFile::of_text(with_value(label, word)), 1);
                EXPECT_TRUE(read.refusal.empty()) << read.refusal;
                EXPECT_EQ(f.member({&loaded}).number(), value);
                ASSERT_EQ(read.notes.size(), noted ? 1u : 0u);
                if (noted) {
                    EXPECT_NE(read.notes[0].find("\"" + label + "\""), std::string::npos)
                        << read.notes[0];
                    EXPECT_NE(read.notes[0].find(value ? ": stored as ON\n" : ": stored as OFF\n"),
                              std::string::npos)
                        << read.notes[0];
                }
            }
            f.member({&loaded}).set_number(before);
        }
    }

    // A curve row's value reads as the number it begins with (0 where
    // none), limited to the averages' scale 0..4096; each other than as
    // written with a line.
    struct Point {
        std::string text;
        long read;
        bool noted;
    };
    const Point points[] = {
        {"-999", 0, true},     {"9999", 4096, true},  {"-1000", 0, true}, {"10000", 4096, true},
        {"4095", 4095, false}, {"4096", 4096, false}, {"0", 0, false},    {"5xx", 5, true},
        {"****", 0, true},     {"", 0, false},
    };
    const int n = loaded.setup.POINT[0];
    ASSERT_GT(n, 1);
    for (int k = 0; k < AI_KINDS; ++k) {
        for (const char* which : {"Util", "Run"}) {
            const std::string label = "\"" + std::string(prefixes[k]) + " " + which + " Ave \"";
            const std::size_t row = section.find(label);
            ASSERT_NE(row, std::string::npos) << label;
            const std::size_t row_end = section.find("\r\n", row);
            std::vector<std::string> values;
            for (std::size_t at = row; at <= row_end;) {
                const std::size_t comma = std::min(section.find(',', at), row_end);
                values.push_back(section.substr(at, comma - at));
                at = comma + 1;
            }
            ASSERT_EQ(values.size(), static_cast<std::size_t>(n) + 2) << label;
            std::int16_t* block =
                (std::string_view(which) == "Util" ? loaded.curves.ai_ave_U_data
                                                   : loaded.curves.ai_ave_R_data)[0] +
                k * AI_POINTS;
            for (int i = 0; i < n; ++i) {
                const std::int16_t before = block[i];
                for (const Point& p : points) {
                    SCOPED_TRACE(label + " point " + std::to_string(i) + " \"" + p.text + "\"");
                    ++cases;
                    std::vector<std::string> edited = values;
                    edited[2 + static_cast<std::size_t>(i)] = p.text;
                    std::string line;
                    for (const std::string& v : edited) line += (line.empty() ? "" : ",") + v;
                    const std::string text =
                        section.substr(0, row) + line + section.substr(row_end);
                    const AiTextRead read = import_ai_text(loaded, AiTextFile::of_text(text), 1);
                    EXPECT_TRUE(read.refusal.empty()) << read.refusal;
                    EXPECT_EQ(block[i], p.read);
                    EXPECT_EQ(read.notes.size(), p.noted ? 1u : 0u);
                    block[i] = before;
                }
            }
        }
    }
    std::printf("%d adaptive values\n", cases);
}

}  // namespace

namespace {

// The lines of the type text whose text is a word of a list, as the format
// writes them and the import reads them: every word the line carries and
// the code it stores, and what a text the line does not carry stores (its
// reader's rule, then the field's domain). `table` "" is the station's
// chain setting; null a line that no look-up reads.
constexpr long kRefused = LONG_MIN;
struct Said {
    const char* text;
    long code;
};
struct WordRow {
    const char* label;
    int nth;  // 2: the second line of the label
    const char* table;
    const char* field;
    long mask;  // the bits the line sets; -1 the whole field
    std::vector<Said> words;
    long otherwise;              // what a text the line does not carry stores
    bool alone = true;           // false: other fields follow it (the sweep's points)
    std::vector<Said> odd = {};  // texts of its own the line does not carry
    // A field that follows the line by its own domain or rule ("V7SETUP.F4_HAR").
    const char* also = nullptr;
};

const std::vector<Said> kOnOff{{"ON ", 1}, {"OFF", 0}};
const std::vector<Said> kSmoothing{{"OFF", 0}, {"1/48", 1}, {"1/24", 2}, {"1/12", 3},
                                   {"1/6", 4}, {"1/3", 5},  {"2/3", 6},  {"3/3", 7}};
const std::vector<Said> kFilterTypes{{"OFF     ", 0}, {"TRK-BP  ", 1}, {"TRK-HP  ", 2},
                                     {"FIX-HP  ", 3}, {"TRK-HP++", 4}, {"FIX-HP++", 5},
                                     {"FIX-HP~ ", 6}, {"TRK-HP~ ", 7}, {"MOD-HP  ", 8}};
const std::vector<Said> kFoldedTypes{
    {"OFF     ", 0}, {"TRK-BP  ", 1}, {"TRK-HP  ", 2}, {"FIX-HP  ", 3}, {"MOD-HP  ", 8}};
const std::vector<Said> kFolded{{"TRK-HP++", 2}, {"FIX-HP++", 3}, {"FIX-HP~ ", 3}, {"TRK-HP~ ", 2}};
const std::vector<Said> kDisplays{{"Absolute ", 0}, {"Relative ", 1}, {"Relative%", 2}};
const std::vector<Said> kAbcd{{"Ch A", 0}, {"Ch B", 1}, {"Ch C", 2}, {"Ch D", 3}};
const std::vector<Said> kAbd{{"Ch A", 0}, {"Ch B", 1}, {"Ch D", 3}};
const std::vector<Said> kBd{{"Ch B", 1}, {"Ch D", 3}};

std::vector<WordRow> word_rows() {
    std::vector<WordRow> rows = {
        {"Chain status:", 1, "", "p11", -1, kOnOff, 0},
        {"Sweep format:",
         1,
         "V7SETUP",
         "SWEEP_REV",
         -1,
         {{"Forward", 0}, {"Reverse", 1}},
         0,
         false},
        {"Sweep format:", 2, "V7SETUP", "SWEEPSLOW", 1, {{"Normal", 0}, {"Slow", 1}}, 0},
        // The reader the format's words ask for: "Ch. B" is 1, "Ch. D" 2.
        {"Compress ref. Channel:",
         1,
         "V7SETUP",
         "C_REF_CH",
         -1,
         {{"OFF", 0}, {"Ch. B", 1}, {"Ch. D", 2}},
         0},
        {"Output Channel:", 1, "V7SETUP", "OUT_CH", -1, {{"A", 0}, {"B", 1}}, 0},
        {"Puls Polarity:", 1, "V7SETUP", "PULS_PP", -1, {{"POSITIVE", 0}, {"NEGATIVE", 1}}, 0},
        // Read back, so that the position a type holds comes back.
        {"Puls Position:", 1, "V7SETUP", "PULS_POS", -1, {{"First", 0}, {"After", 1}}, 0},
        {"Process Output:", 1, "V7SETUP", "SWEEPSLOW", 2, {{"On  ", 2}, {"Off ", 0}}, 0},
        {"Mute Out:", 1, "V7SETUP", "OUT_MUTE", 2, {{"On", 2}, {"Off", 0}}, 0},
        {"Mute Monitor:", 1, "V7SETUP", "OUT_MUTE", 4, {{"On", 4}, {"Off", 0}}, 0},
        {"WAS Sound:", 1, "V7SETUP", "OUT_MUTE", 1, {{"On", 1}, {"Off", 0}}, 0},
        // "Off" for an output that plays, and so does any text without "on".
        {"Mute Left:", 1, "V7SETUP", "OUT_MUTE", 8, {{"On", 0}, {"Off", 8}}, 8},
        {"Mute Right:", 1, "V7SETUP", "OUT_MUTE", 16, {{"On", 0}, {"Off", 16}}, 16},
        // A text of no type leaves the new type's default.
        {"Q test type:",
         1,
         "V7SETUP",
         "Q_TYPE",
         -1,
         {{"Qms: -3dB approx.", 0},
          {"Qms: Re", 1},
          {"Qms: Zmin approx.", 2},
          {"Qts: Re", 3},
          {"Qts: Zmin approx.", 4},
          {"Qms: Measured Re", 5},
          {"Qts: Measured Re", 6}},
         0},
        {"EBP test type:",
         1,
         "V7SETUP",
         "EBP_TYPE",
         -1,
         {{"Use: Re", 0}, {"Use: Zmin approx.", 1}, {"Use: Measured Re", 2}},
         1},
        {"Slope test units:",
         1,
         "V7S_AVE",
         "SLP_HZPTS",
         -1,
         {{"dB/KHz", 0}, {"dB/Points", 1}, {"dB/Oct", 2}},
         0},
        {"Slope presentation:", 1, "V7S_AVE", "SLP_SPAN", -1, {{"Units", 0}, {"Span", 1}}, 1},
        {"Loudness test:",
         1,
         "V7SETUP",
         "LOUDNESS",
         -1,
         {{"OFF", 0},
          {"SLR 200 - 4000 Hz", 1},
          {"RLR 200 - 4000 Hz", 2},
          {"SLR 100 - 8000 Hz", 3},
          {"RLR 100 - 8000 Hz", 4},
          {"SLR dk 315 - 3150 Hz", 5},
          {"RLR dk 315 - 3150 Hz", 6}},
         0},
        {"Autosave dat Approve:", 1, "V7SETUP", "SAVE", 1, {{"ON ", 1}, {"OFF", 0}}, 0},
        {"Autosave dat Reject:", 1, "V7SETUP", "SAVE", 2, {{"ON ", 2}, {"OFF", 0}}, 0},
        {"Autosave stat Result:", 1, "V7SETUP", "SAVE", 4, {{"ON ", 4}, {"OFF", 0}}, 0},
        {"Filter A - type:", 1, "V7SETUP", "F1_TYPE", -1, kFilterTypes, 0},
        // Filters B and D hold no type 4 to 7: the domain folds them.
        {"Filter B - type:", 1, "V7SETUP", "F2_TYPE", -1, kFoldedTypes, 0, true, kFolded,
         "V7SETUP.F2_HAR"},
        {"Filter B - display:", 1, "V7SETUP", "F2_DISP", -1, kDisplays, 0},
        {"Filter C - type:", 1, "V7SETUP", "F3_TYPE", -1, kFilterTypes, 0},
        {"Filter C - display:", 1, "V7SETUP", "F3_DISP", -1, kDisplays, 0},
        // A tracking high-pass filter's harmonic 1 is read as 2.
        {"Filter D - type:", 1, "V7SETUP", "F4_TYPE", -1, kFoldedTypes, 0, true, kFolded,
         "V7SETUP.F4_HAR"},
        {"Filter D - display:", 1, "V7SETUP", "F4_DISP", -1, kDisplays, 0},
        {"Phase test:", 1, "PH_SETUP", "P_ON", -1, kOnOff, 0},
        {"Phase display:", 1, "PH_SETUP", "P_CH", -1, kAbd, 0},
        {"Phase noise filter:", 1, "PH_SETUP", "P_FILTER", -1, kOnOff, 0},
        {"Phase data invert:", 1, "PH_SETUP", "P_INV", -1, kOnOff, 0},
        {"Phase x2 scale:", 1, "PH_SETUP", "P_SCALE", 1, {{"ON ", 1}, {"OFF", 0}}, 0},
        {"Phase x4 scale:", 1, "PH_SETUP", "P_SCALE", 2, {{"ON ", 2}, {"OFF", 0}}, 0},
        {"Thd test:", 1, "PH_SETUP", "T_ON", -1, kOnOff, 0},
        // Channel A, or none, is the display channel B of the domain.
        {"Thd display:", 1, "PH_SETUP", "T_CH", -1, kBd, 1, true, {{"Ch A", 1}}},
        {"Thd input:", 1, "PH_SETUP", "T_IN", -1, kAbd, 0},
        {"Thd harmonic:",
         1,
         "PH_SETUP",
         "T_HAR",
         -1,
         {{"2  ", 1}, {"3  ", 2}, {"2+3", 3}, {">=2", 4}},
         1,
         true,
         {{"  ", 1}}},
        {"Thd detector:", 1, "PH_SETUP", "T_DET", -1, {{"LOG", 0}, {"SPL", 1}}, 0},
        {"Thd display:", 2, "PH_SETUP", "T_DISP", -1, kDisplays, 0},
        {"Noise check:", 1, "PH_SETUP", "N_ON", -1, kOnOff, 0},
        {"Noise display:", 1, "PH_SETUP", "N_CH", -1, kBd, 1, true, {{"Ch A", 1}}},
        {"Bl test:", 1, "PH_SETUP", "B_ON", -1, kOnOff, 0},
        {"Bl display:", 1, "PH_SETUP", "B_CH", -1, kAbcd, 0},
        {"Bl gain:",
         1,
         "PH_SETUP",
         "B_GAIN",
         -1,
         {{" 0.2", -2},
          {" 0.5", -1},
          {" 1.0", 0},
          {" 2.0", 1},
          {" 5.0", 2},
          {"10.0", 3},
          {"20.0", 4}},
         0},
        {"Hi2 test:", 1, "PH_SETUP", "H_ON", -1, kOnOff, 0},
        {"Hi2 display:", 1, "PH_SETUP", "H_CH", -1, kAbd, 0},
        {"Hi2 input:", 1, "PH_SETUP", "H_IN", -1, kAbd, 0},
        {"R2 mode:", 1, "PH_SETUP", "R_MODE", -1, {{"MAX", 0}, {"MIN", 1}}, 1},
        {"R23 test:", 1, "PH_SETUP", "R23_ON", -1, kOnOff, 0},
        {"R23 display:", 1, "PH_SETUP", "R23_CH", -1, kAbcd, 0},
        // A number as well as a channel: one of no channel is refused.
        {"R23 input:",
         1,
         "PH_SETUP",
         "R23_IN",
         -1,
         kAbd,
         0,
         true,
         {{"xyz", kRefused}, {"", 0}, {"7", 0}, {"Ch C", 0}}},
        // Written, and read by no look-up.
        {"QR test:", 1, nullptr, "", -1, {{"ON", 0}, {"OFF", 0}}, 0},
    };
    const char* const ave[][2] = {
        {"Ave-1 no-1:", "AVE_1A"}, {"Ave-1 no-2:", "AVE_2A"}, {"Ave-1 no-3:", "AVE_3A"},
        {"Ave-1 no-4:", "AVE_4A"}, {"Ave-1 no-5:", "AVE_5A"}, {"Ave-2 no-1:", "AVE_1B"},
        {"Ave-2 no-2:", "AVE_2B"}, {"Ave-2 no-3:", "AVE_3B"}, {"Ave-2 no-4:", "AVE_4B"},
        {"Ave-2 no-5:", "AVE_5B"},
    };
    for (const auto& [label, field] : ave)
        // With every flag of its group off, the group is off.
        rows.push_back({label,
                        1,
                        "V7S_AVE",
                        field,
                        -1,
                        {{"ON", 1}, {"OFF", 0}},
                        0,
                        true,
                        {},
                        label[4] == '1' ? "V7S_AVE.AVE_OK_1" : "V7S_AVE.AVE_OK_2"});
    const struct {
        const char* label;
        const char* table;
        const char* field;
    } smoothing[] = {
        {"Data smooth A:", "V7SETUP", "D_SMOOTH_A"},
        {"Ref. smooth A:", "V7SETUP", "R_SMOOTH_A"},
        {"Data smooth B:", "V7SETUP", "D_SMOOTH_B"},
        {"Ref. smooth B:", "V7SETUP", "R_SMOOTH_B"},
        {"Data smooth C:", "V7SETUP", "D_SMOOTH_C"},
        {"Ref. smooth C:", "V7SETUP", "R_SMOOTH_C"},
        {"Data smooth D:", "V7SETUP", "D_SMOOTH_D"},
        {"Ref. smooth D:", "V7SETUP", "R_SMOOTH_D"},
        {"Data smooth C2:", "V7SETUP", "D_SMOOTHC2"},
        {"Ref. smooth C2:", "V7SETUP", "R_SMOOTHC2"},
        {"Phase data smooth:", "PH_SETUP", "P_SMOOTH_D"},
        {"Phase ref. smooth:", "PH_SETUP", "P_SMOOTH_R"},
        {"Thd data smooth:", "PH_SETUP", "T_SMOOTH_D"},
        {"Thd ref. smooth:", "PH_SETUP", "T_SMOOTH_R"},
        {"Noise data smooth:", "PH_SETUP", "N_SMOOTH_D"},
        {"Noise ref. smooth:", "PH_SETUP", "N_SMOOTH_R"},
        {"Bl data smooth:", "PH_SETUP", "B_SMOOTH_D"},
        {"Bl ref. smooth:", "PH_SETUP", "B_SMOOTH_R"},
        {"Hi2 data smooth:", "PH_SETUP", "H_SMOOTH_D"},
        {"Hi2 ref. smooth:", "PH_SETUP", "H_SMOOTH_R"},
        {"R23 data smooth:", "PH_SETUP", "R23SMOOTHD"},
        {"R23 ref. smooth:", "PH_SETUP", "R23SMOOTHR"},
    };
    for (const auto& s : smoothing)
        rows.push_back({s.label, 1, s.table, s.field, -1, kSmoothing, 0});
    return rows;
}

class WordWalk : public Import {
  protected:
    void SetUp() override {
        Import::SetUp();
        rich_type("WORDS", 20, false, false);
        // Two frequencies in each average group, so that one's flag can go
        // off while the group stays on; the second group on too.
        TypeSetup& t = g_typedb.loaded.setup;
        t.ave_include[0][0][1] = 1;
        t.sen_freq[0][0][1] = 2000;
        t.sen_ok[0][0][6] = 1;
        t.ave_include[0][0][5] = t.ave_include[0][0][6] = 1;
        t.sen_upper[0][0][6] = 2;
        t.sen_lower[0][0][6] = -2;
        store_normalized("WORDS");
        ASSERT_TRUE(export_one_type_text(g_typedb.loaded, "WORDS", path, 0, 0));
        text = sys::read_all(path).value_or("");
    }

    // Where the `nth` line of the label starts.
    std::size_t line_at(const std::string& label, int nth) const {
        std::size_t at = std::string::npos;
        for (int i = 0; i < nth; ++i) at = text.find("\"" + label + "\"", at + 1);
        return at;
    }
    int line_number(const std::string& label, int nth) const {
        return 1 +
               static_cast<int>(std::count(text.begin(), text.begin() + line_at(label, nth), '\n'));
    }
    // The line's text as written (the first text after the label).
    std::string written(const std::string& label, int nth) const {
        const std::size_t from = text.find('"', text.find(',', line_at(label, nth))) + 1;
        return text.substr(from, text.find('"', from) - from);
    }
    // The fields of the imported type's setup records, "V7SETUP.NAME" to
    // the value as the table holds it.
    static std::map<std::string, std::string> setup_fields_of(const std::string& name) {
        std::map<std::string, std::string> out;
        for (const auto& [key, fields] : records_of(padded_type_name(name))) {
            const std::string table = key.substr(0, key.find(':'));
            if (table != "V7SETUP" && table != "V7S_AVE" && table != "PH_SETUP" &&
                table != "V7F_AVE")
                continue;
            for (std::size_t at = 0, bar; (bar = fields.find('|', at)) != std::string::npos;
                 at = bar + 1) {
                const std::string f = fields.substr(at, bar - at);
                out[table + "." + f.substr(0, f.find('='))] = f.substr(f.find('=') + 1);
            }
        }
        return out;
    }
    static long number_of(const std::string& v) {
        const std::size_t b = v.find_first_not_of(' ');
        return b == std::string::npos ? 0 : std::stol(v.substr(b));
    }

    // The change-log entry of the type, its lines ended by LF alone.
    static std::string entry_of(const std::string& name) {
        std::string log = sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
        std::erase(log, '\r');
        const std::size_t at = log.rfind("Type: " + padded_type_name(name));
        return at == std::string::npos ? "" : log.substr(at);
    }

    // Imports the text as written as the type BASE, with no line named, and
    // gives its setup fields.
    void import_base(const char* written, std::map<std::string, std::string>& base) {
        ASSERT_TRUE(sys::write_all(
            copy, replaced(text, padded_type_name(written), padded_type_name("BASE"))));
        {
            BoxScript boxes;
            ASSERT_EQ(import_type_text_file(g_typedb.loaded, copy).size(), 1u);
            ASSERT_TRUE(boxes.done());
        }
        base = setup_fields_of("BASE");
        ASSERT_EQ(entry_of("BASE").find("\nLine "), std::string::npos) << entry_of("BASE");
    }

    std::string text;
};

// Every line whose text is a word of a list, walked word by word: each word
// the format writes stores the code it means, in any letter case and without
// a line in the change log; a text the line does not carry stores what its
// reader and the field's domain make of it, with a line naming it, or
// refuses the type; no other setup field changes.
TEST_F(WordWalk, EveryWordLineStoresTheCodeOfEachWordAndNamesATextItDoesNotCarry) {
    // The type as the file carries it.
    std::map<std::string, std::string> base;
    ASSERT_NO_FATAL_FAILURE(import_base("WORDS", base));
    const std::string chain = g_settings.global_settings[11];

    // Each line's texts: its words, one in lower case, then the texts it
    // does not carry (the row's own, an unknown word, blanks, a number, a
    // channel it does not name).
    struct Trial {
        std::string text;
        long code;
        bool carried;
    };
    const std::vector<WordRow> rows = word_rows();
    std::vector<std::vector<Trial>> trials(rows.size());
    int lines = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const WordRow& row = rows[r];
        SCOPED_TRACE(std::string(row.label) + " (" + std::to_string(row.nth) + ")");
        ASSERT_NE(line_at(row.label, row.nth), std::string::npos);
        ++lines;
        // The format writes one of the line's words.
        EXPECT_TRUE(
            std::any_of(row.words.begin(), row.words.end(),
                        [&](const Said& w) { return written(row.label, row.nth) == w.text; }))
            << "\"" << written(row.label, row.nth) << "\"";
        // Each word's code lies in the field's declared domain.
        if (row.table && *row.table && row.mask == -1) {
            const FieldDef* f = nullptr;
            for (const RefTableInfo* t : type_table_infos())
                if (row.table == std::string_view(t->name)) f = find_field(t->fields, row.field);
            ASSERT_TRUE(f) << row.field;
            for (const Said& w : row.words)
                EXPECT_TRUE(w.code >= f->lowest && w.code <= f->highest &&
                            (!f->values || std::find(f->values, f->values + f->value_count,
                                                     w.code) != f->values + f->value_count))
                    << w.text << " " << w.code;
        }
        auto taken = [&](const std::string& t) {
            return std::any_of(trials[r].begin(), trials[r].end(),
                               [&](const Trial& x) { return x.text == t; }) ||
                   std::any_of(row.words.begin(), row.words.end(),
                               [&](const Said& w) { return t == w.text; });
        };
        for (const Said& w : row.words) trials[r].push_back({w.text, w.code, true});
        for (const Said& w : row.words) {
            std::string lower = w.text;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == w.text) continue;
            trials[r].push_back({lower, w.code, true});
            break;
        }
        std::vector<Said> odd = row.odd;
        for (const char* t : {"xyz", "", "7", "Ch C"}) odd.push_back({t, row.otherwise});
        for (const Said& o : odd)
            if (!taken(o.text)) trials[r].push_back({o.text, o.code, false});
    }
    EXPECT_EQ(lines, 85);

    // The key of a row's field in setup_fields_of().
    auto key_of = [](const WordRow& row) {
        return std::string(row.table ? row.table : "") + "." + row.field;
    };
    // Imports the type text with each row's line holding its trial; false
    // when refused. Rows that move other fields, and texts that refuse the
    // type, go alone; the others together, one text of each line.
    int imports = 0, texts = 0;
    auto import_with = [&](const std::vector<std::pair<std::size_t, const Trial*>>& set) {
        const std::string name = "WW" + std::to_string(++imports);
        std::string t = replaced(text, padded_type_name("WORDS"), padded_type_name(name));
        // From the last line up, so that each line is where the text had it.
        std::vector<std::pair<std::size_t, const Trial*>> at;
        for (const auto& [r, trial] : set)
            at.emplace_back(line_at(rows[r].label, rows[r].nth), trial);
        std::sort(at.rbegin(), at.rend());
        for (const auto& [line, trial] : at) {
            const std::size_t from = t.find('"', t.find(',', line)) + 1;
            t.replace(from, t.find('"', from) - from, trial->text);
        }
        EXPECT_TRUE(sys::write_all(copy, t));
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        const bool in = !import_type_text_file(g_typedb.loaded, copy).empty();
        for (const auto& [r, trial] : set) {
            const WordRow& row = rows[r];
            SCOPED_TRACE(std::string(row.label) + " (" + std::to_string(row.nth) + ") \"" +
                         trial->text + "\"");
            ++texts;
            if (trial->code == kRefused) {
                EXPECT_FALSE(in);
                ASSERT_EQ(boxes.shown().size(), 1u);
                EXPECT_NE(boxes.shown()[0].text.find(row.label), std::string::npos)
                    << boxes.shown()[0].text;
                continue;
            }
            ASSERT_TRUE(in) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
            const std::map<std::string, std::string> got = setup_fields_of(name);
            if (row.table && !*row.table) {
                EXPECT_EQ(std::string(g_settings.global_settings[11]).substr(0, 2) == "ON",
                          trial->code == 1)
                    << g_settings.global_settings[11];
            } else if (row.table) {
                ASSERT_TRUE(got.count(key_of(row))) << key_of(row);
                EXPECT_EQ(number_of(got.at(key_of(row))) & row.mask, trial->code);
            }
            const std::string line = "\nLine " + std::to_string(line_number(row.label, row.nth)) +
                                     " \"" + row.label + "\"";
            const bool named = row.table && !trial->carried;
            EXPECT_EQ(entry_of(name).find(line) != std::string::npos, named) << entry_of(name);
        }
        std::snprintf(g_settings.global_settings[11], kGlobalFieldSize, "%s", chain.c_str());
        if (!in) return;
        // No other setup field changes, nor a bit of a field the lines do
        // not set.
        const std::map<std::string, std::string> got = setup_fields_of(name);
        for (const auto& [field, value] : base) {
            long bits = 0;
            bool follows = false;
            for (const auto& [r, trial] : set) {
                if (key_of(rows[r]) == field) bits |= rows[r].mask;
                follows = follows || !rows[r].alone || (rows[r].also && field == rows[r].also);
            }
            if (follows || bits == -1) continue;
            ASSERT_TRUE(got.count(field)) << field;
            if (bits == 0)
                EXPECT_EQ(got.at(field), value) << field;
            else
                EXPECT_EQ(number_of(got.at(field)) & ~bits, number_of(value) & ~bits) << field;
        }
    };
    std::size_t most = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        most = std::max(most, trials[r].size());
        for (const Trial& trial : trials[r])
            if (!rows[r].alone || trial.code == kRefused) import_with({{r, &trial}});
    }
    for (std::size_t k = 0; k < most; ++k) {
        std::vector<std::pair<std::size_t, const Trial*>> set;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].alone && k < trials[r].size() && trials[r][k].code != kRefused)
                set.emplace_back(r, &trials[r][k]);
        import_with(set);
    }
    std::printf("%d lines, %d texts in %d imports\n", lines, texts, imports);
}

}  // namespace

namespace {

// The channel lines' unit words: each stores the channel's on/off, its
// lin/log mode and SPL scale, and picks the range from the line's number by
// that mode; a unit of none of the words keeps the channel as it was, with
// a line naming what it stored.
class UnitWalk : public WordWalk {
  protected:
    void SetUp() override {
        Import::SetUp();
        // Each channel in a mode of its own: A dB, B volts, C ohm, D dB SPL,
        // so a word that keeps the mode is told from one that sets it.
        rich_type("UNITS", 20, false, true);
        // Overwriting asks the setup code.
        set_code_entry([](const CodePromptRequest&) { return std::optional<std::string>("1"); });
        TypeSetup& t = g_typedb.loaded.setup;
        t.channel_gain[0][0] = 3;
        t.lin_log[0][GROUP_C] = 1;
        t.channel_gain[0][3] = 12;
        t.spl_scale[0][3] = 1;
        // The lines the mode reaches after the channel line stay OFF.
        t.spl_gain[0][3] = 0;
        t.channel_options.SPL_OLD[0][3] = 0;
        // Moves on the two channels in dB, which a word that leaves dB ends.
        t.channel_options.MOVE_CUR[0][0] = 512;
        t.channel_options.MOVE_CUR[0][3] = -256;
        store_normalized("UNITS");
        ASSERT_TRUE(export_one_type_text(g_typedb.loaded, "UNITS", path, 0, 0));
        text = sys::read_all(path).value_or("");
    }
    // The line's unit as written (the text after its number).
    std::string unit_at(const std::string& label) const {
        const std::size_t from = text.find('"', text.find(',', line_at(label, 1))) + 1;
        return text.substr(from, text.find('"', from) - from);
    }
    // The line with its unit replaced.
    static std::string with_unit(std::string t, std::size_t line, const std::string& unit) {
        const std::size_t from = t.find('"', t.find(',', line)) + 1;
        return t.replace(from, t.find('"', from) - from, unit);
    }
    // Imports `t` over the type as written, named `name`, keeping of it what
    // the file does not set: the present setup.
    void import_over(const std::string& name, const std::string& t) {
        {
            ASSERT_TRUE(sys::write_all(
                copy, replaced(text, padded_type_name("UNITS"), padded_type_name(name))));
            BoxScript first;
            ASSERT_EQ(import_type_text_file(g_typedb.loaded, copy).size(), 1u);
        }
        ASSERT_TRUE(sys::write_all(copy, t));
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        const bool in = !import_type_text_file(g_typedb.loaded, copy).empty();
        std::string said;
        for (const auto& b : boxes.shown()) said += b.text + "\n";
        ASSERT_TRUE(in && boxes.done()) << said;
    }
    // The number between the label and the unit.
    double value_at(const std::string& label) const {
        const std::size_t comma = text.find(',', line_at(label, 1));
        return std::strtod(text.c_str() + comma + 1, nullptr);
    }
};

// The channel's range by the scale value of its line: the largest dB entry
// not above it, or the smallest volt entry not below it.
long range_of(double v, bool volts) {
    static const double kDb[18] = {-40, -34, -30, -26, -20, -14, -10, -6, 0,
                                   6,   10,  14,  20,  26,  30,  34,  40, 50};
    static const double kVolt[18] = {100, 50,    31.6, 20,  10,   5,      3.16, 2,    1,
                                     0.5, 0.316, 0.2,  0.1, 0.05, 0.0316, 0.02, 0.01, 0.00316};
    long r = 0;
    for (int i = 0; i < 18; ++i)
        if (volts ? kVolt[i] >= v : v >= kDb[i]) r = i;
    return r;
}

TEST_F(UnitWalk, EachChannelUnitWordSetsTheChannelAndAnyOtherKeepsItWithALineNamingIt) {
    // What a unit stores: on/off, the stored lin/log (0 dB, 1 linear, 2 dB
    // SPL), the range; -1 keeps the field as the type had it.
    enum Kind { kDb, kSpl, kVolts, kMilli, kOhm, kOff, kNone };
    struct Unit {
        const char* text;
        Kind kind;
    };
    const std::vector<Unit> abd = {
        {"db", kDb},    {"db SPL", kSpl}, {"V", kVolts},  {"OFF", kOff},    {"db spl", kSpl},
        {"v", kVolts},  {"off", kOff},    {"DB", kDb},    {"Volt", kVolts}, {"mV", kMilli},
        {"xyz", kNone}, {"", kNone},      {"SPL", kNone}, {"ohm", kNone},   {"ON ", kNone}};
    const std::vector<Unit> c_units = {{"db", kDb},   {"ohm", kOhm}, {"OFF", kOff},
                                       {"OHM", kOhm}, {"off", kOff}, {"xyz", kNone},
                                       {"", kNone},   {"V", kNone},  {"SPL", kNone}};
    struct Channel {
        const char* label;
        char letter;
        const std::vector<Unit>* units;
    };
    const Channel channels[] = {{"Channel A:", 'A', &abd},
                                {"Channel B:", 'B', &abd},
                                {"Channel C:", 'C', &c_units},
                                {"Channel D:", 'D', &abd}};

    std::map<std::string, std::string> base;
    ASSERT_NO_FATAL_FAILURE(import_base("UNITS", base));
    auto field = [](const std::map<std::string, std::string>& m, const Channel& ch,
                    const char* name) {
        const std::string key = std::string("V7SETUP.") + ch.letter + "_" + name;
        return m.count(key) ? number_of(m.at(key)) : LONG_MIN;
    };
    // The type as written: the four modes, each line's unit its own.
    const char* const written[] = {"db", "V", "ohm", "db SPL"};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(unit_at(channels[x].label), written[x]);
        EXPECT_EQ(field(base, channels[x], "VALID"), 1) << channels[x].label;
    }

    std::size_t most = 0;
    for (const Channel& ch : channels) most = std::max(most, ch.units->size());
    // One unit of each channel's list per import.
    for (std::size_t k = 0; k < most; ++k) {
        const std::string name = "UW" + std::to_string(k);
        std::string t = replaced(text, padded_type_name("UNITS"), padded_type_name(name));
        for (int x = 3; x >= 0; --x)
            if (k < channels[x].units->size())
                t = with_unit(t, line_at(channels[x].label, 1), (*channels[x].units)[k].text);
        ASSERT_NO_FATAL_FAILURE(import_over(name, t));
        const std::map<std::string, std::string> got = setup_fields_of(name);
        const std::string entry = entry_of(name);
        std::set<std::string> moved;
        for (const Channel& ch : channels) {
            if (k >= ch.units->size()) continue;
            const Unit& u = (*ch.units)[k];
            SCOPED_TRACE(std::string(ch.label) + " \"" + u.text + "\"");
            const bool is_c = ch.letter == 'C';
            const double v = value_at(ch.label);
            long valid = field(base, ch, "VALID"), mode = field(base, ch, "LIN_LOG"),
                 gain = field(base, ch, "GAIN");
            switch (u.kind) {
                case kDb:
                    valid = 1, mode = 0;
                    break;
                case kSpl:
                    valid = 1, mode = 2;
                    break;
                case kVolts:
                case kMilli:
                case kOhm:
                    valid = 1, mode = 1;
                    break;
                case kOff:
                    valid = 0;
                    break;
                case kNone:
                    break;
            }
            // Channel C's range follows its sense resistor's line.
            if (!is_c && u.kind != kOff && u.kind != kNone)
                gain = range_of(u.kind == kMilli && v > 0 ? v / 1000 : v, mode == 1);
            EXPECT_EQ(field(got, ch, "VALID"), valid);
            EXPECT_EQ(field(got, ch, "LIN_LOG"), mode);
            EXPECT_EQ(field(got, ch, "GAIN"), gain);
            for (const char* f : {"VALID", "LIN_LOG", "GAIN"})
                moved.insert(std::string("V7SETUP.") + ch.letter + "_" + f);
            // The move of a channel no longer in dB, or off, is none.
            const std::string move = std::string("V7SETUP.MOVE_CUR_") + ch.letter;
            moved.insert(move);
            EXPECT_EQ(number_of(got.at(move)),
                      valid == 1 && mode != 1 ? number_of(base.at(move)) : 0);
            // The average reference is written in channel A's unit and read
            // back by its mode and range.
            if (ch.letter == 'A' &&
                (mode != field(base, ch, "LIN_LOG") || gain != field(base, ch, "GAIN")))
                moved.insert("V7SETUP.FAVE_REF");
            // A unit of no word is named with the unit the channel keeps,
            // as the export writes it.
            const std::string stored = valid != 1  ? "OFF"
                                       : is_c      ? (mode == 1 ? "ohm" : "db")
                                       : mode == 1 ? "V"
                                       : mode == 2 ? "db SPL"
                                                   : "db";
            const std::string line =
                "\nLine " + std::to_string(line_number(ch.label, 1)) + " \"" + ch.label + "\"";
            const std::size_t at = entry.find(line);
            EXPECT_EQ(at != std::string::npos, u.kind == kNone) << entry;
            if (at != std::string::npos) {
                EXPECT_TRUE(entry.substr(at, entry.find('\n', at + 1) - at)
                                .ends_with(": stored as " + stored))
                    << entry;
            }
        }
        for (const auto& [key, value] : base) {
            if (moved.count(key)) continue;
            ASSERT_TRUE(got.count(key)) << key;
            EXPECT_EQ(got.at(key), value) << key << " (import " << k << ")";
        }
    }
}

// The move lines' unit: a move in dB is stored, in any other unit the
// channel keeps its move and the line is named.
TEST_F(UnitWalk, AMoveInAnotherUnitThanDbKeepsTheMoveWithALineNamingIt) {
    const struct {
        const char* label;
        const char* field;
        long move;  // as the type holds it
    } lines[] = {{"Move A Data:", "V7SETUP.MOVE_CUR_A", 512},
                 {"Move D Data:", "V7SETUP.MOVE_CUR_D", -256}};
    const struct {
        const char* unit;
        bool named;
    } units[] = {{"db", false}, {"DB", false}, {"xyz", true}, {"", true}, {"V", true}};
    int k = 0;
    for (const auto& u : units) {
        const std::string name = "MV" + std::to_string(++k);
        SCOPED_TRACE(std::string("\"") + u.unit + "\"");
        std::string t = replaced(text, padded_type_name("UNITS"), padded_type_name(name));
        // A move value of the file's own, so that a kept move is told from
        // one read.
        for (int x = 1; x >= 0; --x) {
            EXPECT_EQ(unit_at(lines[x].label), "db");
            const std::size_t line = line_at(lines[x].label, 1);
            const std::size_t from = t.find(',', line) + 1;
            t.replace(from, t.find(',', from) - from, "  4.0");
            t = with_unit(t, line, u.unit);
        }
        ASSERT_NO_FATAL_FAILURE(import_over(name, t));
        const std::map<std::string, std::string> got = setup_fields_of(name);
        const std::string entry = entry_of(name);
        for (const auto& l : lines) {
            SCOPED_TRACE(l.label);
            // 4 dB is 4 x 4096 / 80 display steps.
            EXPECT_EQ(number_of(got.at(l.field)), u.named ? l.move : 204);
            const std::string named =
                "\nLine " + std::to_string(line_number(l.label, 1)) + " \"" + l.label + "\"";
            EXPECT_EQ(entry.find(named) != std::string::npos, u.named) << entry;
        }
    }
}

}  // namespace
