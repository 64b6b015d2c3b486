#pragma once
// Table records described as data.
//
// A table's record layout is one array of FieldDef in file order. Each entry
// names the field as the table is created (type C text or N number, width,
// decimals) and, where the field is held in memory, the member that holds it
// and how a stored value becomes a held one and back. From that one array
// follow the field list a table is created from, the reader
// (read_record), the writer (write_record) and the copy into a table of the
// current layout (copy_record). RecordIn and RecordOut keep the description
// apart from the table engine that holds the record; tests use a record in
// memory.
//
// Every field also declares its domain: the values a read takes and acts
// on, in stored units. Most take whatever the field holds (`as_stored`);
// a bound (a range, a list of values, or bounds that other values of the
// type give) stands only where a value outside would be an obvious fault,
// and names that fault (`because`). A repair (what a stored value outside
// is read as) stands only where the program's design states one. Every way
// a value comes in (the table reads, the media sets, the type text and the
// setup editor) judges it by this one declaration.
//
// Apart from the domain, a field declares what a user may type for it in
// the editor or a dialog (`typed`): that range bounds only typing, never a
// read. Other forms of a value that belong to one way in are declared
// beside it in the same way.
//
// A numeric field is read as an integer: the stored value, or `missing` when
// the table has no such field. Characters that are no number (asterisks
// included: a writer leaves them where a number did not fit) refuse the
// record; blanks read as 0. The repair (`rule`) then takes a value outside
// the domain into it; a value still outside, or one its member cannot hold
// once converted (`converted`: a stored code becomes a held one), is
// refused: the record is not read at all. A double member holds stored /
// factor. Written, the member's value is scaled back (rounded, or truncated
// where the table was so designed), then its write rule applies. Fields
// whose value spreads over several members (or comes from several) have a
// read or a write hook instead of a member. A text field is copied into its
// member through its text rule.
//
// Entries are built with num() and text() and the chained setters, so that a
// table reads one field a line:
//     num("POINT", 3, at_system<&TypeSetup::POINT>).within(10, 500).rule(point_count, "..."),
//     num("A_GAIN", 3, ...).within(0, 17).because("an index past the 18 input ranges"),
//     num("F_TOL", 3, at_step<&TypeSetup::F_TOL>).as_stored().typed(0, 100),

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct LoadedType;

// Where a record's values go: the type, the test system and chain step it is
// read into or written from, and what the table's rules need of the station
// (each table says what it points to). Tables of no type leave `loaded` null.
struct RecordPlace {
    LoadedType* loaded = nullptr;
    int s = 0;
    int k = 0;
    const void* station = nullptr;
};

// One held value: a 16- or 32-bit integer, a double or a text of a fixed size.
class Held {
  public:
    enum class Kind { none, i16, i32, real, text };

    Held() = default;
    Held(std::int16_t* p) : kind_(Kind::i16), p_(p) {}
    Held(std::int32_t* p) : kind_(Kind::i32), p_(p) {}
    Held(double* p) : kind_(Kind::real), p_(p) {}
    template <std::size_t N>
    Held(char (*p)[N]) : kind_(Kind::text), p_(*p), size_(N) {}

    Kind kind() const { return kind_; }
    // The lowest and highest integer the member holds (a double's: any).
    std::pair<long, long> bounds() const;
    // Integers as they are, a double truncated toward zero.
    long number() const;
    double real() const;
    // A text member's characters up to its terminator.
    std::string_view text() const;

    void set_number(long v) const;
    void set_real(double v) const;
    // Cut to the member's size less its terminator.
    void set_text(std::string_view v) const;

  private:
    Kind kind_ = Kind::none;
    void* p_ = nullptr;
    std::size_t size_ = 0;
};

using Locate = Held (*)(const RecordPlace&);
using ReadRule = long (*)(long value, const RecordPlace&);
using WriteRule = long (*)(long value);
using TextRule = std::string (*)(std::string_view stored);
using ReadHook = void (*)(long value, const RecordPlace&);
using WriteHook = long (*)(const RecordPlace&);

class RecordIn;

