/*
 * Moves values between table records and the program's members by a list of field definitions,
 * which give each field's place, rules and ranges. Reading judges the numbers of a record first
 * and only then stores them, each one repaired, converted and handed to its member or hook;
 * writing runs the other way. To judge values already in memory, the members are written into an
 * in-memory record and put through the same read rules, so a held value is at fault when the table
 * would not give it back. The remaining functions phrase faults as text, mend refused values and
 * copy records between layouts.
 */
#include "typedb/record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/sys/number_text.h"

#include "settings/config_text.h"
#include "typedb/typedb_state.h"

// A real is cut toward zero, so 2.9 gives 2; a text or an empty Held gives 0.
long Held::number() const {
    switch (kind_) {
        case Kind::i16:
            return *static_cast<std::int16_t*>(p_);
        case Kind::i32:
            return *static_cast<std::int32_t*>(p_);
        case Kind::real:
            return static_cast<long>(*static_cast<double*>(p_));
        default:
            return 0;
    }
}

// The limits of the member's own storage, which judge_number compares with the converted value.
// Kinds other than the two integers get the whole range of long, so for them that comparison
// cannot fail.
std::pair<long, long> Held::bounds() const {
    switch (kind_) {
        case Kind::i16:
            return {INT16_MIN, INT16_MAX};
        case Kind::i32:
            return {INT32_MIN, INT32_MAX};
        default:
            return {LONG_MIN, LONG_MAX};
    }
}

double Held::real() const {
    return kind_ == Kind::real ? *static_cast<double*>(p_) : static_cast<double>(number());
}

// The length stops at the buffer's size, so a text that fills its buffer without a terminator is
// still read within it.
std::string_view Held::text() const {
    if (kind_ != Kind::text) return {};
    const char* p = static_cast<const char*>(p_);
    return std::string_view(p, strnlen(p, size_));
}

// Narrows without a check: 40000 put into a 16-bit member becomes -25536. Range checks belong
// before this call; kinds that hold no number ignore it.
void Held::set_number(long v) const {
    switch (kind_) {
        case Kind::i16:
            *static_cast<std::int16_t*>(p_) = static_cast<std::int16_t>(v);
            break;
        case Kind::i32:
            *static_cast<std::int32_t*>(p_) = static_cast<std::int32_t>(v);
            break;
        case Kind::real:
            *static_cast<double*>(p_) = static_cast<double>(v);
            break;
        default:
            break;
    }
}

void Held::set_real(double v) const {
    if (kind_ == Kind::real)
        *static_cast<double*>(p_) = v;
    else
        set_number(static_cast<long>(v));
}

void Held::set_text(std::string_view v) const {
    if (kind_ == Kind::text) settings::copy_text(static_cast<char*>(p_), size_, v);
}

namespace {

// With factor 10 a stored 123 is held as 12.3. The two forms can differ in the last bit: 3 times
// 1.0/10 gives 0.30000000000000004, while 3/10 gives 0.3, so switching a field's form can change
// exact comparisons.
double to_held(const FieldDef& f, long stored) {
    if (f.factor == 1) return static_cast<double>(stored);
    return f.multiply ? stored * (1.0 / f.factor) : stored / static_cast<double>(f.factor);
}

// The factor applies to real members only; integer members are stored as they are. With factor 10,
// 12.37 becomes 123.7 and is stored as 123 when truncated or 124 when rounded.
long to_stored(const FieldDef& f, const Held& m) {
    if (m.kind() != Held::Kind::real) return m.number();
    const double v = m.real() * f.factor;
    return f.truncate ? static_cast<long>(v) : std::lround(v);
}

// A table's field names, made once per table and thread: for each field the
// first field of its name (where a write by that name lands), and those
// first fields in the order of their names.
struct FieldNames {
    // The address of the field list. It tells two lists apart only together with the names, as
    // same_table checks both.
    const FieldDef* fields = nullptr;
    // The names as declared, to tell this table from another declared later
    // at the same place (a test's table on the stack).
    std::vector<const char*> names;
    // For the names B, A, B, first is 0, 1, 0 and by_name is 1, 0: the second B leads to the first
    // one, and by_name lists each name once in sorted order.
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> by_name;

