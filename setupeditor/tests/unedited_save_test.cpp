// A stored type opened in Setup as the engineer opens it and saved with
// "Save && exit" and "Save as Reference Curve", nothing edited: every field
// and every curve point of every table of the type comes back as stored.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "adaptive/tests/adaptive_fixture.h"
#include "changelog/tests/entry_fixture.h"
#include "curves/curves_state.h"
#include "graphcmd/graphcmd_state.h"
#include "platform/ui/testing/driver.h"
#include "resources/setup_editor_ids.h"
#include "resources/setup_store_ids.h"
#include "setupeditor/gui/setup_dialog.h"
#include "setupeditor/links.h"
#include "setupeditor/tests/instrument_links.h"
#include "setupeditor/tests/store_links.h"
#include "typedb/current_type.h"
#include "typedb/curve_text.h"
#include "typedb/fave_table.h"
#include "typedb/links.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/tests/drawn_type.h"
#include "typedb/type_check.h"

namespace {

namespace t = ui::testing;

// Every record of a type in every table, by table and curve tag: field name
// to the characters stored.
using Records = std::map<std::string, std::map<std::string, std::string>>;

Records records_of(const std::string& type) {
    const std::pair<const char*, dbase::Table*> tables[] = {
        {"V7SETUP", g_typedb.tables.setup.table},     {"V7CURVE", g_typedb.tables.curve.table},
        {"V7F_AVE", g_typedb.tables.f_ave.table},     {"V7S_AVE", g_typedb.tables.s_ave.table},
        {"PH_SETUP", g_typedb.tables.ph_setup.table}, {"PH_CURVE", g_typedb.tables.ph_curve.table},
        {"AI_SETUP", g_adaptive.ai_setup_table},      {"AI_CURVE", g_adaptive.ai_curve_table}};
    Records out;
    for (const auto& [name, table] : tables) {
        for (long r = 1; r <= table->record_count(); ++r) {
            if (table->go(r) != dbase::Code::ok || table->deleted()) continue;
            const std::string key = table->field("TYPE")->text();
            if (key.size() < type.size() ||
                key.compare(key.size() - type.size(), type.size(), type))
                continue;
            auto& fields = out[std::string(name) + " " + key.substr(0, key.size() - type.size())];
            for (int f = 1; f <= table->field_count(); ++f)
                if (table->field(f)->name() != "TYPE")
                    fields[table->field(f)->name()] = table->field(f)->text();
        }
    }
    return out;
}

class UneditedSave : public GrantedEntryTest {
  protected:
    void SetUp() override {
        GrantedEntryTest::SetUp();
        install_recording_links();
        install_store_links(g_setup_editor_links);
        // The Setup group again, the adaptive tables with it.
        close_ref_tables();
        install_ai_table_links();
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        ASSERT_EQ(open_setup_tables(), 0);
        g_settings.setup_access = 1;
        g_app.dialog_variant = 0;
    }
    void TearDown() override {
        close_ai_tables();
        close_log_ai_setup_table();
        close_log_ai_curve_table();
        GrantedEntryTest::TearDown();
    }

