/*
 * Prepares a station whose eight Utility tables can be filled with types, and reads those tables
 * back in forms that tests can compare. A test stores types under a name and a seed, runs an
 * operation, then checks the keys, the whole records or the text of the change log. The seed makes
 * the contents of two types differ, so a copy can be told from its source. The clock is a shared
 * global that set-up fixes and tear-down gives back, so the log's stamps do not depend on the time
 * of the run.
 */
#pragma once
// The Utility tables of a station with stored types in all eight tables, the
// change log's links installed and a fixed clock for its stamps.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "adaptive/services.h"
#include "changelog/change_log.h"
#include "changelog/stamp.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "settings/settings_state.h"
#include "transfer/media_set.h"
#include "transfer/reference_utility.h"
#include "transfer_fixture.h"
#include "typedb/table_steps.h"
#include "typedb/tests/table_fixture.h"

inline std::tm g_ref_utility_clock{};
// The time source is installed as a plain function pointer, so the time it returns has to live in
// a global rather than in the fixture.
inline std::tm ref_utility_clock() {
    return g_ref_utility_clock;
}

class RefUtilityTest : public TransferTest {
  protected:
    void SetUp() override {
        TransferTest::SetUp();
        g_ref_utility_clock = std::tm{};
        // Years count from 1900 and months from 0, so 126 means 2026 and month 2 means March.
        g_ref_utility_clock.tm_year = 126;
        g_ref_utility_clock.tm_mon = 2;
        g_ref_utility_clock.tm_mday = 5;
        g_ref_utility_clock.tm_hour = 9;
        // The former source is kept because the setting is global and has to be put back for other
        // tests.
        previous_clock_ = sys::set_local_time_source(&ref_utility_clock);
        changelog::reset_entry_stamps();
        install_ai_change_log_links();
        std::strcpy(g_settings.change_author, "****");
        open_new_group();
    }
    void TearDown() override {
        close_media_set();
        // The fixed clock goes before the base class tears down, so later tests do not inherit it.
        sys::set_local_time_source(previous_clock_);
        TransferTest::TearDown();
    }

    // A type in every table: setup, limits, F-Ave, S-Ave, phase setup and
    // curves, the adaptive setup and two adaptive curves, and a
    // compensation curve.
    static void store(const char* name, int seed) {
        // The type is built in the loaded record first and then written out, so each call
        // overwrites whatever type was loaded before.
        small_type(name);
        std::snprintf(g_typedb.loaded.setup.MEMO[0], MEMO_SIZE, "memo %d", seed);
        g_typedb.loaded.setup.SEN_FREQ[0][0] = 100 * seed;
        g_typedb.loaded.setup.AI_ON[0] = 1;
        for (int i = 0; i < 2000; ++i) {
            // The upper curve repeats every seven points and the lower one is flat: with seed 1
            // they hold 3001 to 3007 and 1001. A shifted or truncated curve therefore shows in the
            // upper one.
            g_typedb.loaded.curves.upper_limit_x[i] =
                static_cast<std::int16_t>(3000 + seed + i % 7);
            g_typedb.loaded.curves.lower_limit_x[i] = static_cast<std::int16_t>(1000 + seed);
        }
        const std::string padded = padded_type_name(name);
        write_type_tables(padded.c_str());
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, padded.c_str()), 0);
        // Curve keys are a two-character prefix followed by the padded type name, so one type can
        // own several records in a table.
        add_record(g_typedb.tables.curve.table, "dc" + padded, seed);
        add_record(g_adaptive.ai_curve_table, "a0" + padded, seed);
        // The second curve takes the next value, so that the two cannot be mistaken for each
        // other.
        add_record(g_adaptive.ai_curve_table, "r0" + padded, seed + 1);
    }

    // A record of the key, its first point holding the value.
    static void add_record(dbase::Table* t, const std::string& key, int value) {
        // A failed ASSERT leaves only this helper. The calling test runs on, although it is marked
        // as failed.
        ASSERT_NE(t, nullptr);
        ASSERT_FALSE(dbase::failed(t->append_start()));
        // The record is blanked between start and append, so fields not assigned here do not keep
        // characters of an earlier record.
        t->blank();
        t->field("TYPE")->assign(key);
        t->field("DATA1")->assign(std::to_string(value));
        ASSERT_FALSE(dbase::failed(t->append()));
        ASSERT_FALSE(dbase::failed(t->flush()));
    }

    struct NamedTable {
        const char* name;
        dbase::Table* table;
    };
    // The table pointers are read afresh at each call, so a list kept by a test would not follow
    // tables that are reopened.
    static std::vector<NamedTable> ref_tables() {
        return {{"V7SETUP", g_typedb.tables.setup.table},
                {"V7CURVE", g_typedb.tables.curve.table},
                {"V7F_AVE", g_typedb.tables.f_ave.table},
                {"V7S_AVE", g_typedb.tables.s_ave.table},
                {"PH_SETUP", g_typedb.tables.ph_setup.table},
                {"PH_CURVE", g_typedb.tables.ph_curve.table},
                {"AI_SETUP", g_adaptive.ai_setup_table},
                {"AI_CURVE", g_adaptive.ai_curve_table}};
    }

    // The keys of the live records, sorted.
    static std::vector<std::string> keys(dbase::Table* t) {
        std::vector<std::string> out;
        // Record numbers start at 1, and a null table gives an empty list. The walk moves the
        // table's current record and does not restore it.
        for (long r = 1; t && r <= t->record_count(); ++r) {
            // Deleting in a dBASE table only marks the record, so marked ones have to be skipped
            // to see what is still live.
            if (t->go(r) != dbase::Code::ok || t->deleted()) continue;
            out.push_back(t->field("TYPE")->text());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every live record as stored: key -> the other fields' characters.
    static std::map<std::string, std::string> records(dbase::Table* t) {
        std::map<std::string, std::string> out;
        for (long r = 1; t && r <= t->record_count(); ++r) {
            if (t->go(r) != dbase::Code::ok || t->deleted()) continue;
            std::string rest;
            // The loop starts at field 2 because the key is taken as the first field. The bar
            // keeps neighbouring fields apart, so characters moving from one to the next still
            // show as a difference.
            for (int i = 2; i <= t->field_count(); ++i) rest += t->field(i)->text() + "|";
            // A repeated key keeps only its last record here, whereas the key list shows both.
            out[t->field("TYPE")->text()] = rest;
        }
        return out;
    }
    static std::vector<std::map<std::string, std::string>> all_records() {
        std::vector<std::map<std::string, std::string>> out;
        for (const NamedTable& t : ref_tables()) out.push_back(records(t.table));
        return out;
    }

    static std::string change_log() {
        // A log that cannot be read counts as empty text, so a test may look for entries before
        // any were written.
        return sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or("");
    }

    static int count_of(const std::string& text, const std::string& what) {
        int n = 0;
        // The search resumes one character on, so overlapping hits count too: "aa" is found twice
        // in "aaa".
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    static std::vector<std::string> box_texts(const BoxScript& boxes) {
        std::vector<std::string> out;
        for (const BoxRequest& r : boxes.shown()) out.push_back(r.text);
        return out;
    }

    sys::LocalTimeSource previous_clock_ = nullptr;
};