    static constexpr std::uint32_t none = UINT32_MAX;

    // A binary search, valid only while by_name is sorted by the names its indices lead to.
    // Returns none for an unknown name.
    std::uint32_t find(std::string_view name) const {
        const auto at = std::lower_bound(
            by_name.begin(), by_name.end(), name,
            [&](std::uint32_t i, std::string_view n) { return std::string_view(names[i]) < n; });
        return at != by_name.end() && names[*at] == name ? *at : none;
    }
};

// Compares the name pointers, not their characters, which is enough to recognise the same
// declaration and costs no string comparison.
bool same_table(const FieldNames& n, std::span<const FieldDef> fields) {
    if (n.fields != fields.data() || n.names.size() != fields.size()) return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (n.names[i] != fields[i].name) return false;
    return true;
}

// The entries sit behind unique_ptr, so a returned reference survives growth of the list. It ends
// when this thread asks for another table declared at the same address, because that table takes
// over the entry.
const FieldNames& field_names(std::span<const FieldDef> fields) {
    thread_local std::vector<std::unique_ptr<FieldNames>> known;
    std::unique_ptr<FieldNames>* slot = nullptr;
    for (std::unique_ptr<FieldNames>& k : known) {
        if (same_table(*k, fields)) return *k;
        // Same address but other names: the entry is out of date and its slot is used again, so
        // tables that come and go at one place do not make the list grow.
        if (k->fields == fields.data()) slot = &k;
    }
    auto n = std::make_unique<FieldNames>();
    n->fields = fields.data();
    for (const FieldDef& f : fields) n->names.push_back(f.name);
    std::vector<std::uint32_t> order(fields.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // The sort must be stable: equal names stay in declared order, so the head of each run is the
    // first declared field, the one the loop below records for the whole run.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::string_view(n->names[a]) < std::string_view(n->names[b]);
    });
    n->first.resize(fields.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const bool repeat = k > 0 && std::string_view(n->names[order[k]]) ==
                                         std::string_view(n->names[order[k - 1]]);
        if (!repeat) n->by_name.push_back(order[k]);
        n->first[order[k]] = n->by_name.back();
    }
    if (!slot) slot = &known.emplace_back();
    *slot = std::move(n);
    return **slot;
}

// A record as it would be written, to judge what a read of it makes of it:
// one slot per field name of the table, so that writing and judging a record
// allocates nothing per field. A name the table lacks is kept aside.
class WrittenRecord : public RecordIn, public RecordOut {
  public:
    explicit WrittenRecord(std::span<const FieldDef> fields)
        : names_(field_names(fields)), slots_(fields.size()) {}

    std::optional<long> number(std::string_view name, bool) const override {
        const Slot* s = find(name);
        if (!s || !s->has_number) return std::nullopt;
        return s->number;
    }
    // The number written for the field at `index` of the table.
    std::optional<long> number_at(std::size_t index) const {
        // Goes through first, so two fields of one name share a slot and both see the number
        // written last.
        const Slot& s = slots_[names_.first[index]];
        if (!s.has_number) return std::nullopt;
        return s.number;
    }
    std::optional<std::string> text(std::string_view name, bool) const override {
        // Offsets are kept instead of pointers, because texts_ may move its characters when it
        // grows.
        const Slot* s = find(name);
        if (!s || !s->has_text) return std::nullopt;
        return texts_.substr(s->text_at, s->text_size);
    }
    // Claims each field, so write_record also writes the optional ones and they are judged too.
    bool has(std::string_view) const override { return true; }
    void set_number(std::string_view name, long value) override {
        Slot& s = slot(name);
        s.number = value;
        s.has_number = true;
    }
    void set_text(std::string_view name, std::string_view value) override {
        Slot& s = slot(name);
        // A second text for the same field is appended and the slot moved to it; the earlier
        // characters stay in texts_ unused.
        s.text_at = texts_.size();
        s.text_size = value.size();
        s.has_text = true;
        texts_ += value;
    }
    void set_blank(std::string_view name) override { set_number(name, 0); }

  private:
    struct Slot {
        long number = 0;
        std::size_t text_at = 0;
        std::size_t text_size = 0;
        bool has_number = false;
        bool has_text = false;
    };

