#pragma once
// A record held in memory, for the conversions between fields and members.

#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <variant>

#include "typedb/record.h"

class RecordMap : public RecordIn, public RecordOut {
  public:
    using Value = std::variant<long, std::string>;

    RecordMap() = default;
    // A record of the given layout, every field blank (texts blanks, numbers
    // 0, or the lowest the field takes where 0 lies outside its domain).
    explicit RecordMap(std::span<const FieldDef> layout) {
        for (const FieldDef& f : layout) {
            std::string name(f.name);
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (f.type == 'C') {
                values[name] = std::string(f.length, ' ');
                widths[name] = f.length;
            } else {
                values[name] = f.lowest > 0 && f.lowest != LONG_MAX ? f.lowest : 0L;
            }
        }
    }

    // Characters put into a numeric field read as the engine reads them:
    // the whole number at their start.
    std::optional<long> number(std::string_view name, bool = true) const override {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        if (const long* v = std::get_if<long>(&it->second)) return *v;
        return std::strtol(std::get<std::string>(it->second).c_str(), nullptr, 10);
    }
    std::optional<std::string> text(std::string_view name, bool = true) const override {
        auto it = values.find(std::string(name));
        if (it == values.end() || !std::holds_alternative<std::string>(it->second))
            return std::nullopt;
        return std::get<std::string>(it->second);
    }
    bool has(std::string_view name) const override { return values.count(std::string(name)) > 0; }
    void set_number(std::string_view name, long value) override {
        if (has(name)) values[std::string(name)] = value;
    }
    void set_text(std::string_view name, std::string_view value) override {
        if (!has(name)) return;
        std::string v(value);
        auto w = widths.find(std::string(name));
        if (w != widths.end()) v.resize(w->second, ' ');
        values[std::string(name)] = v;
    }
    void set_blank(std::string_view name) override {
        if (!has(name)) return;
        auto w = widths.find(std::string(name));
        values[std::string(name)] = std::string(w != widths.end() ? w->second : 1, ' ');
    }
    void erase(const std::string& name) { values.erase(name); }

    std::map<std::string, Value> values;
    std::map<std::string, int> widths;
};
