/*
 * Splits text into lines in place, without copying any characters. line_at does the work: it asks
 * find_line_end for the next CR or LF, decides whether the two form a pair, and returns where the
 * next line begins. text_lines repeats it from that position until it returns nothing. The views
 * handed out point into the caller's text, which must outlive them.
 */
#include "platform/sys/text_lines.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sys {

namespace {

// The first CR or LF from `p` on, `end` when none: sixteen (or eight) bytes
// a step, as memchr goes, not one search of the pair per character.
const char* find_line_end(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        // Bit i of the mask stands for byte i of the block, so the lowest set bit is the first
        // line end.
        if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t a = w ^ (kOnes * '\r'), b = w ^ (kOnes * '\n');
        // A byte of `a` or `b` is zero where the word holds CR or LF, and the subtraction then
        // sets that byte's high bit. A borrow may mark a higher byte too, so the word only tells
        // that there is a hit; the byte loop below finds the place.
        if ((((a - kOnes) & ~a) | ((b - kOnes) & ~b)) & kHighs) break;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

}  // namespace

std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.starts_with(kMark)) text.remove_prefix(kMark.size());
    return text;
}

int count_line_ends(std::string_view text) {
    int n = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = find_line_end(begin, end); p < end; p = find_line_end(p + 1, end))
        if (*p == '\r' || p == begin || p[-1] != '\r') ++n;
    return n;
}

std::optional<TextLine> line_at(std::string_view text, std::size_t at) {
    if (at == 0) at = text.size() - without_byte_order_mark(text).size();
    if (at >= text.size()) return std::nullopt;
    const char* found = find_line_end(text.data() + at, text.data() + text.size());
    if (found == text.data() + text.size())
        return TextLine{text.substr(at), at, text.size(), false};
    const auto end = static_cast<std::size_t>(found - text.data());
    // The bound is checked first, as a CR may be the text's last byte.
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

std::optional<std::uint64_t> digits_number(std::string_view text) {
    std::uint64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return v;
}

}  // namespace sys
