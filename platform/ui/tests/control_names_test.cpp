/*
 * Checks which texts control_names() picks as a control's label, row, column and group, from
 * positions alone and without opening a window. A dialog template is registered once as text and
 * looked up by its id. Its controls are flattened into a plain list, and the indexes that come
 * back are turned into texts again, to be compared with a table of expected names.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/control_names.h"
#include "platform/ui/resources.h"

namespace {

using namespace ui;

// Two grids in group boxes side by side, nested groups, a unit after a
// field, an empty text and a cell the program fills; the rectangles are the
// template's own.
const DialogTemplate& names_dialog() {
    static std::once_flag once;
    std::call_once(once, [] {
        resources().add_text(R"(
DIALOG 9201 9202 9203 400 200 "Names"
  GROUPBOX -1 "Input" 10 10 200 90
  LTEXT -1 "Ch A" 60 20 20 8
  LTEXT -1 "Ch B" 90 20 20 8
  LTEXT -1 "Status" 14 32 40 8
  CHECKBOX 101 "" 64 32 14 10
  CHECKBOX 102 "" 94 32 14 10
  LTEXT -1 "Volt" 14 48 40 8
  EDITTEXT 103 "" 60 46 20 12
  LTEXT -1 "dB" 82 48 8 8
  EDITTEXT 104 "" 94 46 20 12
  LTEXT -1 "Gain" 14 64 30 8
  LTEXT 105 "" 46 64 10 8
  LISTBOX 106 "" 60 62 20 14
  LTEXT -1 "Mux" 14 82 40 8
  LTEXT 107 "12.5" 60 82 20 8
  EDITTEXT 108 "" 94 80 20 12
  GROUPBOX -1 "Filter" 10 110 200 60
  CHECKBOX 109 "Ch B" 90 124 30 10
  LISTBOX 110 "" 90 140 30 14
  GROUPBOX -1 "Outer" 220 10 170 100
  LTEXT -1 "Top" 266 20 20 8
  GROUPBOX -1 "Inner" 230 30 150 40
  LTEXT -1 "Side" 232 44 30 8
  CHECKBOX 111 "" 270 44 14 10
  LTEXT -1 "Out" 222 80 20 8
  CHECKBOX 112 "" 270 80 14 10
  PUSHBUTTON 1 "OK" 300 180 40 14
END
)",
                             "control_names_test");
        // ASSERT_TRUE returns from the function it stands in and so needs one returning void,
        // which the lambda is and names_dialog() is not.
        ASSERT_TRUE(resources().errors().empty()) << resources().errors().front();
    });
    return *resources().dialog(9201);
}

// A control's names, each by its text ("" for none).
struct Names {
    std::string label, row, column, group;
    bool operator==(const Names&) const = default;
};

// gtest prints a mismatch through this operator, so it must stay in the namespace of Names to be
// found.
std::ostream& operator<<(std::ostream& o, const Names& n) {
    return o << "label \"" << n.label << "\", row \"" << n.row << "\", column \"" << n.column
             << "\", group \"" << n.group << "\"";
}

// Every control is pushed, in template order, so an index into `controls` is also one into
// t.controls; skipping any would shift the names. An id the template lacks leaves n at 0, the
// first control.
Names names_of(const DialogTemplate& t, int id) {
    std::vector<PlacedControl> controls;
    size_t n = 0;
    for (const ControlTemplate& c : t.controls) {
        if (c.id == id) n = controls.size();
        // Only a static with a text is flagged as one: the empty 105 is passed over, and 106 gets
        // "Gain" as its row.
        controls.push_back({c.kind, c.id, QRect(c.x, c.y, c.cx, c.cy),
                            c.kind == ControlKind::Static && !c.text.empty()});
    }
    const ControlNames found = control_names(controls, n);
    auto text = [&](int i) { return i < 0 ? std::string() : t.controls[i].text; };
    return {text(found.label), text(found.row), text(found.column), text(found.group)};
}

TEST(ControlNames, ABoxIsNamedByTheTextsOfItsRowColumnAndGroup) {
    const DialogTemplate& t = names_dialog();
    // For 104, at x 94, "dB" ends at 90 and is nearer than "Volt"; "Ch B", spanning 90 to 110, is
    // above it.
    const struct {
        const char* what;
        int id;
        Names names;
    } cases[] = {
        {"the first box of a grid row", 101, {"Status", "Status", "Ch A", "Input"}},
        {"a box further along the row", 102, {"", "Status", "Ch B", "Input"}},
        {"a field under a box, the header above both", 103, {"Volt", "Volt", "Ch A", "Input"}},
        {"a field after another's unit: the nearer text", 104, {"dB", "dB", "Ch B", "Input"}},
        {"an empty text is passed over", 106, {"", "Gain", "Ch A", "Input"}},
        {"a header before a cell the program fills", 108, {"12.5", "Mux", "Ch B", "Input"}},
        {"another group's column header is not its own", 109, {"", "", "", "Filter"}},
        {"nor is a box a column header", 110, {"", "", "", "Filter"}},
        {"the innermost group, its texts only", 111, {"Side", "Side", "", "Inner"}},
        {"the outer group, across the inner one", 112, {"Out", "Out", "Top", "Outer"}},
        {"outside every group", 1, {"", "", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(names_of(t, c.id), c.names) << c.what;
}

}  // namespace
