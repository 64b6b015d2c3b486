#include "changelog/entry.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "typedb/typedb_state.h"

namespace changelog {

namespace {

std::string vformat(const char* fmt, std::va_list args) {
    std::va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, args);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

}  // namespace

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

std::string smoothing_text(long v) {
    static constexpr const char* kNames[8] = {"OFF", "1/48", "1/24", "1/12",
                                              "1/6", "1/3",  "2/3",  "3/3"};
    return format("%s %s", at_or(kNames, v, ""), v == 0 ? "   " : (v > 0 && v < 8 ? "Octave" : ""));
}

void Entry::print(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    out.write(vformat(fmt, args));
    va_end(args);
}

std::optional<long> MemoryRecord::number(std::string_view name, bool) const {
    if (auto it = numbers_.find(name); it != numbers_.end()) return it->second;
    if (auto it = texts_.find(name); it != texts_.end()) return std::atol(it->second.c_str());
    return std::nullopt;
}

std::optional<std::string> MemoryRecord::text(std::string_view name, bool) const {
    if (auto it = texts_.find(name); it != texts_.end()) return it->second;
    if (auto it = numbers_.find(name); it != numbers_.end()) return std::to_string(it->second);
    return std::nullopt;
}

void MemoryRecord::set_number(std::string_view name, long value) {
    texts_.erase(std::string(name));
    numbers_[std::string(name)] = value;
}

void MemoryRecord::set_text(std::string_view name, std::string_view value) {
    numbers_.erase(std::string(name));
    texts_[std::string(name)] = std::string(value);
}

void MemoryRecord::set_blank(std::string_view name) {
    set_text(name, "");
}

MemoryRecord encode_in_memory(LoadedType& loaded,
                              const std::function<void(LoadedType&, RecordOut&)>& encode) {
    auto kept = std::make_unique<TypeSetup>(loaded.setup);
    MemoryRecord record;
    encode(loaded, record);
    loaded.setup = *kept;
    return record;
}

}  // namespace changelog
