// The station's own demo type through the type text: exported, imported
// under another name and exported again gives the same file and the same
// records; only channel C's limits, written to a tenth of a dB, move within
// half of that step, and a second round trip leaves them where they came to.

#include <filesystem>

#include "import_fixture.h"
#include "platform/sys/paths.h"
#include "typedb/table_groups.h"

namespace {

namespace fs = std::filesystem;

fs::path station_dir() {
    return (fs::path(Z950_TEST_DATA) / ".." / ".." / ".." / "station").lexically_normal();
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

    // The channel C limits of a stored type, upper then lower.
    static std::vector<int> channel_c_limits(const std::string& name) {
        BoxScript boxes;
        EXPECT_EQ(load_type_for_export(g_typedb.loaded, name.c_str()), 0);
        std::vector<int> points;
        for (const std::int16_t* curve :
             {g_typedb.loaded.curves.upper_limit_x, g_typedb.loaded.curves.lower_limit_x})
            for (int i = 0; i < g_typedb.loaded.setup.POINT[0]; ++i)
                points.push_back(curve[limit_channel_offset(0, GROUP_C) + i]);
        return points;
    }

    // Exports `from`, imports the text as `to`; the exported text.
    std::string round_trip(const std::string& from, const std::string& to, int delimiter,
                           int line_length) {
        EXPECT_TRUE(
            export_one_type_text(g_typedb.loaded, from.c_str(), path, delimiter, line_length));
        const std::string text = sys::read_all(path).value_or("");
        const std::string ai = sys::read_all(export_companion_path(path)).value_or("");
        EXPECT_TRUE(sys::write_all(copy, replaced(text, from, to)));
        EXPECT_TRUE(sys::write_all(export_companion_path(copy), replaced(ai, from, to)));
        small_type("OTHER", 40);  // what was loaded must not leak into the new type
        BoxScript boxes;
        EXPECT_EQ(import_type_text_file(g_typedb.loaded, copy), std::vector<std::string>{to});
        EXPECT_TRUE(boxes.done()) << (boxes.shown().empty() ? "" : boxes.shown()[0].text);
        return text;
    }

    // The records of the reference tables, which the demo type fills.
    static Records reference_records(const std::string& name) {
        Records r = records_of(name);
        std::erase_if(r, [](const auto& e) { return e.first.rfind("AI_", 0) == 0; });
        return r;
    }
};

TEST_F(StationTypes, TheDemoTypeComesBackAsItWas) {
    const std::string demo = padded_type_name("SPEAKER-DEMO");
    // As the program stores it once it has loaded it.
    {
        BoxScript boxes;
        ASSERT_EQ(load_type_for_export(g_typedb.loaded, demo.c_str()), 0);
        store(demo.c_str());
    }
    const struct { int delimiter, line_length; } formats[] = {{0, 0}, {1, 1}};
    int n = 0;
    for (const auto& f : formats) {
        SCOPED_TRACE(f.delimiter);
        const std::string twin = padded_type_name("TWIN" + std::to_string(++n));
        const std::string again = padded_type_name("AGAIN" + std::to_string(n));
        const std::string first = round_trip(demo, twin, f.delimiter, f.line_length);

        const Records a = reference_records(demo), b = reference_records(twin);
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [key, fields] : a) {
            if (key == "V7CURVE:uc" || key == "V7CURVE:lc") continue;
            auto it = b.find(key);
            ASSERT_NE(it, b.end()) << key;
            // The demo's output word has neither output bit, which reads as
            // the left output; the twin, a new record, takes that bit.
            EXPECT_EQ(differences(fields, it->second),
                      key == "V7SETUP:" ? "OUT_MUTE= 0 /  8; " : "")
                << key;
        }
        const std::vector<int> c = channel_c_limits(demo), d = channel_c_limits(twin);
        ASSERT_EQ(c.size(), d.size());
        for (std::size_t i = 0; i < c.size(); ++i)
            ASSERT_LE(std::abs(c[i] - d[i]), 4) << i << ": " << c[i] << " / " << d[i];

        // The twin's text is the demo's, and the twin comes back exactly.
        const std::string second = round_trip(twin, again, f.delimiter, f.line_length);
        EXPECT_EQ(replaced(second, twin, demo), first);
        const Records e = reference_records(again);
        for (const auto& [key, fields] : b) {
            auto it = e.find(key);
            ASSERT_NE(it, e.end()) << key;
            EXPECT_EQ(differences(fields, it->second), "") << key;
        }
    }
}

}  // namespace
