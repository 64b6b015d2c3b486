// The station's types through the copies it makes, each read back as what it
// copied: the type text (exported, imported under another name) and the media
// set (copied out, deleted, copied back) give every record back field for
// field and every curve point for point, for the shipped demo type and for
// types made from it with random values inside each field's range.

#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <span>

#include "import_fixture.h"
#include "platform/sys/paths.h"
#include "platform/sys/testing/build_paths.h"
#include "transfer/reference_utility.h"
#include "transfer/type_values.h"
#include "typedb/curve_text.h"
#include "typedb/fave_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/table_groups.h"
#include "typedb/tests/drawn_type.h"
#include "typedb/type_check.h"

namespace {

namespace fs = std::filesystem;

fs::path station_dir() {
    return (fs::path(Z950_TEST_DATA) / ".." / ".." / ".." / "station").lexically_normal();
}

const std::string kDemo = padded_type_name("SPEAKER-DEMO");

// "" when the two types' records are alike, else each that differs and how.
// What the text carries by design of neither is left out: a type stored
// without adaptive records comes back with them, off and empty, as the text
// always carries its adaptive section; a channel that is off carries no
// limits (its rows hold zeros), so the copy has open ones.
std::string compare(Records original, Records copy) {
    if (std::none_of(original.begin(), original.end(),
                     [](const auto& e) { return e.first.starts_with("AI_"); }))
        std::erase_if(copy, [](const auto& e) { return e.first.starts_with("AI_"); });
    const std::string setup = original.count("V7SETUP:") ? original.at("V7SETUP:") : "";
    for (const char c : {'a', 'b', 'c', 'd'}) {
        const std::string valid = std::string(1, static_cast<char>(c - 'a' + 'A')) + "_VALID=1|";
        if (setup.find(valid) != std::string::npos) continue;
        for (const char* side : {"u", "l"}) {
            original.erase("V7CURVE:" + std::string(side) + c);
            copy.erase("V7CURVE:" + std::string(side) + c);
        }
    }
    std::string out;
    for (const auto& [key, fields] : original) {
        const auto it = copy.find(key);
        if (it == copy.end())
            out += key + " missing; ";
        else if (const std::string d = differences(fields, it->second); !d.empty())
            out += key + ": " + d;
    }
    for (const auto& e : copy)
        if (!original.count(e.first)) out += e.first + " added; ";
    return out;
}

// The boxes a step showed, for its failure message.
std::string shown(const BoxScript& boxes) {
    std::string out;
    for (const BoxRequest& r : boxes.shown()) out += r.text + "\n";
    return out;
}

class StationTypes : public Import {
  protected:
    void SetUp() override {
        Import::SetUp();
        close_ref_tables();
        close_ai_tables();
        const fs::path from = station_dir() / "drives" / "c" / "V7" / "REF";
        for (const auto& e : fs::directory_iterator(from))
            fs::copy_file(e.path(), sys::to_native("C:\\V7\\REF\\" + e.path().filename().string()),
                          fs::copy_options::overwrite_existing);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        ASSERT_EQ(open_setup_tables(), 0);
        std::snprintf(g_settings.global_settings[11], kGlobalFieldSize, "OFF");
    }
    void TearDown() override {
        close_media_set();
        Import::TearDown();
    }

    static void load(const std::string& name) {
        BoxScript boxes;
        ASSERT_EQ(load_type_for_export(g_typedb.loaded, name.c_str()), 0);
        EXPECT_TRUE(boxes.done()) << shown(boxes);
    }

