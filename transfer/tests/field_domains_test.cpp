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
#include <memory>
#include <optional>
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
// every point of every curve row the verdict of the curve point's domain.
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
                const Declared declared = declared_verdict(f, value, f.lowest, f.highest);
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
            for (const auto& [word, value] : {std::pair{"ON ", 1L}, {"OFF", 0L}}) {
                SCOPED_TRACE(label + " \"" + word + "\"");
                ++cases;
                const AiTextRead read =
                    import_ai_text(loaded, AiTextFile::of_text(with_value(label, word)), 1);
                EXPECT_TRUE(read.refusal.empty()) << read.refusal;
                EXPECT_EQ(f.member({&loaded}).number(), value);
            }
            f.member({&loaded}).set_number(before);
        }
    }

    // A curve point holds a whole number of its 4 characters as it stands;
    // one past them refuses the section, naming the value; text that is no
    // number reads as 0 with a line, blanks as 0.
    const long lowest = CURVE_POINT_LOWEST, highest = CURVE_POINT_HIGHEST;
    struct Point {
        std::string text;
        bool refused;
        long read;
        bool noted;
    };
    const Point points[] = {
        {std::to_string(lowest), false, lowest, false},
        {std::to_string(highest), false, highest, false},
        {std::to_string(lowest - 1), true, 0, false},
        {std::to_string(highest + 1), true, 0, false},
        {"4095", false, 4095, false},
        {"4096", false, 4096, false},
        {"0", false, 0, false},
        {"5xx", false, 0, true},
        {"****", false, 0, true},
        {"", false, 0, false},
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
                    EXPECT_EQ(!read.refusal.empty(), p.refused) << read.refusal;
                    if (p.refused) {
                        EXPECT_NE(
                            read.refusal.find(label + ": value " + std::to_string(i + 1) + ", " +
                                              p.text + ", lies outside " + std::to_string(lowest) +
                                              ".." + std::to_string(highest)),
                            std::string::npos)
                            << read.refusal;
                    } else {
                        EXPECT_EQ(block[i], p.read);
                        EXPECT_EQ(read.notes.size(), p.noted ? 1u : 0u);
                    }
                    block[i] = before;
                }
            }
        }
    }
    std::printf("%d adaptive values\n", cases);
}

}  // namespace
