/*
 * Edits fifteen groups of dB limits, each a high and a low bound, held as 30 codes in one array
 * where a negative code means unset. load copies the codes from the setup, and store writes them
 * back. In between, typed text is filtered at each change, and commit turns it into a code, moves
 * it clear of a neighbouring group and stores it only if no groups overlap. Otherwise the old
 * bound stays and refusal holds the reason. group_pair and group_of_bound describe the same layout
 * from both sides and must be changed together.
 */
#include "setupeditor/group_bounds.h"
#include "app/dialog_resource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app_state.h"
#include "app/boxes.h"
#include "rundisplay/level_tests.h"
#include "typedb/fave_table.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kGroups = 15;
// commit reads this many characters and filter_bound_text checks the same number, so no unchecked
// character is read from a filtered text.
constexpr std::size_t kReadChars = 7;

// Code 0 counts as set; commit writes -1 for an unset bound.
bool set(std::int16_t v) {
    return v >= 0;
}

}  // namespace

int group_dialog_resource() {
    return dialog_resource(ids::group_bounds::kDialog);
}

GroupPair group_pair(int group) {
    if (group < 7) return {group, group + 7};
    if (group == 7) return {14, 22};
    return {group + 7, group + 15};  // M1 is group 8: (15, 23)
}

// The inverse of group_pair: 15 and 23 both give group 8.
int group_of_bound(int index) {
    if (index < 7) return index;
    if (index < 14) return index - 7;
    if (index == 14 || index == 22) return 7;
    if (index < 22) return index - 7;
    return index - 15;
}

bool is_high_bound(int index) {
    return index < 7 || (index >= 14 && index <= 21);
}

void GroupBounds::load(const LoadedType& loaded) {
    for (int i = 0; i < 30; ++i) bounds[i] = loaded.setup.tol[0][0][i];
}

// Edits stay in this object until this call.
void GroupBounds::store(LoadedType& loaded) const {
    for (int i = 0; i < 30; ++i) loaded.setup.tol[0][0][i] = bounds[i];
}

// Moves the value one code clear of a neighbour's bound: with bound 8 at 2100, entering 2100 for
// bound 0 gives 2099. An unset neighbour sets no limit. Only one neighbour is looked at, so
// count_conflicts must still compare with all groups.
std::int16_t GroupBounds::clamp_bound(int index, std::int16_t v) const {
    const auto below = [&](int other) -> std::int16_t {
        return set(bounds[other]) && v >= bounds[other] ? bounds[other] - 1 : v;
    };
    const auto above = [&](int other) -> std::int16_t {
        return set(bounds[other]) && v <= bounds[other] ? bounds[other] + 1 : v;
    };
    if (index <= 5) return below(index + 8);
    if (index >= 8 && index <= 13) return above(index - 8);
    if (index == 7) return above(14);
    if (index >= 15 && index <= 21) return below(index == 15 ? 22 : index + 7);
    if (index >= 23 && index <= 28) return below(index == 23 ? 14 : index - 9);
    return v;
}

int GroupBounds::count_conflicts(int index, std::int16_t v) const {
    const int own = group_of_bound(index);
    const GroupPair mine = group_pair(own);
    int conflicts = 0;
    std::int16_t high = bounds[mine.high], low = bounds[mine.low];
    (is_high_bound(index) ? high : low) = v;
    for (int g = 0; g < kGroups; ++g) {
        if (g == own) continue;
        const GroupPair p = group_pair(g);
        const std::int16_t h = bounds[p.high], l = bounds[p.low];
        if (!set(h) || !set(l)) continue;
        // The ends belong to the range, so groups that merely touch count as overlapping.
        if (l <= v && v <= h) ++conflicts;
        // A range that takes in the other group whole overlaps it too.
        else if (set(high) && set(low) && low <= h && l <= high)
            ++conflicts;
    }
    // Within its own group, the high bound must lie strictly above the low one.
    if (is_high_bound(index)) {
        if (set(bounds[mine.low]) && v <= bounds[mine.low]) ++conflicts;
    } else if (set(bounds[mine.high]) && v >= bounds[mine.high]) {
        ++conflicts;
    }
    return conflicts;
}