// The value a field takes when there is none stored. A computed one is made
// from the record and from the V7SETUP record of its type (none where the
// type has none), so that it is the type's own.
struct Fallback {
    enum class Kind { none, value, held, computed };
    Kind kind = Kind::none;
    long value = 0;
    long (*compute)(const RecordIn& source, const RecordIn* type_setup) = nullptr;
};

// Bounds of a field that other values of the type give (a frequency inside
// the sweep, a point within the type's points): from the record as its own
// fields read, or from the type at the place (a record of another table read
// before it). None where those values give no bounds to judge by.
using RecordBounds = std::optional<std::pair<long, long>> (*)(const RecordIn& record,
                                                              const RecordPlace& place);

// What a user may type where other values of the type give the range (a
// stop at least twice the start): from the values being edited, by field
// name, and the station at the place.
using TypedBounds = std::pair<long, long> (*)(const RecordIn& values, const RecordPlace& place);

// What the type text's import keeps of a field's number where other values of
// the type or the station give the range (a frequency within the sweep, up to
// what the station's rate measures).
using TextBounds = std::pair<long, long> (*)(const RecordPlace& place);

// What a field whose every value is read as stored says of its domain.
inline constexpr const char* kAsStored = "read as stored";

struct FieldDef {
    const char* name;
    char type;  // 'C' or 'N'
    int length;
    int decimals = 0;

    Locate member = nullptr;  // nullptr: not held (created and copied only)
    // Held double = stored / factor (or stored × 1 / factor with `multiply`);
    // written back × factor, rounded to the nearest integer unless `truncate`.
    int factor = 1;
    bool multiply = false;
    bool truncate = false;
    // The repair of a stored value outside the domain: what the program reads
    // it as. A value inside comes through unchanged.
    ReadRule read_rule = nullptr;
    // A stored code turned into the held one (not a repair): the domain is
    // judged before it.
    ReadRule convert = nullptr;
    WriteRule write_rule = nullptr;
    TextRule text_rule = nullptr;
    ReadHook read_hook = nullptr;    // takes the value in place of `member`
    WriteHook write_hook = nullptr;  // gives the value in place of `member`
    bool read = true;
    // The field may be absent: not reported when read, not written when the
    // table lacks it.
    bool optional = false;
    // Read from a table without the field: a value (through the read rule),
    // or the member's value (a table's preset) through the read rule.
    Fallback missing{Fallback::Kind::value, 0};
    // Copied from a table without the field (an older layout): none leaves it
    // blank.
    Fallback upgrade{};

    // The domain, in stored units after the repair: `lowest`..`highest`, one
    // of `values`, and within the bounds `bounds` gives where it gives some.
    long lowest = LONG_MIN;
    long highest = LONG_MAX;
    const long* values = nullptr;
    int value_count = 0;
    RecordBounds bounds = nullptr;
    // What the bounds are, in words ("START_FREQ..END_FREQ").
    const char* bounds_say = nullptr;
    // A value outside `bounds` is read as the nearer bound.
    bool clamped_to_bounds = false;
    // Why a field has no bound: any value it holds is taken.
    const char* unbounded = nullptr;
    // The obvious fault a value outside the bounds would be ("an index past
    // the 18 input ranges"): why a bound stands where a read refuses.
    const char* fault = nullptr;
    // A field of asterisks (a number its writer could not fit) is no number,
    // except where the design says what they stand for: then it reads as
    // `stars_value`, with a line naming them.
    bool stars_meaning = false;
    long stars_value = 0;
    // What a user may type into the field's edit or choose in its list:
    // bounds typing only.
    long typed_lowest = LONG_MIN;
    long typed_highest = LONG_MAX;
    // Narrows typed_lowest..typed_highest by the other values being edited;
    // what it keeps to, in words ("at most half of END_FREQ").
    TypedBounds typed_bounds = nullptr;
    const char* typed_bounds_say = nullptr;
    // What the type text's import keeps of the number its line gives, in
    // stored units: one outside text_lowest..text_highest (or none of
    // `text_values`) is stored as text_otherwise, or as the nearer end where
    // `text_to_nearer`, with a note. It bounds that one way in, never a read.
    long text_lowest = LONG_MIN;
    long text_highest = LONG_MAX;
    long text_otherwise = 0;
    const long* text_values = nullptr;
    int text_value_count = 0;
    bool text_to_nearer = false;
    // Narrows text_lowest..text_highest at the place; what it keeps to, in
    // words ("START_FREQ..END_FREQ").
    TextBounds text_bounds = nullptr;
    const char* text_bounds_say = nullptr;
    // The line's own rule keeps the number where it reads it, in the unit the
    // rule names (an input number, a bandwidth in 0.01 harmonics), before it
    // becomes the member: what is held later is not that number.
    bool text_at_line = false;
    // What the repair does, in words ("below 1: 42"); a repair built by
    // clamped() or or_else() says it from its values.
    const char* repair_say = nullptr;
    // The repair reads the value for the station's sample rate: a copy keeps
    // the stored value, which another station may take as it stands.
    bool for_the_rate = false;
    enum class Repair { none, said, nearer, to_value };
    Repair repair = Repair::none;
    long repair_to = 0;
    // What one stored unit is ("Hz", "0.1 s"); a text field: what it holds.
    const char* unit = nullptr;