    const Slot* find(std::string_view name) const {
        if (const std::uint32_t i = names_.find(name); i != FieldNames::none) return &slots_[i];
        const auto it = others_.find(name);
        return it == others_.end() ? nullptr : &it->second;
    }
    // Finds the slot for a write, first by the address of the name among the next eight declared
    // fields, then by binary search, and last among the names outside the table. The window allows
    // for fields that write_record skips. Missing it costs time only, since the search gives the
    // same slot.
    Slot& slot(std::string_view name) {
        // write_record names the fields in their order, by their declared names.
        const std::size_t n = names_.names.size();
        for (std::size_t i = next_; i < n && i < next_ + 8; ++i) {
            const char* declared = names_.names[i];
            // The terminator test makes sure the view covers the whole declared name and not just
            // its beginning.
            if (declared == name.data() && declared[name.size()] == '\0') {
                next_ = i + 1;
                return slots_[names_.first[i]];
            }
        }
        if (const std::uint32_t i = names_.find(name); i != FieldNames::none) return slots_[i];
        return others_.try_emplace(std::string(name)).first->second;
    }

    const FieldNames& names_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
    std::string texts_;
    std::map<std::string, Slot, std::less<>> others_;
};

std::optional<std::pair<long, long>> bounds_of(const FieldDef& f, const RecordIn& r,
                                               const RecordPlace& place) {
    if (!f.bounds) return std::nullopt;
    const auto b = f.bounds(r, place);
    // Bounds given the wrong way round count as no bounds, because std::clamp is undefined when
    // the low end is above the high one.
    if (!b || b->first > b->second) return std::nullopt;
    return b;
}

// The stored value as the program reads it: repaired, then taken to the
// nearer bound where the field says so.
long repaired(const FieldDef& f, long v, const RecordIn& r, const RecordPlace& place) {
    // The rule comes before the bounds, so what it returns is still clamped: with bounds 0..249, a
    // result of 300 becomes 249. Callers store values that were already repaired, so a rule must
    // leave its own result unchanged.
    if (f.read_rule) v = f.read_rule(v, place);
    if (f.clamped_to_bounds)
        if (const auto b = bounds_of(f, r, place)) v = std::clamp(v, b->first, b->second);
    return v;
}

// The one way a number gets from a record into the program. Repair works in the table's units and
// conversion follows it, so with a phase delay base of 8 a stored 60 is checked as 60 and held as
// 68. A read hook takes the value in place of the member.
void store_number(const FieldDef& f, long v, const RecordIn& r, const RecordPlace& place) {
    const Held m = f.member ? f.member(place) : Held();
    v = repaired(f, v, r, place);
    if (f.convert) v = f.convert(v, place);
    if (f.read_hook)
        f.read_hook(v, place);
    else if (m.kind() == Held::Kind::real)
        m.set_real(to_held(f, v));
    else
        m.set_number(v);
}

// The value of a field the table lacks, before its read rule.
long missing_value(const FieldDef& f, const RecordPlace& place) {
    // The held value passes through store_number like a stored one and is converted there. A
    // preset must therefore be in the table's units: a phase delay preset to 60 ends as 68 with a
    // base of 8.
    if (f.missing.kind == Fallback::Kind::held) return f.member ? f.member(place).number() : 0;
    return f.missing.value;
}

// The asterisks of a field whose declaration says what they stand for;
// empty otherwise.
std::string stars_with_meaning(const FieldDef& f, const RecordIn& r) {
    if (!f.stars_meaning) return {};
    const std::optional<std::string> text = r.text(f.name, false);
    if (!text) return {};
    const std::size_t first = text->find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text->find_last_not_of(' ');
    // The first character that is no asterisk must lie past the last one that is no blank. For "
    // ** " first is 1, last is 2 and the search stops at 3, so the text counts; for "*5" it stops
    // at 1 and the text does not.
    if (text->find_first_not_of('*', first) <= last) return {};
    return text->substr(first, last - first + 1);
}

void read_number(const RecordIn& r, const FieldDef& f, const RecordPlace& place) {
    std::optional<long> stored = r.number(f.name, !f.optional);
    // Asterisks with a declared meaning override whatever number the record made of them.
    if (stored && !stars_with_meaning(f, r).empty()) stored = f.stars_value;
    store_number(f, stored ? *stored : missing_value(f, place), r, place);
}

