#include "typedb/record.h"

#include <cmath>
#include <cstring>

#include "settings/config_text.h"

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

void read_number(const RecordIn& r, const FieldDef& f, const RecordPlace& place) {
    const Held m = f.member ? f.member(place) : Held();
    long v = 0;
    if (auto stored = r.number(f.name, !f.optional)) {
        v = *stored;
    } else {
        switch (f.missing.kind) {
            case Fallback::Kind::kept:
                return;
            case Fallback::Kind::held:
                v = m.number();
                break;
            default:
                v = f.missing.value;
                break;
        }
    }
    if (f.read_rule) v = f.read_rule(v, place);
    if (f.read_hook)
        f.read_hook(v, place);
    else if (m.kind() == Held::Kind::real)
        m.set_real(to_held(f, v));
    else
        m.set_number(v);
}

}  // namespace

void read_record(const RecordIn& r, std::span<const FieldDef> fields, const RecordPlace& place) {
    for (const FieldDef& f : fields) {
        if (!f.read || (!f.member && !f.read_hook)) continue;
        if (f.type == 'C') {
            std::string v = r.text(f.name, !f.optional).value_or("");
            if (f.text_rule) v = f.text_rule(v);
            f.member(place).set_text(v);
        } else {
            read_number(r, f, place);
        }
    }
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
                 CopyFallback fallback) {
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
            target.set_number(f.name, d.compute(source));
    }
}

const FieldDef* find_field(std::span<const FieldDef> fields, std::string_view name) {
    for (const FieldDef& f : fields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}
