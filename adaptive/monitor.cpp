/*
 * Decides what the monitor's boxes show and what a click does to the adaptive limits of system 0.
 * Kind switches are written to the loaded type at once and undone on Cancel or close from a copy
 * taken when the window is shown, while the active and include choices wait in the monitor state
 * until Ok. ai_monitor_on is 1 while the working limits are displayed shifted; the rules use the
 * engine to shift them and to bring the saved ones back. Functions returning bool tell the caller
 * whether to redraw.
 */
#include "adaptive/monitor.h"

#include <algorithm>
#include <iterator>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "typedb/typedb_state.h"

namespace {

AiMonitorState& m() {
    return g_adaptive.ai_monitor;
}

// Keeps the check mark, unlike clear(), so the box still shows its setting while it cannot be
// clicked.
void disable(AiMonitorBoxes& b) {
    b.enabled = false;
}
void clear(AiMonitorBoxes& b) {
    b.checked = false;
    b.enabled = false;
}

// Full recount from the setup; afterwards m_on_count is adjusted click by click and must stay
// equal to the number of kinds switched on.
void count_kinds(const LoadedType& loaded) {
    m().m_on_count = m().m_available_count = 0;
    for (int k = 0; k < AI_KINDS; ++k) {
        m().m_on_count += loaded.setup.ai_limits_on[0][k] == 1;
        m().m_available_count += loaded.setup.ai_kind_available[0][k] == 1;
    }
}

// Takes checks from the setup but only disables boxes; enabling is left to the callers. A kind
// that is on keeps its box usable even if it is not available.
void sync_active_channels(const LoadedType& loaded) {
    for (int k = 0; k < AI_KINDS; ++k) {
        AiMonitorBoxes& b = m().kind_limits[k];
        b.checked = loaded.setup.ai_limits_on[0][k] == 1;
        if (!b.checked && loaded.setup.ai_kind_available[0][k] == 0) b.enabled = false;
    }
}

// Reads m_available_count, so count_kinds() has to run first.
void close_include_side() {
    if (m().m_available_count == 0) {
        disable(m().active);
        disable(m().shift_on);
        for (AiMonitorBoxes& b : m().kind_include) disable(b);
    }
    if (!m().active.checked || !m().shift_on.checked)
        for (AiMonitorBoxes& b : m().kind_include) disable(b);
    // Drops include choices not yet confirmed with Ok; the flags of an earlier Ok are not touched.
    std::fill(std::begin(m().m_include), std::end(m().m_include), 0);
}

// Working limits shown shifted go back to the saved ones once nothing shows
// them shifted any more: left shifted, they would be edited and saved as the
// type's limits and moved again in the next run.
bool end_shifted_view(LoadedType& loaded) {
    if (g_adaptive.ai_monitor_on != 1) return false;
    g_adaptive.ai_monitor_on = 0;
    m().shift_on.checked = false;
    restore_ai_limits(loaded, 0, 5, 0);
    return true;
}

// Cancel and the close box: the kinds switched in this showing back as they
// were.
void undo_kind_changes(LoadedType& loaded) {
    std::copy(std::begin(m().shown_limits_on), std::end(m().shown_limits_on),
              loaded.setup.ai_limits_on[0]);
    m().m_on_count = m().shown_on_count;
    sync_active_channels(loaded);
}

}  // namespace

// Starts from a blank state, so nothing carries over from an earlier window.
void ai_monitor_init(const LoadedType& loaded) {
    m() = AiMonitorState{};
    m().m_ai_on = loaded.setup.AI_ON[0];
    count_kinds(loaded);
    m().active.checked = loaded.setup.AI_ON[0] == 1;
    if (!m().active.checked) {
        clear(m().shift_on);
        for (AiMonitorBoxes& b : m().kind_limits) disable(b);
    }
    sync_active_channels(loaded);
    g_adaptive.ai_monitor_on = 0;
    close_include_side();
    // Gives Cancel a state to go back to even before the window is first shown.
    std::copy(std::begin(loaded.setup.ai_limits_on[0]), std::end(loaded.setup.ai_limits_on[0]),
              m().shown_limits_on);
    m().shown_on_count = m().m_on_count;
}

void ai_monitor_show(LoadedType& loaded) {
    // The copy is taken before any kind is switched on below. With three kinds available and none
    // on, all three go on here, and Cancel brings back none.
    std::copy(std::begin(loaded.setup.ai_limits_on[0]), std::end(loaded.setup.ai_limits_on[0]),
              m().shown_limits_on);
    m().shown_on_count = m().m_on_count;
    if (m().m_on_count != 0) return;
    for (int k = 0; k < AI_KINDS; ++k)
        loaded.setup.ai_limits_on[0][k] = loaded.setup.ai_kind_available[0][k];
    m().m_on_count = m().m_available_count;
    sync_active_channels(loaded);
}

