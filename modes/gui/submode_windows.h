#pragma once
// Installs the Edit sub-mode windows of this folder's later groups (the
// Resonance window, kind 6, the Gain Adjust window, kind 7, the Puls
// window, kind 8, and the F-Average window, kind 9) with
// install_edit_submode; the program's start-up calls it once.

void install_resonance_and_pulse_windows();