    // Exports `from`, imports its text under `to`, each file first passed
    // through `edit`.
    void through_text(const std::string& from, const std::string& to, int delimiter = 0,
                      int line_length = 0,
                      const std::function<std::string(std::string)>& edit = {}) {
        {
            BoxScript boxes;
            ASSERT_TRUE(
                export_one_type_text(g_typedb.loaded, from.c_str(), path, delimiter, line_length))
                << shown(boxes);
        }
        for (const auto& [out, in] :
             {std::pair{path, copy}, {export_companion_path(path), export_companion_path(copy)}}) {
            std::string text = replaced(sys::read_all(out).value_or(""), from, to);
            ASSERT_TRUE(sys::write_all(in, edit ? edit(text) : text));
        }
        small_type("OTHER", 40);  // what was loaded must not leak into the new type
        BoxScript boxes;
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy), std::vector<std::string>{to});
        EXPECT_TRUE(boxes.done()) << shown(boxes);
    }

    // The types of the pattern to a media set, deleted, and copied back; no
    // box on the way but the question of the delete.
    static void through_media(const char* pattern) {
        const std::string base = "C:\\SETS\\ROUND";
        ASSERT_TRUE(sys::make_dirs("C:\\SETS"));
        {
            BoxScript boxes;
            write_media_set(pattern, base, nullptr);
            ASSERT_TRUE(boxes.done()) << shown(boxes);
            boxes.answer(BoxAnswer::Yes);
            ASSERT_GT(delete_types_matching(g_typedb.loaded, pattern), 0);
        }
        BoxScript boxes;
        ASSERT_TRUE(open_media_set(base));
        EXPECT_EQ(copy_types_from_media(g_typedb.loaded, pattern, base, nullptr), 0);
        close_media_set();
        EXPECT_TRUE(boxes.done()) << shown(boxes);
    }

    // A stored field of a type's V7SETUP record, as its characters.
    static void poke_setup(const std::string& name, const char* field, long value) {
        dbase::Table* t = g_typedb.tables.setup.table;
        ASSERT_TRUE(seek_type(t, name));
        ASSERT_EQ(t->field(field)->assign_long(value), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(t->flush()));
    }
    static long stored_number(const std::string& name, const char* field) {
        EXPECT_TRUE(seek_type(g_typedb.tables.setup.table, name));
        return TableRecord(g_typedb.tables.setup.table).number(field).value_or(-99999);
    }

    // Why a load would refuse the stored type; empty when none.
    static std::string load_refusal(const std::string& name) {
        if (!seek_type(g_typedb.tables.setup.table, name)) return "not stored";
        const TypeCheck check = check_reference_type(name, 0, 0);
        const TypeFinding* f = check.refusal();
        return f ? f->what : "";
    }
    // Why a load or a copy would refuse the stored type; empty when none.
    static std::string refusal(const std::string& name) {
        dbase::Table* setup = g_typedb.tables.setup.table;
        if (!seek_type(setup, name)) return "not stored";
        const TypeCheck check = check_reference_type(name, 0, 0);
        if (const TypeFinding* f = check.refusal()) return f->what;
        const std::vector<std::string> faults =
            copy_refusals(*check.read, [](MediaKind) { return std::string("V7SETUP"); });
        return faults.empty() ? "" : faults.front();
    }
};

TEST_F(StationTypes, TheDemoTypeComesBackAsItWas) {
    // As the program stores it once it has loaded it.
    load(kDemo);
    store(kDemo.c_str());
    const Records demo = records_of(kDemo);
    const struct { int delimiter, line_length; } formats[] = {{0, 0}, {1, 1}};
    int n = 0;
    for (const auto& f : formats) {
        SCOPED_TRACE(f.delimiter);
        const std::string twin = padded_type_name("TWIN" + std::to_string(++n));
        through_text(kDemo, twin, f.delimiter, f.line_length);
        EXPECT_EQ(compare(demo, records_of(twin)), "");
    }
    through_media(kDemo.c_str());
    EXPECT_EQ(compare(demo, records_of(kDemo)), "");
}

// The output word of the setup through the text: the mutes, the stimulus
// on the computer's output and the two outputs, a word with neither output
// (which plays on the left) included.
TEST_F(StationTypes, EveryOutputWordComesBackThroughTheText) {
    load(kDemo);
    store("MUTED");
    const std::string muted = padded_type_name("MUTED");
    for (const long word : {0L, 8L, 16L, 24L, 2L, 4L, 6L, 1L, 10L, 18L, 31L}) {
        SCOPED_TRACE(word);
        poke_setup(muted, "OUT_MUTE", word);
        const std::string copy_name = padded_type_name("COPY" + std::to_string(word));
        through_text(muted, copy_name);
        EXPECT_EQ(stored_number(copy_name, "OUT_MUTE"), word);
    }
}

