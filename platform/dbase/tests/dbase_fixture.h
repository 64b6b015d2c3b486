#pragma once
// A station folder with drive C: and a context whose error reports are kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/temp_dir.h"

namespace dbase_test {

using dbase::Code;
using dbase::FieldInfo;
using dbase::TagInfo;

class DbaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.make_station();
        ASSERT_TRUE(sys::make_dirs("C:\\V7\\REF"));
        ctx.set_error_hook([this](const std::string& m) { reports.push_back(m); });
    }

    // The layout of the curve tables: a 14-character key and long text fields.
    static std::vector<FieldInfo> curve_fields() {
        std::vector<FieldInfo> f{{"TYPE", 'C', 14, 0}, {"LIN_LOG", 'N', 1, 0}, {"MAX", 'N', 4, 0}};
        for (int i = 1; i <= 10; ++i) f.push_back({"DATA" + std::to_string(i), 'C', 200, 0});
        return f;
    }
    static std::vector<TagInfo> type_tag() { return {{"TYPE_TAG", "TYPE"}}; }

    // Appends one record: the key into field 1, then `n` into field 2 when given.
    static void add(dbase::Table* t, const std::string& key, long n = -1) {
        ASSERT_EQ(t->append_start(), Code::ok);
        t->blank();
        ASSERT_EQ(t->field(1)->assign(key), Code::ok);
        if (n >= 0) {
            ASSERT_EQ(t->field(2)->assign_long(n), Code::ok);
        }
        ASSERT_EQ(t->append(), Code::ok);
    }

    // Three records with a tag on each of two fields and a second tag on TYPE.
    dbase::Table* two_tag_table(const std::string& name) {
        dbase::Table* t = ctx.create(name, {{"TYPE", 'C', 4, 0}, {"NAME", 'C', 6, 0}},
                                     {{"BY_TYPE", "TYPE"}, {"BY_NAME", "name"}, {"AGAIN", "TYPE"}});
        EXPECT_TRUE(t);
        for (auto [type, name] : {std::pair{"B", "zeta"}, {"A", "alpha"}, {"C", "mid"}}) {
            EXPECT_EQ(t->append_start(), Code::ok);
            EXPECT_EQ(t->field("TYPE")->assign(type), Code::ok);
            EXPECT_EQ(t->field("NAME")->assign(name), Code::ok);
            EXPECT_EQ(t->append(), Code::ok);
        }
        return t;
    }

    // The key field of every record in the order of the selected tag.
    static std::vector<std::string> walk(dbase::Table* t) {
        std::vector<std::string> keys;
        for (Code c = t->top(); c == Code::ok; c = t->skip(1)) keys.push_back(t->field(1)->text());
        return keys;
    }

    std::string native(const std::string& path) const { return sys::to_native(path).string(); }

    sys::TempDir dir;
    dbase::Context ctx;
    std::vector<std::string> reports;
};

}  // namespace dbase_test