std::string GroupBounds::commit(int index, std::string_view text) {
    refusal.clear();
    const std::string read(text.substr(0, kReadChars));
    // An unset bound left as shown, or an emptied one, is unset: not 0 dB.
    if (read.empty() || read == "--.--") {
        bounds[index] = -1;
        return format_group_limit(bounds[index]);
    }
    const double number = std::strtod(read.c_str(), nullptr);
    // 80 dB span 4096 codes, with 0 dB at 2047: 10 dB gives 512 + 2047 = 2559.
    const double code = std::floor(number * 4096 / 80) + 2047;
    const FieldDef& field = fave_fields()[1];
    // Written as a negation so that a value that is not a number is refused too, and done before
    // the cast to 16 bits.
    if (!(code >= field.typed_lowest && code <= field.typed_highest)) {
        // Each text on its own: the format keeps one buffer.
        const std::string lowest =
            format_group_limit(static_cast<std::int16_t>(field.typed_lowest));
        const std::string highest =
            format_group_limit(static_cast<std::int16_t>(field.typed_highest));
        refusal = "The bound must lie within " + lowest + ".." + highest + " dB.";
        return format_group_limit(bounds[index]);
    }
    const std::int16_t v = clamp_bound(index, static_cast<std::int16_t>(code));
    if (count_conflicts(index, v) == 0)
        bounds[index] = v;
    else
        refusal =
            "The bound " + std::string(format_group_limit(v)) + " dB would make groups overlap.";
    // Shows the bound in force: the old one after a refusal, or the moved one if clamp_bound
    // changed it.
    return format_group_limit(bounds[index]);
}

// Tests each pair of groups once. A group lacking either bound is passed over, and touching ends
// count as overlap.
bool GroupBounds::disjoint() const {
    for (int a = 0; a < kGroups; ++a) {
        const GroupPair pa = group_pair(a);
        if (!set(bounds[pa.high]) || !set(bounds[pa.low])) continue;
        for (int b = a + 1; b < kGroups; ++b) {
            const GroupPair pb = group_pair(b);
            if (!set(bounds[pb.high]) || !set(bounds[pb.low])) continue;
            if (bounds[pa.low] <= bounds[pb.high] && bounds[pb.low] <= bounds[pa.high])
                return false;
        }
    }
    return true;
}

// Cuts from the end until no bad character is left among those read: "12x4" becomes "12". The
// unset mark "--.--" passes, as it consists of accepted characters.
std::string filter_bound_text(std::string_view text) {
    std::string s(text);
    const auto bad = [](const std::string& t) {
        return std::any_of(t.begin(), t.begin() + std::min(t.size(), kReadChars), [](char ch) {
            return !((ch >= '0' && ch <= '9') || ch == '-' || ch == '.');
        });
    };
    while (!s.empty() && bad(s)) s.pop_back();
    return s;
}

void show_group_bounds(DialogControls& c, const GroupBounds& g) {
    for (int i = 0; i < 30; ++i)
        c.set_text(ids::group_bounds::kBoundEdits[i], format_group_limit(g.bounds[i]));
}

void filter_group_edit(DialogControls& c, int index) {
    const int id = ids::group_bounds::kBoundEdits[index];
    const std::string text = c.text(id);
    const std::string kept = filter_bound_text(text);
    if (kept != text) c.set_text(id, kept);
}

void commit_group_edit(DialogControls& c, GroupBounds& g, int index) {
    const int id = ids::group_bounds::kBoundEdits[index];
    // commit clears the refusal first, so the warning below can only belong to this entry.
    c.set_text(id, g.commit(index, c.text(id)));
    if (!g.refusal.empty()) show_warning(nullptr, g.refusal);
}