bool read_field(const FieldDef& f) {
    // A field without a member or a hook has nowhere to go, so it is neither read nor judged on
    // reading.
    return f.read && (f.member || f.read_hook);
}

// What a stored number of a width can be: a minus sign takes a place.
long widest(int width) {
    // The largest number of so many digits: width 3 gives 999, width 0 gives 0. The loop stops
    // before the product could overflow, so very wide fields get the largest power of ten it
    // reached, less one.
    long v = 1;
    for (int i = 0; i < width && v < LONG_MAX / 10; ++i) v *= 10;
    return v - 1;
}

bool has_range(const FieldDef& f) {
    return f.lowest != LONG_MIN || f.highest != LONG_MAX;
}

bool listed(const FieldDef& f, long v) {
    return std::find(f.values, f.values + f.value_count, v) != f.values + f.value_count;
}

std::string list_text(const FieldDef& f) {
    std::string out;
    for (int i = 0; i < f.value_count; ++i) out += (i ? ", " : "") + std::to_string(f.values[i]);
    return out;
}

std::string range_text(long lo, long hi) {
    return std::to_string(lo) + ".." + std::to_string(hi);
}

// "0..17"; a bound on one side only: "below 0", "above 499".
std::string outside_text(long lo, long hi) {
    if (hi == LONG_MAX) return "below " + std::to_string(lo);
    if (lo == LONG_MIN) return "above " + std::to_string(hi);
    return "outside " + range_text(lo, hi);
}

}  // namespace

// The place's bounds can only narrow the declared range, on a modified copy of the field: declared
// 0..8 with 2..10 from the place leaves 2..8.
long FieldDef::text_keeps(long v, const RecordPlace& place) const {
    if (!text_bounds) return text_keeps(v);
    const auto [lo, hi] = text_bounds(place);
    return with(&FieldDef::text_lowest, std::max(text_lowest, lo))
        .with(&FieldDef::text_highest, std::min(text_highest, hi))
        .text_keeps(v);
}

// Turns a judged value into one phrase. The order of the tests matters: text that is no number
// comes first, then a value missing from a list, then a refusal, and what is left is a repair such
// as "N_GAIN 25 is read as 17".
std::string describe(const FieldValue& v) {
    const std::string stored = v.blank            ? "blank"
                               : !v.stars.empty() ? "\"" + v.stars + "\""
                                                  : std::to_string(v.value);
    const std::string holds = v.blank ? std::string(v.field) + " is blank (read as 0)"
                                      : std::string(v.field) + " holds " + stored;
    std::string range = outside_text(v.lowest, v.highest);
    // For a value missing from a list, domain is the list itself and is named in its own sentence
    // below, so it is kept out of the range.
    if (!v.domain.empty() && !v.not_listed) range += " (" + v.domain + ")";
    if (!v.no_number.empty())
        return std::string(v.field) + " holds \"" + v.no_number + "\", which is not a number";
    if (v.not_listed) return holds + ", not one of " + v.domain;
    if (v.refused() && v.storage_range)
        return holds + ", which does not fit its field (" + range_text(v.lowest, v.highest) + ")";
    if (v.refused()) return holds + ", " + range;
    return std::string(v.field) + " " + stored + " is read as " + std::to_string(v.read);
}

std::optional<std::string> not_a_number(std::string_view t) {
    const sys::NumberText n = sys::read_number(t, sys::NumberForm::whole);
    if (n.kind != sys::NumberText::Kind::none) return std::nullopt;
    return std::string(n.text);
}

std::string describe_domain(const FieldDef& f) {
    if (f.type == 'C') return f.unit ? f.unit : "";
    std::string out;
    if (f.values)
        out = "one of " + list_text(f);
    else if (has_range(f))
        out = f.lowest == LONG_MIN    ? "at most " + std::to_string(f.highest)
              : f.highest == LONG_MAX ? "at least " + std::to_string(f.lowest)
                                      : range_text(f.lowest, f.highest);
    // Bounds that depend on the place have no fixed numbers here, so their declared wording stands
    // in for them.
    if (f.bounds_say) out += (out.empty() ? "" : ", within ") + std::string(f.bounds_say);
    if (f.unbounded) out += (out.empty() ? "any value: " : "; ") + std::string(f.unbounded);
    return out;
}

