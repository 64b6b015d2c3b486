#include "typedb/record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "settings/config_text.h"
#include "settings/file_damage.h"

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

std::string_view Held::text() const {
    if (kind_ != Kind::text) return {};
    const char* p = static_cast<const char*>(p_);
    return std::string_view(p, strnlen(p, size_));
}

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

double to_held(const FieldDef& f, long stored) {
    if (f.factor == 1) return static_cast<double>(stored);
    return f.multiply ? stored * (1.0 / f.factor) : stored / static_cast<double>(f.factor);
}

long to_stored(const FieldDef& f, const Held& m) {
    if (m.kind() != Held::Kind::real) return m.number();
    const double v = m.real() * f.factor;
    return f.truncate ? static_cast<long>(v) : std::lround(v);
}

void store_number(const FieldDef& f, long v, const RecordPlace& place) {
    const Held m = f.member ? f.member(place) : Held();
    if (f.read_rule) v = f.read_rule(v, place);
    if (f.read_hook)
        f.read_hook(v, place);
    else if (m.kind() == Held::Kind::real)
        m.set_real(to_held(f, v));
    else
        m.set_number(v);
}

// The value of a field the table lacks, before its read rule.
long missing_value(const FieldDef& f, const RecordPlace& place) {
    if (f.missing.kind == Fallback::Kind::held) return f.member ? f.member(place).number() : 0;
    return f.missing.value;
}

void read_number(const RecordIn& r, const FieldDef& f, const RecordPlace& place) {
    const std::optional<long> stored = r.number(f.name, !f.optional);
    store_number(f, stored ? *stored : missing_value(f, place), place);
}

bool read_field(const FieldDef& f) {
    return f.read && (f.member || f.read_hook);
}

// What a stored number of a width can be: a minus sign takes a place.
long widest(int width) {
    long v = 1;
    for (int i = 0; i < width && v < LONG_MAX / 10; ++i) v *= 10;
    return v - 1;
}

bool has_range(const FieldDef& f) {
    return f.lowest != LONG_MIN || f.highest != LONG_MAX;
}

}  // namespace

std::string describe(const FieldValue& v) {
    char text[160];
    if (!v.no_number.empty())
        std::snprintf(text, sizeof text, "%s holds \"%s\", which is not a number", v.field,
                      v.no_number.c_str());
    else if (v.refused() && v.storage_range)
        std::snprintf(text, sizeof text, "%s holds %ld, which does not fit its field (%ld..%ld)",
                      v.field, v.value, v.lowest, v.highest);
    else if (v.refused())
        std::snprintf(text, sizeof text, "%s holds %ld, outside %ld..%ld", v.field, v.value,
                      v.lowest, v.highest);
    else
        std::snprintf(text, sizeof text, "%s %ld is read as %ld", v.field, v.value, v.read);
    return text;
}

std::optional<std::string> not_a_number(std::string_view t) {
    const std::size_t first = t.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view v = t.substr(first, t.find_last_not_of(' ') + 1 - first);
    if (v.find_first_not_of('*') == std::string_view::npos || settings::is_whole_number_text(v))
        return std::nullopt;
    return std::string(v);
}

std::vector<FieldValue> check_record(const RecordIn& r, std::span<const FieldDef> fields,
                                     const RecordPlace& place) {
    std::vector<FieldValue> found;
    for (const FieldDef& f : fields) {
        if (f.type != 'N' || !read_field(f)) continue;
        const std::optional<long> stored = r.number(f.name, false);
        if (!stored) continue;
        const auto [lowest, highest] = (f.member ? f.member(place) : Held()).bounds();
        const long read = f.read_rule ? f.read_rule(*stored, place) : *stored;
        FieldValue v{f.name,
                     *stored,
                     read,
                     std::max(f.lowest, lowest),
                     std::min(f.highest, highest),
                     f.lowest <= lowest && f.highest >= highest};
        if (const std::optional<std::string> text = r.text(f.name, false))
            v.no_number = not_a_number(*text).value_or("");
        if (v.refused() || (v.repaired() && !f.rule_converts)) found.push_back(v);
    }
    return found;
}

std::optional<FieldValue> read_record(const RecordIn& r, std::span<const FieldDef> fields,
                                      const RecordPlace& place,
                                      void (*before)(const RecordPlace&)) {
    for (const FieldValue& v : check_record(r, fields, place))
        if (v.refused()) return v;
    if (before) before(place);
    for (const FieldDef& f : fields) {
        if (!read_field(f)) continue;
        if (f.type == 'C') {
            std::string v = r.text(f.name, !f.optional).value_or("");
            if (f.text_rule) v = f.text_rule(v);
            f.member(place).set_text(v);
        } else {
            read_number(r, f, place);
        }
    }
    return std::nullopt;
}

void read_absent_record(std::span<const FieldDef> fields, const RecordPlace& place) {
    for (const FieldDef& f : fields) {
        if (!read_field(f) || f.missing.kind == Fallback::Kind::held) continue;
        if (f.type == 'C')
            f.member(place).set_text(f.text_rule ? f.text_rule("") : std::string());
        else
            store_number(f, f.missing.value, place);
    }
}

std::vector<FieldValue> check_record_as_read(const RecordIn& r, std::span<const FieldDef> fields,
                                             const RecordPlace& scratch) {
    (void)read_record(r, fields, scratch);
    return check_record(r, fields, scratch);
}

std::vector<FieldValue> held_faults(std::span<const FieldDef> fields, const RecordPlace& place) {
    std::vector<FieldValue> found;
    for (const FieldDef& f : fields) {
        if (f.type != 'N' || (!f.member && !f.write_hook)) continue;
        const Held m = f.member ? f.member(place) : Held();
        const long held = f.write_hook ? f.write_hook(place) : m.number();
        if (has_range(f) && (held < f.lowest || held > f.highest)) {
            found.push_back({f.name, held, held, f.lowest, f.highest});
            continue;
        }
        long stored = f.write_hook ? held : to_stored(f, m);
        if (f.write_rule) stored = f.write_rule(stored);
        const FieldValue v{f.name, stored, stored, -widest(f.length - 1), widest(f.length), true};
        if (f.decimals == 0 && v.refused()) found.push_back(v);
    }
    return found;
}

void write_record(RecordOut& w, std::span<const FieldDef> fields, const RecordPlace& place) {
    for (const FieldDef& f : fields) {
        if (!f.member && !f.write_hook) continue;
        if (f.optional && !w.has(f.name)) continue;
        if (f.type == 'C') {
            w.set_text(f.name, f.member(place).text());
            continue;
        }
        long v = f.write_hook ? f.write_hook(place) : to_stored(f, f.member(place));
        if (f.write_rule) v = f.write_rule(v);
        w.set_number(f.name, v);
    }
}

void copy_record(const RecordIn& source, RecordOut& target, std::span<const FieldDef> fields,
                 CopyFallback fallback, const RecordIn* type_setup) {
    for (const FieldDef& f : fields) {
        if (!target.has(f.name)) continue;
        if (f.type == 'C') {
            target.set_text(f.name, source.text(f.name, false).value_or(""));
            continue;
        }
        if (auto v = source.number(f.name, false)) {
            target.set_number(f.name, *v);
            continue;
        }
        const Fallback d = fallback ? fallback(f) : f.upgrade;
        if (d.kind == Fallback::Kind::value)
            target.set_number(f.name, d.value);
        else if (d.kind == Fallback::Kind::computed)
            target.set_number(f.name, d.compute(source, type_setup));
    }
}

const FieldDef* find_field(std::span<const FieldDef> fields, std::string_view name) {
    for (const FieldDef& f : fields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}
