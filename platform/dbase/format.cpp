/*
 * Writes today's date into header bytes and shapes names: field and tag names to their stored
 * form, file names by extension. File names are searched from their last path part, so a dot in a
 * folder name is not taken for an extension.
 */
#include "platform/dbase/format.h"

#include <cctype>
#include <ctime>

namespace dbase::detail {
namespace {

std::size_t name_start(std::string_view name) {
    std::size_t sep = name.find_last_of("\\/:");
    return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

void put_today(void* p) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    auto* b = static_cast<std::uint8_t*>(p);
    // tm_year counts from 1900, so 2024 is stored as 124; tm_mon counts from 0.
    b[0] = static_cast<std::uint8_t>(tm.tm_year);
    b[1] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    b[2] = static_cast<std::uint8_t>(tm.tm_mday);
}

std::string normalize_name(std::string_view name) {
    // Cut before trimming, so blanks the cut leaves at the end go too.
    std::string out(name.substr(0, 10));
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string with_extension(std::string_view name, std::string_view ext) {
    if (name.find('.', name_start(name)) != std::string_view::npos) return std::string(name);
    return std::string(name) + std::string(ext);
}

std::string replace_extension(std::string_view name, std::string_view ext) {
    std::size_t start = name_start(name);
    std::size_t dot = name.find_last_of('.');
    // In "C:\A.B\NAME" the last dot, at 4, lies before the start, 7, so the extension is appended.
    if (dot == std::string_view::npos || dot < start) dot = name.size();
    return std::string(name.substr(0, dot)) + std::string(ext);
}

std::string stem(std::string_view name) {
    std::string_view base = name.substr(name_start(name));
    return std::string(base.substr(0, base.find_last_of('.')));
}

}  // namespace dbase::detail
