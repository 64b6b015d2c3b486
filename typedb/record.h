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
// A numeric field is read as an integer: the stored value, or `missing` when
// the table has no such field; then its read rule (clamps, folds) and its
// scale (a double member holds stored / factor). A stored number that its
// member cannot hold after the rule, or that lies outside the range the
// program gives the field, is refused: the record is not read at all.
// Written, the member's value is scaled back (rounded, or truncated where the
// table was so designed), then its write rule applies. Fields whose value spreads over several
// members (or comes from several) have a read or a write hook instead of a
// member. A text field is copied into its member through its text rule.
//
// Entries are built with num() and text() and the chained setters, so that a
// table reads one field a line:
//     num("POINT", 3, at_system<&TypeSetup::POINT>).rule(point_count),
//     num("Q_RE", 7, at_step<&TypeSetup::Q_RE>).scaled(100).missing_as(100).upgrade_as(0),

#include <climits>
#include <cstdint>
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
    ReadRule read_rule = nullptr;
    // The read rule turns a stored code into a held one (not a repair of a
    // stored value that is out of its range).
    bool rule_converts = false;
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
    // What the program lets a user enter, in held units after the read rule;
    // a value outside is refused like one the member cannot hold.
    long lowest = LONG_MIN;
    long highest = LONG_MAX;

    constexpr FieldDef with(auto FieldDef::*m, auto v) const {
        FieldDef f = *this;
        f.*m = v;
        return f;
    }
    constexpr FieldDef scaled(int by) const { return with(&FieldDef::factor, by); }
    constexpr FieldDef times(int by) const { return scaled(by).with(&FieldDef::multiply, true); }
    constexpr FieldDef truncated() const { return with(&FieldDef::truncate, true); }
    constexpr FieldDef rule(ReadRule r) const { return with(&FieldDef::read_rule, r); }
    constexpr FieldDef converted(ReadRule r) const {
        return rule(r).with(&FieldDef::rule_converts, true);
    }
    constexpr FieldDef within(long lo, long hi) const {
        return with(&FieldDef::lowest, lo).with(&FieldDef::highest, hi);
    }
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
};

constexpr FieldDef num(const char* name, int width, Locate member = nullptr) {
    return FieldDef{name, 'N', width, 0, member};
}
constexpr FieldDef text(const char* name, int width, Locate member = nullptr) {
    return FieldDef{name, 'C', width, 0, member};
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
// (or held), `read` after the read rule, and the range the field takes.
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

    bool refused() const { return !no_number.empty() || read < lowest || read > highest; }
    bool repaired() const { return !refused() && read != value; }
};
// "OUT_LEVEL2 holds 9500, outside 0..9000"; "START_FREQ holds 40000, which
// does not fit its field (-32768..32767)"; "DELAY_TIME holds "5abc", which
// is not a number"; a repair: "START_FREQ 3 is read as 5".
std::string describe(const FieldValue& v);
// The characters of a numeric field, without the blanks around them, where
// they do not say the number the engine reads from them ("5abc", "1.5",
// "- 5"); none where they do: blanks, a sign and digits, or the asterisks
// of a number that did not fit.
std::optional<std::string> not_a_number(std::string_view stored);

// The stored numbers of the record that the reader refuses, and those its
// read rules repair, in field order; nothing is stored. Fields the table
// lacks are not looked at. A number stored as text that is no number is
// refused with its text.
std::vector<FieldValue> check_record(const RecordIn& record, std::span<const FieldDef> fields,
                                     const RecordPlace& place);
// Reads every field marked `read` into its member at the place, unless a
// stored number is refused: then nothing is stored and the first refused
// number is returned. `before` runs once the record is taken, ahead of its
// first field (the values a table's missing fields start from).
std::optional<FieldValue> read_record(const RecordIn& record, std::span<const FieldDef> fields,
                                      const RecordPlace& place,
                                      void (*before)(const RecordPlace&) = nullptr);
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
// The held numbers at the place that lie outside their field's range (in
// held units), or whose stored form would not fit the field's width (the
// engine would store asterisks, which read back as 0).
std::vector<FieldValue> held_faults(std::span<const FieldDef> fields, const RecordPlace& place);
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

// The entry of a field; nullptr when the layout has none of that name.
const FieldDef* find_field(std::span<const FieldDef> fields, std::string_view name);