    constexpr FieldDef with(auto FieldDef::*m, auto v) const {
        FieldDef f = *this;
        f.*m = v;
        return f;
    }
    constexpr FieldDef scaled(int by) const { return with(&FieldDef::factor, by); }
    constexpr FieldDef times(int by) const { return scaled(by).with(&FieldDef::multiply, true); }
    constexpr FieldDef truncated() const { return with(&FieldDef::truncate, true); }
    // A repair, named by what it does.
    constexpr FieldDef rule(ReadRule r, const char* says) const {
        return with(&FieldDef::read_rule, r)
            .with(&FieldDef::repair_say, says)
            .with(&FieldDef::repair, Repair::said);
    }
    // Lo..Hi, a value outside read as the nearer bound.
    template <long Lo, long Hi>
    constexpr FieldDef clamped() const;
    // Lo..Hi, a value outside read as Else.
    template <long Lo, long Hi, long Else>
    constexpr FieldDef or_else() const;
    constexpr FieldDef converted(ReadRule r) const { return with(&FieldDef::convert, r); }
    constexpr FieldDef at_the_rate() const { return with(&FieldDef::for_the_rate, true); }
    constexpr FieldDef within(long lo, long hi) const {
        return with(&FieldDef::lowest, lo).with(&FieldDef::highest, hi);
    }
    template <std::size_t N>
    constexpr FieldDef one_of(const long (&v)[N]) const {
        return with(&FieldDef::values, &v[0])
            .with(&FieldDef::value_count, static_cast<int>(N))
            .within(v[0], v[N - 1]);
    }
    // Bounds from the rest of the type; `clamp`: a value outside is read as
    // the nearer one.
    constexpr FieldDef bounded_by(RecordBounds b, const char* says, bool clamp = false) const {
        return with(&FieldDef::bounds, b)
            .with(&FieldDef::bounds_say, says)
            .with(&FieldDef::clamped_to_bounds, clamp);
    }
    constexpr FieldDef free(const char* why) const { return with(&FieldDef::unbounded, why); }
    // Any value the field and its member hold is read and acted on as it is.
    constexpr FieldDef as_stored(const char* how = kAsStored) const { return free(how); }
    constexpr FieldDef because(const char* f) const { return with(&FieldDef::fault, f); }
    constexpr FieldDef stars_read_as(long v) const {
        return with(&FieldDef::stars_meaning, true).with(&FieldDef::stars_value, v);
    }
    constexpr FieldDef typed(long lo, long hi) const {
        return with(&FieldDef::typed_lowest, lo).with(&FieldDef::typed_highest, hi);
    }
    constexpr FieldDef typed_within(TypedBounds b, const char* says) const {
        return with(&FieldDef::typed_bounds, b).with(&FieldDef::typed_bounds_say, says);
    }
    constexpr bool has_typed_range() const {
        return typed_lowest != LONG_MIN || typed_highest != LONG_MAX;
    }
    constexpr FieldDef text_kept(long lo, long hi, long otherwise) const {
        return with(&FieldDef::text_lowest, lo)
            .with(&FieldDef::text_highest, hi)
            .with(&FieldDef::text_otherwise, otherwise);
    }
    // Lo..Hi, a number outside stored as the nearer end.
    constexpr FieldDef text_nearer(long lo, long hi) const {
        return text_kept(lo, hi, 0).with(&FieldDef::text_to_nearer, true);
    }
    template <std::size_t N>
    constexpr FieldDef text_one_of(const long (&v)[N], long otherwise) const {
        return text_kept(v[0], v[N - 1], otherwise)
            .with(&FieldDef::text_values, &v[0])
            .with(&FieldDef::text_value_count, static_cast<int>(N));
    }
    constexpr FieldDef text_within(TextBounds b, const char* says) const {
        return with(&FieldDef::text_bounds, b).with(&FieldDef::text_bounds_say, says);
    }
    constexpr FieldDef at_its_line() const { return with(&FieldDef::text_at_line, true); }
    constexpr bool has_text_range() const {
        return text_lowest != LONG_MIN || text_highest != LONG_MAX || text_bounds;
    }
    // What the type text's import stores of the number v its line gives.
    constexpr long text_keeps(long v) const {
        if (v < text_lowest || v > text_highest)
            return text_to_nearer ? (v < text_lowest ? text_lowest : text_highest) : text_otherwise;
        for (int i = 0; i < text_value_count; ++i)
            if (text_values[i] == v) return v;
        return text_value_count ? text_otherwise : v;
    }
    // The same where the place's type and station narrow the range.
    long text_keeps(long v, const RecordPlace& place) const;
    constexpr FieldDef in(const char* u) const { return with(&FieldDef::unit, u); }
    constexpr FieldDef on_write(WriteRule r) const { return with(&FieldDef::write_rule, r); }
    constexpr FieldDef cleaned(TextRule r) const { return with(&FieldDef::text_rule, r); }
    constexpr FieldDef hooks(ReadHook r, WriteHook w) const {
        return with(&FieldDef::read_hook, r).with(&FieldDef::write_hook, w);
    }
    constexpr FieldDef write_only() const { return with(&FieldDef::read, false); }
    constexpr FieldDef may_lack() const { return with(&FieldDef::optional, true); }
    constexpr FieldDef missing_as(long v) const {
        return with(&FieldDef::missing, Fallback{Fallback::Kind::value, v});
    }
    constexpr FieldDef missing_held() const {
        return with(&FieldDef::missing, Fallback{Fallback::Kind::held});
    }
    constexpr FieldDef upgrade_as(long v) const {
        return with(&FieldDef::upgrade, Fallback{Fallback::Kind::value, v});
    }
    constexpr FieldDef upgrade_from(long (*f)(const RecordIn&, const RecordIn*)) const {
        return with(&FieldDef::upgrade, Fallback{Fallback::Kind::computed, 0, f});
    }

