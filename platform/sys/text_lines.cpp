#include "platform/sys/text_lines.h"

namespace sys {

std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.starts_with(kMark)) text.remove_prefix(kMark.size());
    return text;
}

int count_line_ends(std::string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) ++n;
    return n;
}

std::optional<TextLine> line_at(std::string_view text, std::size_t at) {
    if (at == 0) at = text.size() - without_byte_order_mark(text).size();
    if (at >= text.size()) return std::nullopt;
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return TextLine{text.substr(at), at, text.size(), false};
    const bool pair = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return TextLine{text.substr(at, end - at), at, end + (pair ? 2 : 1), true};
}

std::size_t line_end_before(std::string_view text, std::size_t at) {
    if (at == 0 || at > text.size()) return at;
    if (text[at - 1] == '\n') return at >= 2 && text[at - 2] == '\r' ? at - 2 : at - 1;
    return text[at - 1] == '\r' ? at - 1 : at;
}

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (auto line = line_at(text, 0); line; line = line_at(text, line->next))
        lines.push_back(line->text);
    return lines;
}

}  // namespace sys