    // The type of `seed`: stored in every table with its compensation and
    // output compression curves, every limit, phase curve and adaptive
    // average point drawn from the curve point's domain, and then every field
    // of its records drawn from its own; then the setup fields `pinned` names
    // set to their values.
    void rich_type(unsigned seed, std::span<const std::pair<const char*, long>> pinned = {}) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> point(CURVE_POINT_LOWEST, CURVE_POINT_HIGHEST);
        make_stored_type();
        CurveBuffers& c = g_typedb.loaded.curves;
        for (std::int16_t* curve : {c.upper_limit_x, c.lower_limit_x})
            for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i)
                curve[i] = static_cast<std::int16_t>(point(random));
        for (int i = 0; i < 500; ++i) c.co_out_curve[i] = static_cast<std::int16_t>(point(random));
        for (int kind = 0; kind < PH_CURVE_KINDS; ++kind)
            for (int i = 0; i < 500; ++i)
                ph_curve_block(c, kind)[i] = static_cast<std::int16_t>(point(random));
        for (int k = 0; k < AI_KINDS; ++k) {
            g_typedb.loaded.setup.ai_kind_available[0][k] = 1;
            for (int i = 0; i < AI_POINTS; ++i) {
                c.ai_ave_U_data[0][k * AI_POINTS + i] = static_cast<std::int16_t>(point(random));
                c.ai_ave_R_data[0][k * AI_POINTS + i] = static_cast<std::int16_t>(point(random));
            }
        }
        // dc is stored from channel A's upper limit, oc from the output
        // compression curve.
        store_type();
        ASSERT_EQ(data_base_curve(kType, 0, 1, 1), 0);
        ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, kType), 0);
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, kType), 0);
        ASSERT_EQ(write_ai_curves(g_typedb.loaded, kType), 0);

        const DrawnTable tables[] = {
            {"V7SETUP", g_typedb.tables.setup.table, setup_fields()},
            {"V7F_AVE", g_typedb.tables.f_ave.table, fave_fields()},
            {"V7S_AVE", g_typedb.tables.s_ave.table, s_ave_fields()},
            {"PH_SETUP", g_typedb.tables.ph_setup.table, ph_setup_fields()},
            {"AI_SETUP", g_adaptive.ai_setup_table, ai_setup_fields()}};
        int drawn = 0;
        draw_type(
            tables, kType, random,
            [] {
                // Setup opens a sweep that cannot be planned, to be mended:
                // its OK refuses it until it is.
                const TypeCheck check = check_reference_type(kType, 0, 0);
                if (check.refusal()) return check.refusal()->what;
                const TypeSetup& t = check.read->setup;
                return sweep_plans(t.START_FREQ[0], t.END_FREQ[0], t.POINT[0])
                           ? std::string()
                           : std::string("End frequency");
            },
            drawn);
        ASSERT_GT(drawn, 0);
        if (!pinned.empty()) {
            dbase::Table* setup = g_typedb.tables.setup.table;
            ASSERT_TRUE(seek_type(setup, kType));
            for (const auto& [field, value] : pinned)
                ASSERT_EQ(setup->field(field)->assign_long(value), dbase::Code::ok) << field;
            ASSERT_FALSE(dbase::failed(setup->flush()));
            const TypeCheck check = check_reference_type(kType, 0, 0);
            ASSERT_EQ(check.refusal(), nullptr) << check.refusal()->what;
        }
        // The averages of a kind neither flag keeps are no part of the type.
        ASSERT_TRUE(seek_type(g_adaptive.ai_setup_table, kType));
        const TableRecord ai(g_adaptive.ai_setup_table);
        for (int k = 0; k < AI_KINDS; ++k) {
            const char digit = AI_KIND_DIGITS[k];
            if (ai.number(std::string("AI_C") + digit + "X").value_or(0) != 1 &&
                ai.number(std::string("AI_C") + digit + "R").value_or(0) != 1)
                for (const int code : {k, k + 10}) delete_ai_curve(kType, code);
        }
    }
};

// Setup's own load of the type, as the Setup command makes it.
TypeLoadSteps setup_load() {
    TypeLoadSteps steps;
    steps.choose_setup_type = [](int) {
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER     ");
        return 'C';
    };
    steps.read_ai_setup_record = [](const char* name, int s) {
        return read_ai_setup_record(g_typedb.loaded, name, s);
    };
    steps.read_ai_curves = [](const char* name, int s) {
        return read_ai_curves(g_typedb.loaded, name, s);
    };
    // A loaded type's limits count as made with its own data smoothing.
    steps.reset_edit_state_for_loaded_type = [](int last_group) {
        for (int g = 0; g <= last_group && g < GROUP_COUNT; ++g) {
            g_graphcmd.edit_smoothing[g] = g_typedb.loaded.setup.smooth_d[0][0][g];
            g_curves.group_smoothing[g] = 0;
            g_curves.limits_smoothed[0][g] = 0;
            g_graphcmd.limits_edited_smoothed[g] = 0;
        }
    };
    steps.run_setup_editor = run_setup_editor;
    return steps;
}