    // Whether the domain says anything: a bound, or why there is none.
    constexpr bool has_domain() const {
        return lowest != LONG_MIN || highest != LONG_MAX || values || bounds || unbounded;
    }
};

namespace field_rules {
template <long Lo, long Hi>
long nearer(long v, const RecordPlace&) {
    return v < Lo ? Lo : v > Hi ? Hi : v;
}
template <long Lo, long Hi, long Else>
long otherwise(long v, const RecordPlace&) {
    return v < Lo || v > Hi ? Else : v;
}
}  // namespace field_rules

template <long Lo, long Hi>
constexpr FieldDef FieldDef::clamped() const {
    return within(Lo, Hi)
        .with(&FieldDef::read_rule, &field_rules::nearer<Lo, Hi>)
        .with(&FieldDef::repair, Repair::nearer);
}
template <long Lo, long Hi, long Else>
constexpr FieldDef FieldDef::or_else() const {
    return within(Lo, Hi)
        .with(&FieldDef::read_rule, &field_rules::otherwise<Lo, Hi, Else>)
        .with(&FieldDef::repair, Repair::to_value)
        .with(&FieldDef::repair_to, Else);
}

constexpr FieldDef num(const char* name, int width, Locate member = nullptr) {
    return FieldDef{name, 'N', width, 0, member};
}
// A text field; `holds` says what it holds (its domain).
constexpr FieldDef text(const char* name, int width, Locate member = nullptr,
                        const char* holds = nullptr) {
    return FieldDef{name, 'C', width, 0, member}.in(holds);
}