std::string describe_repair(const FieldDef& f) {
    switch (f.repair) {
        case FieldDef::Repair::nearer:
            return "outside: the nearer bound";
        case FieldDef::Repair::to_value:
            return "outside: " + std::to_string(f.repair_to);
        case FieldDef::Repair::said:
            return f.repair_say ? f.repair_say : "";
        default:
            break;
    }
    // Reached only when no repair is declared. Clamping then acts as the repair; otherwise a value
    // out of range is refused, unless the field is declared unbounded.
    if (f.clamped_to_bounds) return "outside: the nearer bound";
    return f.unbounded ? "" : "refused";
}

FieldValue judge_number(const FieldDef& f, long stored, const RecordIn& r,
                        const RecordPlace& place) {
    // The value after repair is judged, not the stored one, so a stored number its rule brings
    // into range counts as repaired instead of refused.
    FieldValue v{f.name, stored, repaired(f, stored, r, place), f.lowest, f.highest};
    if (const auto b = bounds_of(f, r, place)) {
        // The declared range and the bounds of the place both apply, so the narrower end wins on
        // each side.
        v.lowest = std::max(v.lowest, b->first);
        v.highest = std::min(v.highest, b->second);
        v.domain = f.bounds_say ? f.bounds_say : "";
    }
    if (f.values && !listed(f, v.read)) {
        v.not_listed = true;
        v.domain = list_text(f);
    }
    if (v.refused()) return v;
    // Read and converted, it must fit the member that holds it.
    if (!f.member || f.read_hook) return v;
    const auto [lo, hi] = f.member(place).bounds();
    const long held = f.convert ? f.convert(v.read, place) : v.read;
    if (held >= lo && held <= hi) return v;
    // From here the member's storage is the tighter limit, so its range replaces the field's own.
    // A stored 32000 that conversion raises by 1000 is refused this way by a 16-bit member, whose
    // highest value is 32767.
    v.beyond = true;
    v.storage_range = true;
    v.domain.clear();
    v.lowest = lo;
    v.highest = hi;
    return v;
}

// Judges each readable number of a record without storing anything. A field the record lacks is
// passed over, since its fallback is no fault of the record.
std::vector<FieldValue> check_record(const RecordIn& r, std::span<const FieldDef> fields,
                                     const RecordPlace& place) {
    std::vector<FieldValue> found;
    for (const FieldDef& f : fields) {
        if (f.type != 'N' || !read_field(f)) continue;
        const std::optional<long> stored = r.number(f.name, false);
        if (!stored) continue;
        // Asterisks with a meaning are reported even when their value needs no repair, so that the
        // reader learns what they were taken for.
        if (std::string stars = stars_with_meaning(f, r); !stars.empty()) {
            FieldValue v = judge_number(f, f.stars_value, r, place);
            v.stars = std::move(stars);
            found.push_back(v);
            continue;
        }
        FieldValue v = judge_number(f, *stored, r, place);
        // The number alone cannot tell a stored 0 from a blank or from stray characters, so the
        // text is looked at as well.
        if (const std::optional<std::string> text = r.text(f.name, false)) {
            const sys::NumberText n = sys::read_number(*text, sys::NumberForm::whole);
            if (n.kind == sys::NumberText::Kind::none) v.no_number = std::string(n.text);
            v.blank = n.is_blank();
        }
        if (v.refused() || v.repaired()) found.push_back(v);
    }
    return found;
}

namespace {

// What a number beyond the field's width reads as, the same either way: its
// asterisks stand for such a number. None where the read tells the two ends
// apart or refuses them.
std::optional<long> beyond_width_read(const FieldDef& f, const RecordIn& r,
                                      const RecordPlace& place) {
    // One step past either end of what the field can show: 10 and -1 for length 1, 1000 and -100
    // for length 3. An on/off field reads both as 0, so its asterisks mean 0; a gain clamped to
    // 0..17 reads them as 17 and 0, so its asterisks stay undecided.
    const long above = widest(f.length) + 1, below = -widest(f.length - 1) - 1;
    const FieldValue hi = judge_number(f, above, r, place), lo = judge_number(f, below, r, place);
    if (hi.refused() || lo.refused() || hi.read != lo.read) return std::nullopt;
    return hi.read;
}

}  // namespace