// Each scale a channel's limits are written in gives every point back: the
// dB scale and the linear one at every range of channels A and C, the
// values of the limits anywhere on the 12-bit scale.
TEST_F(StationTypes, EveryChannelScaleCarriesItsLimitsPointForPoint) {
    std::mt19937 random(79);
    std::uniform_int_distribution<int> point(0, CURVE_MAX);
    int n = 0;
    for (const int channel : {GROUP_A, GROUP_C}) {
        for (const int linear : {0, 1}) {
            for (int gain = 0; gain <= 17; ++gain) {
                SCOPED_TRACE(testing::Message()
                             << "channel " << channel << " linear " << linear << " gain " << gain);
                load(kDemo);
                TypeSetup& t = g_typedb.loaded.setup;
                t.lin_log[0][channel] = static_cast<std::int16_t>(linear);
                t.channel_gain[0][channel] = static_cast<std::int16_t>(gain);
                const int at = limit_channel_offset(0, channel);
                for (int j = 0; j < t.POINT[0]; ++j) {
                    g_typedb.loaded.curves.upper_limit_x[at + j] =
                        static_cast<std::int16_t>(point(random));
                    g_typedb.loaded.curves.lower_limit_x[at + j] =
                        static_cast<std::int16_t>(point(random));
                }
                const std::string scaled = padded_type_name("SCALED" + std::to_string(++n));
                const std::string copied = padded_type_name("COPIED" + std::to_string(n));
                store(scaled.c_str());
                through_text(scaled, copied);
                const Records a = records_of(scaled), b = records_of(copied);
                const char* tags[] = {"ua", "la", "ub", "lb", "uc", "lc", "ud", "ld"};
                for (const char* tag : {tags[2 * channel], tags[2 * channel + 1]}) {
                    const std::string key = std::string("V7CURVE:") + tag;
                    ASSERT_TRUE(a.count(key) && b.count(key)) << key;
                    EXPECT_EQ(differences(a.at(key), b.at(key)), "") << key;
                }
            }
        }
    }
}

// Made from the demo by the setup editor's point count alone, a type of 250
// points keeps its pulse window end at 300, past its pulse's grid; the
// polarity test then looks to the pulse's end. Every load takes it, so the
// copies do: to the media set and back, and through the text.
TEST_F(StationTypes, ATypeEveryLoadTakesComesBackFromEveryCopy) {
    load(kDemo);
    g_typedb.loaded.setup.POINT[0] = 250;
    store("DEMO-250");
    const std::string name = padded_type_name("DEMO-250");
    EXPECT_EQ(refusal(name), "");
    // As the program stores it once it has loaded it: the phase window's end
    // at its last point.
    load(name);
    store(name.c_str());
    ASSERT_EQ(stored_number(name, "PULS_END"), 300);
    const Records stored = records_of(name);

    through_text(name, padded_type_name("TEXT-250"));
    EXPECT_EQ(compare(stored, records_of(padded_type_name("TEXT-250"))), "");
    through_media(name.c_str());
    EXPECT_EQ(compare(stored, records_of(name)), "");
}

// A type the import of its text would refuse is not exported: the export's
// own read judges each field by the domain the import applies; the box says
// which and why, and the others of an export of all types are written.
TEST_F(StationTypes, TheExportLeavesOutWhatItsImportWouldRefuseAndSaysSo) {
    load(kDemo);
    g_typedb.loaded.setup.DELAY_TIME[0] = -5;  // no sweep starts after it
    store("WIDE-TOL");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_TRUE(export_all_types_text(g_typedb.loaded, path, export_companion_path(path), 0, 0));
    ASSERT_EQ(boxes.shown().size(), 1u) << shown(boxes);
    EXPECT_EQ(boxes.shown()[0].text,
              "The type WIDE-TOL in C:\\V7\\REF\\V7SETUP.DBF cannot be read:\nDELAY_TIME holds -5, "
              "below 0.");
    const std::string text = sys::read_all(path).value_or("");
    EXPECT_NE(text.find("\"Type:\",\"SPEAKER-DEMO\""), std::string::npos);
    EXPECT_EQ(text.find("WIDE-TOL"), std::string::npos);
}