class RecordIn {
  public:
    virtual ~RecordIn() = default;
    // The field's value as an integer; nullopt when the table has no such
    // field. With `report_missing` the engine reports a missing name in its
    // own box, as it does for every lookup unless told otherwise.
    virtual std::optional<long> number(std::string_view name, bool report_missing = true) const = 0;
    // The field's text as stored (blank padded to its width); nullopt when
    // the table has no such field.
    virtual std::optional<std::string> text(std::string_view name,
                                            bool report_missing = true) const = 0;
    // Where a record of a table is stored (its file and record number);
    // empty for one held elsewhere.
    virtual std::string where() const { return {}; }
};

// A record that holds nothing: what a type without a record reads from, and
// where a value is judged without the rest of its type (no bounds other
// values give).
class NoRecord : public RecordIn {
  public:
    std::optional<long> number(std::string_view, bool) const override { return std::nullopt; }
    std::optional<std::string> text(std::string_view, bool) const override { return std::nullopt; }
};

class RecordOut {
  public:
    virtual ~RecordOut() = default;
    // Whether the table has the field (looked up without a report).
    virtual bool has(std::string_view name) const = 0;
    virtual void set_number(std::string_view name, long value) = 0;
    virtual void set_text(std::string_view name, std::string_view value) = 0;
    // Fills the field with blanks.
    virtual void set_blank(std::string_view name) = 0;
};

// A number of a record and what the reader makes of it: `value` as stored
// (or held), `read` after the repair, and the domain the field takes.
struct FieldValue {
    const char* field = nullptr;
    long value = 0;
    long read = 0;
    long lowest = LONG_MIN;
    long highest = LONG_MAX;
    // The range is only what the member or the field's width holds, which
    // tells a user nothing of the program's own range.
    bool storage_range = false;
    // The stored characters, where they are no number (refused).
    std::string no_number = {};
    // The field held blanks (read as 0).
    bool blank = false;
    // The asterisks of a field whose declaration reads them as `read`.
    std::string stars = {};
    // The value is none of the field's list of values, `domain`.
    bool not_listed = false;
    // The domain in words where it is more than lowest..highest ("one of
    // 0, 1, 3"; "20..20000, START_FREQ..END_FREQ").
    std::string domain = {};

    // Read and converted, the value would not fit its member.
    bool beyond = false;

    bool refused() const {
        return !no_number.empty() || not_listed || beyond || read < lowest || read > highest;
    }
    bool repaired() const { return !refused() && (read != value || !stars.empty()); }
};
// "A_GAIN holds 20, outside 0..17"; "START_FREQ holds 40000, which does not
// fit its field (-32768..32767)"; "DELAY_TIME holds "5abc", which is not a
// number"; a repair: "START_FREQ 3 is read as 5", "SWEEP_TIME blank is read
// as 42", "R23_ON "*" is read as 0".
std::string describe(const FieldValue& v);
// The characters of a numeric field, without the blanks around them, where
// they do not say a whole number ("5abc", "1.5", "- 5", "***"); none where
// they do, or are blank.
std::optional<std::string> not_a_number(std::string_view stored);
// A field's domain in words ("5..25000", "one of 0, 1, 3", "-1..4095,
// within START_FREQ..END_FREQ", "any value: carried, never acted on").
std::string describe_domain(const FieldDef& field);
// What a read makes of a stored value outside the domain, in words
// ("outside: the nearer bound", "below 1: 42"); "refused" without a repair.
std::string describe_repair(const FieldDef& field);

// How a stored number fares against its field's domain: read through the
// repair, then judged; the record and place give the bounds other values
// set.
FieldValue judge_number(const FieldDef& field, long stored, const RecordIn& record,
                        const RecordPlace& place);

// A whole number as the field's width can store it: refused where the
// engine would write asterisks.
FieldValue field_fit(const FieldDef& field, long stored);

// The stored numbers of the record that the reader refuses, and those its
// read rules repair, in field order; nothing is stored. Fields the table
// lacks are not looked at. A number stored as text that is no number is
// refused with its text.
std::vector<FieldValue> check_record(const RecordIn& record, std::span<const FieldDef> fields,
                                     const RecordPlace& place);
