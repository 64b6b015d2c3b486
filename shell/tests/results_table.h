#pragma once
// A results table in the station copy, as the engine writes it: one record
// of each earlier unit, named by its type.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/dbase/dbase.h"
#include "run/result_records.h"
#include "typedb/tables.h"

inline void make_results_table(const std::string& named, std::initializer_list<const char*> types) {
    dbase::Context ctx;
    dbase::Table* results = ctx.create(named, field_infos(stat_table_fields()));
    ASSERT_TRUE(results);
    for (const char* type : types) {
        ASSERT_EQ(results->append_start(), dbase::Code::ok);
        results->blank();
        ASSERT_EQ(results->field("TYPE")->assign(type), dbase::Code::ok);
        ASSERT_EQ(results->append(), dbase::Code::ok);
    }
    ASSERT_EQ(ctx.close_all(), dbase::Code::ok);
}