// A type every load takes with a value the copy back refuses: a data folder
// on a network share, which the load keeps (it is refused where it is used)
// and the import and the copy from a media set refuse by the folder rule.
// The export and the copy to media each judge what they write as their copy
// back reads it: the type is left out with one box naming it and why, and
// the others are written.
TEST_F(StationTypes, ATypeItsCopyBackWouldRefuseIsLeftOutOfEachCopy) {
    load(kDemo);
    std::snprintf(g_typedb.loaded.setup.DAT_PATH[0], PATH_SIZE, "\\\\srv\\DATA\\");
    store("NET-PATH");
    const std::string name = padded_type_name("NET-PATH");
    ASSERT_EQ(check_reference_type(name, 0, 0).refusal(), nullptr);
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_TRUE(
            export_all_types_text(g_typedb.loaded, path, export_companion_path(path), 0, 0));
        ASSERT_EQ(boxes.shown().size(), 1u) << shown(boxes);
        EXPECT_EQ(boxes.shown()[0].text,
                  "Type NET-PATH was not exported to C:\\HOME\\V7export.txt: the import of the "
                  "text would refuse it.\n\"Auto Data Path:\" \\\\srv\\DATA\\: the path is a "
                  "network folder, not one on a drive.");
        const std::string text = sys::read_all(path).value_or("");
        EXPECT_NE(text.find("\"Type:\",\"SPEAKER-DEMO\""), std::string::npos);
        EXPECT_EQ(text.find("NET-PATH"), std::string::npos);
        EXPECT_EQ(sys::read_all(export_companion_path(path)).value_or("").find("NET-PATH"),
                  std::string::npos);
    }
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        ASSERT_TRUE(sys::make_dirs("C:\\SETS"));
        write_media_set("*", "C:\\SETS\\ROUND", nullptr);
        ASSERT_EQ(boxes.shown().size(), 1u) << shown(boxes);
        EXPECT_EQ(
            boxes.shown()[0].text,
            "These types were not copied to C:\\SETS\\ROUND.DBS, the copy from it would "
            "refuse them:\nNET-PATH: C:\\V7\\REF\\V7SETUP.DBF: DAT_PATH \"\\\\srv\\DATA\\\" is "
            "a network folder, not one on a drive");
        const std::string set = sys::read_all("C:\\SETS\\ROUND.DBS").value_or("");
        EXPECT_NE(set.find("SPEAKER-DEMO"), std::string::npos);
        EXPECT_EQ(set.find("NET-PATH"), std::string::npos);
    }
}

// Whichever editor saved the text and its adaptive companion, CR LF, LF
// alone or CR alone ending its lines and a byte-order mark before its first
// one, the import reads the whole type with its adaptive limits and curves.
TEST_F(StationTypes, TheTextComesBackWhateverEndsItsLines) {
    load(kDemo);
    TypeSetup& t = g_typedb.loaded.setup;
    t.AI_ON[0] = 1;
    for (int k = 0; k < AI_KINDS; ++k) {
        t.ai_kind_available[0][k] = 1;
        t.ai_limits_on[0][k] = k % 2;
        t.ai_count_x[0][k] = 100 + k;
        t.ai_count_r[0][k] = 200 + k;
        for (int j = 0; j < t.POINT[0]; ++j) {
            g_typedb.loaded.curves.ai_ave_U_data[0][k * AI_POINTS + j] =
                static_cast<std::int16_t>(2000 + k + j);
            g_typedb.loaded.curves.ai_ave_R_data[0][k * AI_POINTS + j] =
                static_cast<std::int16_t>(2100 - k - j);
        }
    }
    store("ADAPTIVE");
    const std::string name = padded_type_name("ADAPTIVE");
    const Records stored = records_of(name);
    ASSERT_GE(std::count_if(stored.begin(), stored.end(),
                            [](const auto& e) { return e.first.starts_with("AI_CURVE"); }),
              8);

    const struct {
        const char* name;
        std::function<std::string(std::string)> edit;
    } endings[] = {
        {"LF", [](std::string s) { return replaced(s, "\r\n", "\n"); }},
        {"CR", [](std::string s) { return replaced(s, "\r\n", "\r"); }},
        {"mark and CR", [](std::string s) { return "\xEF\xBB\xBF" + replaced(s, "\r\n", "\r"); }},
    };
    int n = 0;
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        const std::string copy_name = padded_type_name("LINES" + std::to_string(++n));
        through_text(name, copy_name, 0, 1, e.edit);
        EXPECT_EQ(compare(stored, records_of(copy_name)), "");
    }
}

