#pragma once
// The fifteen frequency-average groups (P7..P1, 0, M1..M7, above one another
// in level) with their High and Low bounds in 12-bit codes, 2047 at 0 dB, -1
// unset, as the "Frequency  Averange Select Group" dialog edits them. No two
// groups may overlap.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/setup_store_ids.h"
#include "setupeditor/controls.h"

struct LoadedType;

int group_dialog_resource();

// The High and Low bound indexes of group 0..14 (P1..P7, 0, M1..M7).
struct GroupPair {
    int high, low;
};
GroupPair group_pair(int group);
// The group a bound index belongs to, and whether it is its High bound.
int group_of_bound(int index);
bool is_high_bound(int index);

class GroupBounds {
  public:
    std::array<std::int16_t, 30> bounds{};

    // The type's tolerances of system 0, chain step 0, and back.
    void load(const LoadedType& loaded);
    void store(LoadedType& loaded) const;

    // The bound moved out of its neighbour group when that group's bound is
    // set.
    std::int16_t clamp_bound(int index, std::int16_t v) const;
    // The conflicts the value would make at the index (0: acceptable): it
    // lies in another group, crosses its own group's other bound, or makes
    // its group's range take in another group.
    int count_conflicts(int index, std::int16_t v) const;
    // What leaving an edit with this text does; the text shown afterwards.
    // A value refused leaves why in `refusal` (empty when taken).
    std::string commit(int index, std::string_view text);
    void reset() { bounds.fill(-1); }
    std::string refusal;

    // True when no two groups with both bounds set overlap.
    bool disjoint() const;
};

// The character filter of a bound's edit.
std::string filter_bound_text(std::string_view text);

// The dialog's rules over its edits.
void show_group_bounds(DialogControls& c, const GroupBounds& g);
void filter_group_edit(DialogControls& c, int index);
void commit_group_edit(DialogControls& c, GroupBounds& g, int index);