Mend mend_value(const FieldDef& f, const FieldValue& v, const RecordIn& r,
                const RecordPlace& place) {
    Mend m;
    if (!v.no_number.empty()) {
        if (v.no_number.find_first_not_of('*') == std::string::npos) {
            // Asterisks alone mark a number too wide for the field; other text is tried by the
            // whole number it starts with, and that is used only if the field accepts it.
            m.read = beyond_width_read(f, r, place);
        } else if (const std::optional<long> digits = sys::leading_whole(v.no_number)) {
            const FieldValue given = judge_number(f, *digits, r, place);
            if (!given.refused()) m.read = given.read;
        }
    }
    if (m.read) {
        m.held = *m.read;
        return m;
    }
    // Shown as stored where its member holds it; else as near as it can.
    m.held = v.no_number.empty() ? v.read : 0;
    if (f.member && !f.read_hook) {
        const auto [lo, hi] = f.member(place).bounds();
        const long held = f.convert ? f.convert(m.held, place) : m.held;
        if (held < lo || held > hi) m.held = std::clamp(m.held, lo, hi);
    }
    return m;
}

void note_mend(TypeAsRead& mend, const RecordIn& record, std::string_view field,
               const std::string& what, std::optional<long> read) {
    std::string where = record.where();
    // The same record may be read more than once during a load, so a mend with the same place,
    // field and wording is kept only once.
    const bool known = std::any_of(mend.mends.begin(), mend.mends.end(), [&](const MendedValue& m) {
        return m.where == where && m.field == field && m.what == what;
    });
    if (!known) mend.mends.push_back({std::move(where), std::string(field), what, read});
}

// Works in two passes. The first judges the whole record; outside a mending load it returns the
// first refused value before anything has changed. The second stores the fields in table order,
// with mended values in place of refused ones.
std::optional<FieldValue> read_record(const RecordIn& r, std::span<const FieldDef> fields,
                                      const RecordPlace& place,
                                      void (*before)(const RecordPlace&)) {
    // A null here means that a refusal ends the read. The refused list is filled only when mend is
    // set, so using it further down is covered.
    TypeAsRead* mend = mending_load(place.loaded);
    std::vector<FieldValue> refused;
    for (const FieldValue& v : check_record(r, fields, place)) {
        if (!v.refused()) continue;
        if (!mend) return v;
        refused.push_back(v);
    }
    // Runs after the check, so a refused record leaves the old values alone, and before the
    // fields, so those the table lacks can fall back on the values it sets.
    if (before) before(place);
    for (const FieldDef& f : fields) {
        if (!read_field(f)) continue;
        if (f.type == 'C') {
            std::string v = r.text(f.name, !f.optional).value_or("");
            if (f.text_rule) v = f.text_rule(v);
            f.member(place).set_text(v);
            continue;
        }
        const auto it = std::find_if(refused.begin(), refused.end(), [&](const FieldValue& v) {
            return std::string_view(v.field) == f.name;
        });
        if (it == refused.end()) {
            read_number(r, f, place);
            continue;
        }
        const Mend m = mend_value(f, *it, r, place);
        // The mended value passes through the rules and the conversion once more, like a stored
        // one.
        store_number(f, m.held, r, place);
        note_mend(*mend, r, f.name, describe(*it), m.read);
    }
    return std::nullopt;
}

// Gives each field the value it would have if the table lacked it. Fields that fall back on their
// held value are left alone, so the caller must set those beforehand.
void read_absent_record(std::span<const FieldDef> fields, const RecordPlace& place) {
    const NoRecord none;
    for (const FieldDef& f : fields) {
        if (!read_field(f) || f.missing.kind == Fallback::Kind::held) continue;
        if (f.type == 'C')
            f.member(place).set_text(f.text_rule ? f.text_rule("") : std::string());
        else
            store_number(f, f.missing.value, none, place);
    }
}