// Types made from the demo with every field of its setup, average, phase and
// adaptive records drawn from the field's declared domain (the numbers, the
// texts, the adaptive counts and flags, and the fields the program only
// copies), random limits for each channel and random averages for each
// adaptive kind, come back from the media set as they were stored, and from
// the text with every field and curve as stored or named by the export's box.
// A draw that a load refuses is drawn again, field by field, and so is one
// whose sweep the copies refuse.
TEST_F(StationTypes, GeneratedTypesComeBackFromEveryCopy) {
    constexpr unsigned kSeed = 7900;
    constexpr int kTypes = 6;
    const DrawnTable tables[] = {{"V7SETUP", g_typedb.tables.setup.table, setup_fields()},
                                 {"V7F_AVE", g_typedb.tables.f_ave.table, fave_fields()},
                                 {"V7S_AVE", g_typedb.tables.s_ave.table, s_ave_fields()},
                                 {"PH_SETUP", g_typedb.tables.ph_setup.table, ph_setup_fields()},
                                 {"AI_SETUP", g_adaptive.ai_setup_table, ai_setup_fields()}};
    std::vector<std::string> names;
    int drawn = 0;
    for (int i = 0; i < kTypes; ++i) {
        const unsigned seed = kSeed + static_cast<unsigned>(i);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        const std::string name = padded_type_name("GEN-" + std::to_string(i));
        load(kDemo);
        std::uniform_int_distribution<int> point(0, CURVE_MAX);
        for (int c = 0; c < 4; ++c) {
            const int at = limit_channel_offset(0, c);
            for (int j = 0; j < MAX_POINTS; ++j) {
                g_typedb.loaded.curves.upper_limit_x[at + j] =
                    static_cast<std::int16_t>(point(random));
                g_typedb.loaded.curves.lower_limit_x[at + j] =
                    static_cast<std::int16_t>(point(random));
            }
        }
        // The averages of every adaptive kind, each point anywhere a curve
        // point holds; a kind whose flags the draw turns off keeps none.
        std::uniform_int_distribution<int> average(CURVE_POINT_LOWEST, CURVE_POINT_HIGHEST);
        for (int k = 0; k < AI_KINDS; ++k) {
            g_typedb.loaded.setup.ai_kind_available[0][k] = 1;
            for (int j = 0; j < AI_POINTS; ++j) {
                g_typedb.loaded.curves.ai_ave_U_data[0][k * AI_POINTS + j] =
                    static_cast<std::int16_t>(average(random));
                g_typedb.loaded.curves.ai_ave_R_data[0][k * AI_POINTS + j] =
                    static_cast<std::int16_t>(average(random));
            }
        }
        store(name.c_str());
        // Every field, then again each one a load refuses. A copy refuses
        // beyond that only a sweep Run refuses and Setup opens to be mended:
        // a value a load takes, every copy can write.
        draw_type(
            tables, name, random,
            [&] {
                const std::string load = load_refusal(name);
                if (!load.empty()) return load;
                const std::string copy = refusal(name);
                const bool sweep = copy.find("\"End frequency:\"") != std::string::npos ||
                                   copy.find("\"Sweep time:\"") != std::string::npos ||
                                   copy.find("\"Delay time:\"") != std::string::npos;
                EXPECT_TRUE(copy.empty() || sweep) << copy;
                return copy;
            },
            drawn);
        if (HasFatalFailure()) return;
        // As the program stores it once it has loaded it: the export starts
        // from the loaded type. The averages of a kind neither flag keeps
        // are no part of the type.
        load(name);
        store(name.c_str());
        for (int k = 0; k < AI_KINDS; ++k)
            if (g_typedb.loaded.setup.ai_kind_available[0][k] != 1 &&
                g_typedb.loaded.setup.ai_limits_on[0][k] != 1)
                for (const int code : {k, k + 10}) delete_ai_curve(name.c_str(), code);
        names.push_back(name);
    }
    ASSERT_GT(drawn, 0);

    std::vector<Records> stored;
    for (const std::string& name : names) stored.push_back(records_of(name));
    const std::string said = "These types were exported to " + path + ", but";
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "seed " << kSeed + i);
        const std::string shown_name = names[i].substr(0, names[i].find(' '));
        // What the export's box names of this type: "V7SETUP LOUD_REF",
        // "V7CURVE ub".
        std::set<std::string> named;
        {
            BoxScript boxes;
            boxes.answer(BoxAnswer::Ok);
            ASSERT_TRUE(export_one_type_text(g_typedb.loaded, names[i].c_str(), path, 0, 0));
            ASSERT_LE(boxes.shown().size(), 1u) << shown(boxes);
            if (!boxes.shown().empty()) {
                const std::string& text = boxes.shown()[0].text;
                ASSERT_EQ(text.rfind(said, 0), 0u) << text;
                for (std::size_t at = text.find('\n'); at != std::string::npos;
                     at = text.find('\n', at + 1)) {
                    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
                    ASSERT_EQ(line.rfind(shown_name + ": ", 0), 0u) << line;
                    const std::string what = line.substr(shown_name.size() + 2);
                    const std::size_t second = what.find(' ', what.find(' ') + 1);
                    named.insert(what.substr(0, second));
                }
            }
        }
        // A code a line writes only when it is one of the line's list (a Q
        // test type of 9) leaves the line out: the import asks whether to
        // take the type without it, and the field comes back as the default.
        const std::string copy_name = padded_type_name("TXT-" + std::to_string(i));
        for (const auto& [out, in] :
             {std::pair{path, copy}, {export_companion_path(path), export_companion_path(copy)}})
            ASSERT_TRUE(
                sys::write_all(in, replaced(sys::read_all(out).value_or(""), names[i], copy_name)));
        {
            BoxScript boxes;
            boxes.answer(BoxAnswer::Yes);
            EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy),
                      std::vector<std::string>{copy_name});
            for (const BoxRequest& r : boxes.shown())
                EXPECT_NE(r.text.find(" lines of the type text:"), std::string::npos) << r.text;
        }
        const Records copy = records_of(copy_name);
        for (const auto& [key, fields] : stored[i]) {
            const std::string table = key.substr(0, key.find(':'));
            const std::string tag = key.substr(key.find(':') + 1);
            const auto it = copy.find(key);
            if (it == copy.end()) {
                EXPECT_TRUE(named.count(table + " " + tag)) << key << " missing";
                continue;
            }
            const std::string d = differences(fields, it->second);
            if (d.empty()) continue;
            if (!tag.empty()) {
                // A curve record: named as the curve. Points past the type's
                // points are none of its own: a new record leaves them blank.
                if (d.find(" / ") != std::string::npos &&
                    std::regex_search(d, std::regex("/ +[^ ;]"))) {
                    EXPECT_TRUE(named.count(table + " " + tag)) << key << ": " << d;
                }
                continue;
            }
            for (std::size_t at = 0; at < d.size();) {
                const std::size_t end = d.find("; ", at);
                const std::string field = d.substr(at, d.find('=', at) - at);
                EXPECT_TRUE(named.count(table + " " + field))
                    << key << ": " << d.substr(at, end - at);
                // A flag whose 1 alone is on comes back on or off as stored.
                for (const DrawnTable& t : tables)
                    if (const FieldDef* f = find_field(t.fields, field);
                        t.name == table && f && f->unit &&
                        std::string_view(f->unit).starts_with("1: ")) {
                        const std::size_t eq = d.find('=', at), bar = d.find(" / ", at);
                        const std::string was = d.substr(eq + 1, bar - eq - 1),
                                          back = d.substr(bar + 3, end - bar - 3);
                        EXPECT_EQ(was == "1", back == "1")
                            << key << ": " << field << " " << was << " came back " << back;
                    }
                at = end == std::string::npos ? d.size() : end + 2;
            }
        }
    }
    through_media("GEN-*");
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(compare(stored[i], records_of(names[i])), "") << "seed " << kSeed + i;
}

}  // namespace

