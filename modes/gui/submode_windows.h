#pragma once
// Installs the Edit sub-mode windows of this folder's third group (the
// Resonance window, kind 6, and the Puls window, kind 8) with
// install_edit_submode; the program's start-up calls it once.

void install_resonance_and_pulse_windows();
