#pragma once
// Fonts by the names the program asks for ("MS Sans Serif", "Courier New",
// "Times New Roman", "Courier New Bold"). Where a face is not installed, the
// metric-compatible face that stands in for it is used. The drawing context,
// owner-drawn menus and dialogs all take their fonts from here.

#include <string_view>

#include <QFont>
#include <QString>

namespace ui {

// Registers the stand-in faces once, for fonts that Qt makes by name.
void install_font_substitutions();

// The installed family for a face name; a trailing " Bold" is not part of it.
QString font_family(std::string_view face);

// A drawing font whose character cell (ascent + descent) is `cell_height`
// pixels, as a positive classic font height asks. Weight 400 normal, 700
// bold; a face ending in " Bold" is at least 700. No antialiasing, whole-pixel
// advances, so text lines up in character cells and can be erased exactly.
QFont font_by_name(std::string_view face, int cell_height, int weight = 400, bool underline = false,
                   bool italic = false);
// The same with the character (em) height in pixels, as a negative classic
// font height asks.
QFont font_by_em(std::string_view face, int em_height, int weight = 400, bool underline = false,
                 bool italic = false);
// A font at a point size (dialogs: 8, 10 or 12 pt).
QFont font_by_points(std::string_view face, int points);

}  // namespace ui