TEST_F(UneditedSave, EveryFieldAndPointComesBackAsStored) {
    // At 192 kHz the "Limit" rows show fewer of F_LIMIT's bits than the
    // field holds; at the other rates the read drops what they cannot use.
    // Channels B and D on the SPL detector with a "Relative%" display, which
    // the draw seldom makes: the dialog shows their detectors as "Log".
    const std::vector<std::pair<const char*, long>> spl_relative = {
        {"B_LIN_LOG", 2}, {"F2_DISP", 2}, {"D_LIN_LOG", 2}, {"F4_DISP", 2}};
    const struct {
        int rate;
        unsigned seed;
        std::span<const std::pair<const char*, long>> pinned;
    } cases[] = {{40000, 8800u, {}},           {40000, 8801u, {}},          {40000, 8802u, {}},
                 {50000, 8803u, {}},           {50000, 8804u, {}},          {50000, 8805u, {}},
                 {40000, 8806u, spl_relative}, {50000, 8807u, spl_relative}};
    for (const auto& [rate, seed, pinned] : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " at " << rate);
        g_calls.max_frequency = rate;
        g_typedb_links.max_frequency = [] { return g_calls.max_frequency; };
        rich_type(seed, pinned);
        if (HasFatalFailure()) return;
        const Records stored = records_of(kType);
        ASSERT_GT(stored.count("AI_SETUP "), 0u);

        // A phase or THD test shown over a channel stored off is switched off
        // by the save once the engineer agrees; he does, to save.
        const TypeCheck check = check_reference_type(kType, 0, 0);
        ASSERT_TRUE(check.read);
        const TypeSetup& read = check.read->setup;
        auto off = [&](int ch) { return read.group_enabled[0][ch] == 0; };
        struct Asked {
            std::string test, field;
        };
        std::vector<Asked> asked;
        const int p_ch = read.P_CH[0][0], t_ch = read.T_CH[0][0];
        if (read.P_ON[0][0] == 1 && (p_ch == 0 || p_ch == 1 || p_ch == 3) && off(p_ch))
            asked.push_back({"phase", "P_ON"});
        if (read.T_ON[0][0] == 1 && (t_ch == 1 || t_ch == 3) && off(t_ch))
            asked.push_back({"THD", "T_ON"});

        t::Driver drv;
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Setup Of Parameters");
            t::click(*m.dialog(), ids::setup::kSaveExit);
        });
        drv.next([](t::Modal& m) {
            EXPECT_EQ(m.caption(), "Save File");
            t::click(*m.dialog(), ids::save_file::kSaveReference);
        });
        // Nothing of the type is left in memory: the load gives it all.
        BoxScript boxes;
        for (size_t i = 0; i < asked.size(); ++i) boxes.answer(BoxAnswer::Yes);
        set_setup_defaults();
        free_curve_buffers();
        alloc_curve_buffers();
        g_settings.setup_access = 1;
        load_current_type(nullptr, setup_load());
        EXPECT_EQ(drv.pending(), 0u);
        ASSERT_EQ(boxes.shown().size(), asked.size())
            << (boxes.shown().empty() ? std::string() : boxes.shown()[0].text);
        for (size_t i = 0; i < asked.size(); ++i)
            EXPECT_NE(boxes.shown()[i].text.find("Switch the " + asked[i].test + " test off?"),
                      std::string::npos)
                << boxes.shown()[i].text;

        // The save records the data smoothing of the first nine groups as the
        // smoothing their limits were made with; the pending smoothing of
        // Hi-2 and R-23 is cleared when a type is loaded.
        Records want = stored;
        for (const auto& [table, d, r] : {std::tuple{"V7SETUP ", "D_SMOOTH_A", "R_SMOOTH_A"},
                                          {"V7SETUP ", "D_SMOOTH_B", "R_SMOOTH_B"},
                                          {"V7SETUP ", "D_SMOOTH_C", "R_SMOOTH_C"},
                                          {"V7SETUP ", "D_SMOOTH_D", "R_SMOOTH_D"},
                                          {"V7SETUP ", "D_SMOOTHC2", "R_SMOOTHC2"},
                                          {"PH_SETUP ", "P_SMOOTH_D", "P_SMOOTH_R"},
                                          {"PH_SETUP ", "T_SMOOTH_D", "T_SMOOTH_R"},
                                          {"PH_SETUP ", "N_SMOOTH_D", "N_SMOOTH_R"},
                                          {"PH_SETUP ", "B_SMOOTH_D", "B_SMOOTH_R"}})
            want[table][r] = stored.at(table).at(d);
        want["PH_SETUP "]["H_SMOOTH_R"] = want["PH_SETUP "]["R23SMOOTHR"] = "0";
        for (const Asked& a : asked) want["PH_SETUP "][a.field] = "0";

        const Records saved = records_of(kType);
        for (const auto& [key, fields] : want) {
            const auto it = saved.find(key);
            if (it == saved.end()) {
                ADD_FAILURE() << key << " is missing";
                continue;
            }
            for (const auto& [field, text] : fields)
                EXPECT_EQ(it->second.at(field), text) << key << " " << field;
        }
        for (const auto& e : saved) EXPECT_TRUE(want.count(e.first)) << e.first << " added";
    }
}

}  // namespace