namespace {

// The phase delay at the ends the line writes to a hundredth of a ms: each
// comes back as it was stored (the nearest sample of what the line writes).
TEST_F(StationTypes, EveryPhaseDelayComesBackThroughTheText) {
    int n = 0;
    for (const int samples : {0, 1, 59, 61, 1919, 1920}) {
        SCOPED_TRACE(samples);
        load(kDemo);
        g_typedb.loaded.setup.PH_P_DELAY[0][0] = samples + g_settings.phase_delay_base;
        const std::string name = padded_type_name("DELAY-" + std::to_string(n));
        store(name.c_str());
        ASSERT_EQ(refusal(name), "");
        const Records stored = records_of(name);
        const std::string copy_name = padded_type_name("BACK-" + std::to_string(n++));
        through_text(name, copy_name);
        EXPECT_EQ(compare(stored, records_of(copy_name)), "");
    }
}

}  // namespace

namespace {

// The values of a type the text cannot carry come back otherwise, and the
// export says so in one box naming the type, the field, what it holds and
// what comes back; the type still goes out. What the text carries comes back
// as stored, with no word.
TEST_F(StationTypes, TheExportNamesEachValueItsTextGivesBackOtherwise) {
    const struct {
        const char* name;
        void (*set)(TypeSetup&);
        // The stored fields after the import, as the lines' rules give them.
        std::vector<std::pair<const char*, long>> back;
        const char* said;  // the box's lines; none when everything comes back
    } cases[] = {
        // A range of one point goes out as "no range" (0.0 to 0.0).
        {"ONE-POINT",
         [](TypeSetup& t) { t.FAVE_START[0][0] = t.FAVE_END[0][0] = 100; },
         {{"FAVE_START", -1}, {"FAVE_END", -1}},
         "ONE-POINT: V7SETUP FAVE_START holds 100, the text gives back -1\n"
         "ONE-POINT: V7SETUP FAVE_END holds 100, the text gives back -1"},
        {"FROM-FIRST",
         [](TypeSetup& t) { t.FAVE_START[0][0] = 0, t.FAVE_END[0][0] = 100; },
         {{"FAVE_START", 0}, {"FAVE_END", 100}},
         nullptr},
        {"RANGE",
         [](TypeSetup& t) { t.FAVE_START[0][0] = 10, t.FAVE_END[0][0] = 100; },
         {{"FAVE_START", 10}, {"FAVE_END", 100}},
         nullptr},
        // With the loudness test off its lines are OFF lines, which read 0.
        {"LOUD-OFF",
         [](TypeSetup& t) { t.LOUDNESS[0][0] = 0, t.LOUD_REF[0][0] = -9999; },
         {{"LOUD_REF", 0}},
         "LOUD-OFF: V7SETUP LOUD_REF holds -9999, the text gives back 0"},
        {"LOUD-ON",
         [](TypeSetup& t) { t.LOUDNESS[0][0] = 1, t.LOUD_REF[0][0] = -9999; },
         {{"LOUD_REF", -9999}},
         nullptr},
    };
    const std::string prefix = "These types were exported to " + path +
                               ", but the text cannot carry every value they hold; its import "
                               "gives these back otherwise:\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(kDemo);
        c.set(g_typedb.loaded.setup);
        store(c.name);
        const std::string name = padded_type_name(c.name);
        ASSERT_EQ(refusal(name), "");
        {
            BoxScript boxes;
            boxes.answer(BoxAnswer::Ok);
            ASSERT_TRUE(export_one_type_text(g_typedb.loaded, c.name, path, 0, 0));
            if (c.said) {
                ASSERT_EQ(boxes.shown().size(), 1u);
                EXPECT_EQ(boxes.shown()[0].text, prefix + c.said);
            } else {
                EXPECT_TRUE(boxes.shown().empty()) << shown(boxes);
            }
        }
        const std::string copy_name = padded_type_name(std::string("B-") + c.name);
        through_text(name, copy_name);
        for (const auto& [field, value] : c.back)
            EXPECT_EQ(stored_number(copy_name, field), value) << field;
    }
}

}  // namespace