std::vector<FieldValue> check_record_as_read(const RecordIn& r, std::span<const FieldDef> fields,
                                             const RecordPlace& scratch) {
    (void)read_record(r, fields, scratch);
    // The read comes first so that bounds which look at the place see this record's own values.
    // Its result can be dropped, because the check names the same refusals again.
    return check_record(r, fields, scratch);
}

// The range the width allows, a minus sign taking one digit: length 3 holds -99..999.
FieldValue field_fit(const FieldDef& f, long stored) {
    return {f.name, stored, stored, -widest(f.length - 1), widest(f.length), true};
}

namespace {

bool named(std::initializer_list<std::string_view> only, const char* name) {
    // An empty list of names means no restriction.
    return only.size() == 0 || std::find(only.begin(), only.end(), name) != only.end();
}

bool held_number(const FieldDef& f) {
    return f.type == 'N' && (f.member || f.write_hook);
}

// held_faults of the record `written` holds for the place, of the fields
// `only` names (every field when empty).
std::vector<FieldValue> faults_written(std::span<const FieldDef> fields, const RecordPlace& place,
                                       const WrittenRecord& written, bool at_this_station,
                                       std::initializer_list<std::string_view> only = {}) {
    std::vector<FieldValue> found;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        if (!held_number(f) || !named(only, f.name)) continue;
        // A field the write left out is judged as 0.
        const long stored = written.number_at(i).value_or(0);
        // The domain is named before the field's width, which says less.
        const bool judged = read_field(f) || has_range(f) || f.values;
        const FieldValue v = judged ? judge_number(f, stored, written, place) : FieldValue{};
        const FieldValue fit = field_fit(f, stored);
        // A field gives at most one fault: a refused value first, then one too wide for its field,
        // and last one that reading would change.
        if (judged && v.refused()) {
            found.push_back(v);
            continue;
        }
        if (f.decimals == 0 && fit.refused()) {
            found.push_back(fit);
            continue;
        }
        if (!judged) continue;
        // What the read takes for the station's rate stays in the copy while
        // the field holds it.
        const bool kept =
            !at_this_station && f.for_the_rate && stored >= f.lowest && stored <= f.highest;
        if (v.refused() || (v.repaired() && !kept)) found.push_back(v);
    }
    return found;
}

}  // namespace

// Finds held values that would not survive a write and a read: a gain of 25 held for a field
// clamped to 0..17 is reported as read as 17. Nothing in the place is changed.
std::vector<FieldValue> held_faults(std::span<const FieldDef> fields, const RecordPlace& place,
                                    bool at_this_station) {
    WrittenRecord written(fields);
    write_record(written, fields, place);
    return faults_written(fields, place, written, at_this_station);
}

std::vector<FieldValue> keep_text_ranges(std::span<const FieldDef> fields, const RecordPlace& place,
                                         std::initializer_list<std::string_view> only) {
    const auto keeps = [&](const FieldDef& f) {
        return f.type == 'N' && f.has_text_range() && !f.text_at_line && read_field(f) &&
               named(only, f.name);
    };
    std::vector<FieldValue> kept;
    // Most tables hold no such field: nothing to write then.
    if (std::none_of(fields.begin(), fields.end(), keeps)) return kept;
    WrittenRecord written(fields);
    write_record(written, fields, place);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        if (!keeps(f)) continue;
        // The number as the line gave it, before a write rule turns a value
        // the table cannot hold into one it can: that too is a change the
        // import names.
        const long given = f.member && !f.write_hook ? to_stored(f, f.member(place))
                                                     : written.number_at(i).value_or(0);
        // The text range is applied before the write rule, in the order an import followed by a
        // write would meet them. Only a result that differs from the given number is stored and
        // reported.
        const long keep = f.text_keeps(given, place);
        const long stored = f.write_rule ? f.write_rule(keep) : keep;
        if (stored == given) continue;
        kept.push_back({f.name, given, stored});
        store_number(f, stored, written, place);
    }
    return kept;
}

