#pragma once
// Set-up the layer needs once a QApplication exists: the key-state tracker
// and the font-name mappings. Every window calls it.

namespace ui::detail {
void ensure_init();
}
