#pragma once
// Fonts by the names the program asks for ("MS Sans Serif", "Courier New",
// "Times New Roman", "Courier New Bold"). Each is mapped to an installed face
// of the same metrics where fontconfig does not map it already.

#include <string_view>

#include <QFont>

namespace ui {

// Registers the name mappings once; the windows of the layer call it.
void install_font_substitutions();

// A font of the given character-cell height in pixels (weight 400 normal,
// 700 bold).
QFont font_by_name(std::string_view face, int pixel_height, int weight = 400, bool underline = false);
// A font at a point size (dialogs: 8, 10 or 12 pt).
QFont font_by_points(std::string_view face, int points);

}  // namespace ui