// Unlike held_faults, this also puts the repaired values back into the members. Faults without a
// repair are reported and their members left as they are.
std::vector<FieldValue> repair_held(std::span<const FieldDef> fields, const RecordPlace& place,
                                    std::initializer_list<std::string_view> only) {
    std::vector<FieldValue> found;
    if (std::none_of(fields.begin(), fields.end(),
                     [&](const FieldDef& f) { return held_number(f) && named(only, f.name); }))
        return found;
    WrittenRecord written(fields);
    write_record(written, fields, place);
    // All faults are found before the first repair is stored, so each is judged against the values
    // held on entry.
    found = faults_written(fields, place, written, true, only);
    for (const FieldValue& v : found) {
        // The name comes from this same list, so the search cannot come back empty.
        const FieldDef* f = find_field(fields, v.field);
        if (v.repaired() && read_field(*f)) store_number(*f, v.read, written, place);
    }
    return found;
}

std::vector<FieldValue> follow_held_bounds(std::span<const FieldDef> fields,
                                           const RecordPlace& place) {
    WrittenRecord written(fields);
    write_record(written, fields, place);
    std::vector<FieldValue> moved;
    for (const FieldValue& v : faults_written(fields, place, written, false)) {
        const FieldDef* f = find_field(fields, v.field);
        // Only values that moved because of the place's bounds are followed: when these shrink to
        // 0..249, a held 399 becomes 249. Other faults stay in the members and are not returned.
        if (!f->bounds || !f->clamped_to_bounds || !v.repaired() || !read_field(*f)) continue;
        store_number(*f, v.read, written, place);
        moved.push_back(v);
    }
    return moved;
}

void write_record(RecordOut& w, std::span<const FieldDef> fields, const RecordPlace& place) {
    for (const FieldDef& f : fields) {
        if (!f.member && !f.write_hook) continue;
        // An optional field is skipped when the target has no such column, so one list serves
        // older and newer layouts.
        if (f.optional && !w.has(f.name)) continue;
        if (f.type == 'C') {
            w.set_text(f.name, f.member(place).text());
            continue;
        }
        // A write hook replaces the member as the source, and the write rule then has the last
        // word on either value.
        long v = f.write_hook ? f.write_hook(place) : to_stored(f, f.member(place));
        if (f.write_rule) v = f.write_rule(v);
        w.set_number(f.name, v);
    }
}

// Copies raw stored values, without read rules, conversion or repair, so that the copy is judged
// later just as the source would be. Fields the target lacks are dropped; those the source lacks
// get a fallback.
void copy_record(const RecordIn& source, RecordOut& target, std::span<const FieldDef> fields,
                 CopyFallback fallback, const RecordIn* type_setup) {
    for (const FieldDef& f : fields) {
        if (!target.has(f.name)) continue;
        if (f.type == 'C') {
            target.set_text(f.name, source.text(f.name, false).value_or(""));
            continue;
        }
        if (auto v = source.number(f.name, false)) {
            // Characters that are no number are copied as they stand, for the
            // copy's reader to name.
            const std::optional<std::string> text = source.text(f.name, false);
            if (const auto no_number = text ? not_a_number(*text) : std::nullopt)
                target.set_text(f.name, *no_number);
            else
                target.set_number(f.name, *v);
            continue;
        }
        // A fallback function given by the caller replaces the fields' own upgrade values for the
        // whole copy; the two are not combined.
        const Fallback d = fallback ? fallback(f) : f.upgrade;
        if (d.kind == Fallback::Kind::value)
            target.set_number(f.name, d.value);
        else if (d.kind == Fallback::Kind::computed)
            target.set_number(f.name, d.compute(source, type_setup));
    }
}

// A linear search that returns the first field of the name, the same one a write by that name
// lands on, or null.
const FieldDef* find_field(std::span<const FieldDef> fields, std::string_view name) {
    for (const FieldDef& f : fields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

std::pair<long, long> typed_range(const FieldDef& field, const RecordIn& values,
                                  const RecordPlace& place) {
    std::pair<long, long> range{field.typed_lowest, field.typed_highest};
    if (field.typed_bounds) {
        const auto [lo, hi] = field.typed_bounds(values, place);
        // Both ranges must hold, so the tighter end wins on each side. Ranges that do not meet
        // give a low end above the high one: 0..5 with 10..20 becomes 10..5.
        range = {std::max(range.first, lo), std::min(range.second, hi)};
    }
    return range;
}
