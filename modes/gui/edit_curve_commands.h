#pragma once
// The Edit Mode's "Curve Editor" and "Freq. Jitter" on the selected curve.

class TstView2;

enum EditCurveCommandIds {
    ID_EDIT_FREQ_JITTER = 33173,
    ID_EDIT_CURVE_EDITOR = 33175,
};

void curve_editor_command(TstView2& view);
void freq_jitter_command(TstView2& view);