// Reads every field marked `read` into its member at the place, unless a
// stored number is refused: then nothing is stored and the first refused
// number is returned. In a mending load (typedb/as_read.h) of the place's
// type a refused number is mended (mend_value) and noted there instead. `before` runs once the
// record is taken, ahead of its first field (the values a table's missing fields start from).
std::optional<FieldValue> read_record(const RecordIn& record, std::span<const FieldDef> fields,
                                      const RecordPlace& place,
                                      void (*before)(const RecordPlace&) = nullptr);
// Setup's mend of a number the read refuses, to open the type Run refuses:
// `read`, what its design reads it as (the digits its characters begin with;
// for asterisks, which stand for a number beyond the field's width, the one
// value the read takes every such number to), or none where no design reads
// it and the user is to choose; `held`, the stored value the member takes.
struct Mend {
    std::optional<long> read;
    long held = 0;
};
Mend mend_value(const FieldDef& field, const FieldValue& value, const RecordIn& record,
                const RecordPlace& place);
struct TypeAsRead;
// Notes in a mending load what it made of a value of the record's field.
void note_mend(TypeAsRead& mend, const RecordIn& record, std::string_view field,
               const std::string& what, std::optional<long> read);
// What a type without a record in the table reads: every field takes the
// value it has when the table lacks it, through its read rule; a field that
// keeps the held value then keeps what the place holds.
void read_absent_record(std::span<const FieldDef> fields, const RecordPlace& place);
// What check_record finds once the record is read into the place (a copy of
// a type that the caller throws away): a rule that depends on another value
// of the type (F2_HAR on F2_TYPE) is judged on the one this record gives it,
// not on the one the place held before. A refused number leaves the place
// unread, as read_record does.
std::vector<FieldValue> check_record_as_read(const RecordIn& record,
                                             std::span<const FieldDef> fields,
                                             const RecordPlace& scratch);
// What a read of the record the place would be written as makes of its
// numbers: those it would refuse or repair (the copy would not read back as
// it is held), and those whose stored form would not fit the field's width
// (the engine would store asterisks, which are no number). What a read
// takes for the station's rate is a fault only `at_this_station` (a copy
// keeps it for a station that takes it as it stands).
std::vector<FieldValue> held_faults(std::span<const FieldDef> fields, const RecordPlace& place,
                                    bool at_this_station = false);
// The held numbers that the type text's import does not keep (text_kept),
// stored at the place as the value it keeps instead; `only`, when not empty,
// names the fields looked at.
std::vector<FieldValue> keep_text_ranges(std::span<const FieldDef> fields, const RecordPlace& place,
                                         std::initializer_list<std::string_view> only = {});
// held_faults at this station, and the repaired values stored at the place
// as a read at this station stores them; `only`, when not empty, names the fields looked at.
std::vector<FieldValue> repair_held(std::span<const FieldDef> fields, const RecordPlace& place,
                                    std::initializer_list<std::string_view> only = {});
// The held numbers that lie outside the bounds other values of the type give
// them (a test point past the points once POINT went down) and that a read
// takes to the nearer bound: stored at the place as that bound, as a read
// of the copy would store them. Each is returned as found.
std::vector<FieldValue> follow_held_bounds(std::span<const FieldDef> fields,
                                           const RecordPlace& place);
// Writes every held field (and every field with a write hook) at the place.
void write_record(RecordOut& record, std::span<const FieldDef> fields, const RecordPlace& place);
// The copy of a record into a table of the current layout: every field by
// name, unconverted; a field the source lacks takes its `upgrade` value (or
// the one `fallback` gives, when there is one) and stays blank without one.
// `type_setup` is the V7SETUP record of the record's type, where a computed
// value needs it.
using CopyFallback = Fallback (*)(const FieldDef& field);
void copy_record(const RecordIn& source, RecordOut& target, std::span<const FieldDef> fields,
                 CopyFallback fallback = nullptr, const RecordIn* type_setup = nullptr);

// What a user may type into the field's edit while the other values being
// edited are `values`: its typed range, narrowed by its typed bounds.
std::pair<long, long> typed_range(const FieldDef& field, const RecordIn& values,
                                  const RecordPlace& place);

// The entry of a field; nullptr when the layout has none of that name.
const FieldDef* find_field(std::span<const FieldDef> fields, std::string_view name);