// The choice is held in m_ai_on and reaches AI_ON only with Ok. Checking the box has no effect on
// m_ai_on if no kind is available.
bool ai_monitor_active_clicked(LoadedType& loaded, bool checked) {
    m().active.checked = checked;
    if (!checked) {
        m().m_ai_on = 0;
        disable(m().shift_on);
        for (AiMonitorBoxes& b : m().kind_limits) disable(b);
    } else if (m().m_available_count > 0) {
        m().m_ai_on = 1;
        m().shift_on.enabled = true;
        for (int k = 0; k < AI_KINDS; ++k)
            if (loaded.setup.ai_kind_available[0][k] == 1) m().kind_limits[k].enabled = true;
    }
    sync_active_channels(loaded);
    // A shifted view ends whichever way the box was clicked.
    const bool redraw = end_shifted_view(loaded);
    g_adaptive.ai_monitor_on = 0;
    close_include_side();
    return redraw;
}

bool ai_monitor_shift_clicked(LoadedType& loaded, bool checked) {
    m().shift_on.checked = checked;
    if (!m().active.checked) {
        for (AiMonitorBoxes& b : m().kind_include) clear(b);
        disable(m().shift_on);
    } else if (checked) {
        g_adaptive.ai_monitor_on = 1;
        // Only kinds whose limits are on can be included, so the other boxes stay as they are.
        for (int k = 0; k < AI_KINDS; ++k)
            if (m().kind_limits[k].checked) m().kind_include[k].enabled = true;
        // Kinds already flagged for inclusion are passed over, just as restore_ai_limits passes
        // them over on the way back.
        for (int k = 0; k < AI_KINDS; ++k)
            if (g_adaptive.ai_include_flags[k] == 0) shift_ai_limits_of_kind(loaded, 0, k, 0);
    } else {
        g_adaptive.ai_monitor_on = 0;
        for (AiMonitorBoxes& b : m().kind_include) clear(b);
        // The include flags still count here: an included kind is not restored.
        restore_ai_limits(loaded, 0, 5, 0);
    }
    return true;
}

void ai_monitor_kind_limits_clicked(LoadedType& loaded, int k, bool checked) {
    if (k < 0 || k >= AI_KINDS) return;
    // The last kind that is on stays on.
    if (loaded.setup.ai_limits_on[0][k] == 1 && m().m_on_count < 2) {
        // With two kinds on, the first can be switched off, which leaves a count of 1; a click on
        // the second ends here with its check put back.
        m().kind_limits[k].checked = true;
        return;
    }
    m().kind_limits[k].checked = checked;
    // Count and switch change together and only on a real change, so a repeated click with the
    // same state cannot put the count off.
    if (!checked && loaded.setup.ai_limits_on[0][k] == 1) {
        loaded.setup.ai_limits_on[0][k] = 0;
        --m().m_on_count;
    } else if (checked && loaded.setup.ai_limits_on[0][k] != 1) {
        loaded.setup.ai_limits_on[0][k] = 1;
        ++m().m_on_count;
    }
}

// Only noted here; ai_monitor_ok copies the choices to the flags the engine reads.
void ai_monitor_kind_include_clicked(int k, bool checked) {
    if (k < 0 || k >= AI_KINDS) return;
    m().kind_include[k].checked = checked;
    m().m_include[k] = checked ? 1 : 0;
}

// Confirms the pending choices and renews the copy, so a later Cancel goes back to this Ok and not
// to the first showing. A shifted view is left as it is.
void ai_monitor_ok(LoadedType& loaded) {
    loaded.setup.AI_ON[0] = m().m_ai_on;
    std::copy(std::begin(m().m_include), std::end(m().m_include), g_adaptive.ai_include_flags);
    std::copy(std::begin(loaded.setup.ai_limits_on[0]), std::end(loaded.setup.ai_limits_on[0]),
              m().shown_limits_on);
    m().shown_on_count = m().m_on_count;
}

bool ai_monitor_cancel(LoadedType& loaded) {
    // Comes first because a kind still flagged would be skipped by the restore below.
    clear_ai_include_flags();
    undo_kind_changes(loaded);
    if (g_adaptive.ai_monitor_on != 1) return false;
    // Still shown shifted: by the kinds as they were, none included.
    restore_ai_limits(loaded, 0, 5, 0);
    // The switches were put back above, so only the kinds that were on before are shifted again.
    for (int k = 0; k < AI_KINDS; ++k) shift_ai_limits_of_kind(loaded, 0, k, 0);
    return true;
}

bool ai_monitor_close(LoadedType& loaded) {
    const bool redraw = end_shifted_view(loaded);
    g_adaptive.ai_monitor_on = 0;
    clear_ai_include_flags();
    undo_kind_changes(loaded);
    return redraw;
}

// Changes boxes only. The shift box stays enabled, and checking it again enables the include boxes
// of the kinds that are on.
void ai_monitor_clear_checks() {
    m().shift_on.checked = false;
    for (AiMonitorBoxes& b : m().kind_include) clear(b);
}

void ai_edit_around(LoadedType& loaded, void (*run_edit)(void*), void* context) {
    // Read once before the edit, so the restore and the save stay paired whatever the edit does to
    // either value.
    const bool shifted = loaded.setup.AI_ON[0] == 1 && g_adaptive.ai_monitor_on == 1;
    if (shifted) restore_ai_limits(loaded, 0, 5, 0);
    run_edit(context);
    // Makes the edited limits the base of later shifts; otherwise the next restore would bring
    // back those from before the edit.
    if (shifted) save_ai_limits(loaded, 0, 5);
    ai_monitor_clear_checks();
}
