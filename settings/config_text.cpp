/*
 * Reads the words and numbers of the settings files and writes those files back into the program
 * folder. A reader takes words from WordReader and turns them into values with leading_int and
 * leading_number; a writer builds its text with append_key_line and fixed, then hands the whole of
 * it to one of the replace functions. These all end in replace_file_in_home, which puts a complete
 * new file in place of the old one. The warnings shown once per run share name lists in
 * g_settings, so a file named by one caller stays quiet for the next.
 */
#include "settings/config_text.h"

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "app/read_repairs.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/text_lines.h"
#include "settings/settings_state.h"

namespace settings {

WordReader::WordReader(std::FILE* f) : f_(f) {
    const long start = std::ftell(f_);
    char head[3] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, f_);
    const std::string_view first(head, got);
    // A mark leaves the stream just past its three bytes. Without one the bytes peeked at are
    // given back, and the seek also clears the end-of-file state that a file shorter than three
    // bytes has set.
    if (sys::without_byte_order_mark(first).size() == first.size()) std::fseek(f_, start, SEEK_SET);
}

bool WordReader::next(std::size_t max_chars, std::string& word) {
    word.clear();
    int c;
    while ((c = std::getc(f_)) != EOF && is_blank_char(c)) {
        // CR LF, LF and CR alone each end one line.
        if (c == '\r' || (c == '\n' && !after_cr_)) ++newlines_;
        after_cr_ = c == '\r';
    }
    after_cr_ = false;
    if (c == EOF) return false;
    word_line_ = newlines_ + 1;
    if (last_line_ >= 0 && word_line_ > last_line_) {
        // The character goes back and the count of line ends stays, so a further call stops at the
        // same word again. line() already gives the line of this refused word.
        std::ungetc(c, f_);
        return false;
    }
    // After a zero byte the rest of the word is still consumed and counted against the width, only
    // not stored. A word that begins with a zero byte therefore comes back empty with true.
    bool zero_seen = false;
    std::size_t taken = 0;
    for (;;) {
        if (c == 0) zero_seen = true;
        if (!zero_seen) word += static_cast<char>(c);
        // Stops before reading another character, so the rest opens the next call: with a width of
        // 3, "abcdefg" comes as "abc", "def" and "g".
        if (++taken == max_chars) break;
        c = std::getc(f_);
        if (c == EOF) break;
        if (is_blank_char(c)) {
            // The blank must go back: it may be a line end, which the next call has to count for
            // line() to stay right.
            std::ungetc(c, f_);
            break;
        }
    }
    return true;
}

bool is_key_word(std::string_view word) {
    return word.size() >= 3 && (word[0] == 'p' || word[0] == 'P') && is_digit_char(word[1]) &&
           is_digit_char(word[2]);
}

// Writes the last two decimal digits of the key, so 7 gives "p07" but 107 would give "p07" as
// well; keys must lie in 0 to 99.
void append_key_line(std::string& out, int key, std::string_view value) {
    out += 'p';
    out += static_cast<char>('0' + key / 10 % 10);
    out += static_cast<char>('0' + key % 10);
    out += " = ";
    out += value;
    out += '\n';
}

int leading_int(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && is_digit_char(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        // The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN. It also keeps
        // v small enough for the next multiplication by ten, however many digits follow.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Cuts the number out by hand and gives from_chars a tidy copy, which keeps the user's locale out
// of it. Leading blanks and exponents are not taken: "1e5" gives 1. The sign is held apart and
// applied at the end.
double leading_number(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t start = i;
    bool digits = false;
    for (; i < text.size() && is_digit_char(text[i]); ++i) digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && is_digit_char(text[i]); ++i) digits = true;
    }
    if (!digits) return 0.0;
    std::string number(text.substr(start, i - start));
    // Both ends get a digit beside the point or lose the point: "5." becomes "5" and ".5" becomes
    // "0.5". A lone "." has already returned 0 above.
    if (number.back() == '.') number.pop_back();
    if (number.front() == '.') number.insert(number.begin(), '0');
    double v = 0.0;
    auto [ptr, ec] =
        std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::fixed);
    // from_chars leaves v unchanged on a range error, so the first nonzero digit decides. Before
    // the point it means infinity; after it, zero. Without a point find gives npos, which is above
    // every position, so a very long whole number also becomes infinity.
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for a double: huge, or so small it is zero.
        v = number.find_first_of("123456789") < number.find('.')
                ? std::numeric_limits<double>::infinity()
                : 0.0;
    }
    return negative ? -v : v;
}

std::string fixed(double value, int width, int precision) {
    // The largest double has 309 digits before the point, which leaves room for the sign and some
    // 80 decimals. A longer text does not fit and comes out as "0".
    char buf[400];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    std::string out = ec == std::errc() ? std::string(buf, end) : std::string("0");
    if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
    return out;
}

char current_drive_letter() {
    std::string here = sys::to_windows(sys::current_dir());
    if (here.size() >= 2 && here[1] == ':') return here[0];
    return 'C';
}

void copy_text(char* dest, std::size_t size, std::string_view text) {
    if (size == 0) return;
    std::size_t n = std::min(text.size(), size - 1);
    std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) n = std::min(n, zero);
    std::memcpy(dest, text.data(), n);
    // At least one byte is left here, since n is at most size - 1. Clearing the whole tail ends
    // the text and removes what a longer earlier text left behind.
    std::memset(dest + n, 0, size - n);
}

std::string home_file(std::string_view home, std::string_view name) {
    return sys::join(home, name);
}

std::string replacement_file(std::string_view home, std::string_view name) {
    return home_file(home, name) + "~";
}

ReplaceResult replace_file_in_home(std::string_view home, std::string_view name,
                                   std::string_view bytes, const char* mode, std::string* why) {
    const std::string target = home_file(home, name);
    // The lock is tested before the new file is created, so a held target leaves no replacement
    // file behind. The value is the system's error code, which reason_line puts into words.
    if (const int held = sys::file_held_by_another(target); held != 0) {
        if (why) *why = station_file_name(home, target) + sys::reason_line(held);
        return ReplaceResult::Held;
    }
    int err = 0;
    const sys::WholeWrite r =
        sys::replace_whole(target, replacement_file(home, name), bytes, mode, &err);
    if (r == sys::WholeWrite::done) return ReplaceResult::Done;
    if (why) *why = station_file_name(home, target) + sys::reason_line(err);
    return r == sys::WholeWrite::cannot_create ? ReplaceResult::CannotCreate
                                               : ReplaceResult::WriteFailed;
}

namespace {

// A file's bytes as a stream of `mode` reads them (text: CR LF as "\n").
std::optional<std::string> read_as(const std::string& path, const char* mode) {
    std::FILE* f = sys::open_file(path, mode);
    if (!f) return std::nullopt;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 at the end and on an error alike. A file read in part gives no value, and
    // that compares unequal to any bytes, so the callers treat it as differing.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok ? std::optional<std::string>(std::move(out)) : std::nullopt;
}

}  // namespace

ReplaceResult replace_file_in_home_said_once(std::string_view home, std::string_view name,
                                             std::string_view bytes, const char* mode,
                                             std::string* failed) {
    std::string why;
    const ReplaceResult r = replace_file_in_home(home, name, bytes, mode, &why);
    if (r != ReplaceResult::Held) {
        // On Done and on Held `failed` keeps what it held before; the held case is told to the
        // user further down.
        if (failed && r != ReplaceResult::Done) *failed = why;
        return r;
    }
    // Nothing is lost while it holds the bytes already.
    if (read_as(home_file(home, name), std::strchr(mode, 'b') ? "rb" : "r") == bytes) return r;
    std::vector<std::string>& named = g_settings.held_named;
    if (std::find(named.begin(), named.end(), name) != named.end()) return r;
    named.emplace_back(name);
    show_warning(nullptr, std::string(name) +
                              " is held by another program, so the program does not write it: "
                              "what this run changes in it is not kept.\n" +
                              why);
    return r;
}

void say_unwritten_once(std::string_view name, const std::string& why, std::string_view cost) {
    // This list is separate from held_named, so a file already named as held can still be named
    // here. `cost` continues the sentence after "so" and must bring its own full stop.
    std::vector<std::string>& named = g_settings.unwritten_named;
    if (std::find(named.begin(), named.end(), name) != named.end()) return;
    named.emplace_back(name);
    show_warning(nullptr, std::string(name) + " could not be written, so " + std::string(cost) +
                              "\n" + why + "\nThe program goes on.");
}

bool kept_read_only(std::string_view home, std::string_view name, std::string_view bytes,
                    const char* mode) {
    const std::string path = home_file(home, name);
    if (!sys::read_only_file(path)) return false;
    // Compared before the name is looked up, so a write that changes nothing does not use up the
    // one warning of the run.
    if (read_as(path, std::strchr(mode, 'b') ? "rb" : "r") == bytes) return true;
    std::vector<std::string>& named = g_settings.read_only_named;
    if (std::find(named.begin(), named.end(), name) != named.end()) return true;
    named.emplace_back(name);
    show_warning(nullptr, std::string(name) +
                              " is read-only, so the program does not write it: what this run "
                              "changes in it is not kept.");
    return true;
}

bool kept_held(std::string_view home, std::string_view name, std::string_view bytes,
               const char* mode) {
    const std::string path = home_file(home, name);
    const int held = sys::file_held_by_another(path);
    if (held == 0) return false;
    if (read_as(path, std::strchr(mode, 'b') ? "rb" : "r") == bytes) return true;
    show_warning(nullptr, std::string(name) +
                              " is held by another program, so the program did not write it: "
                              "what this write would change in it is not kept.\n" +
                              station_file_name(home, path) + sys::reason_line(held));
    return true;
}

bool kept_unwritten(std::string_view home, std::string_view name, std::string_view bytes,
                    const char* mode) {
    // The lock is looked at only when the file is not read-only, so one call shows at most one
    // warning.
    return kept_read_only(home, name, bytes, mode) || kept_held(home, name, bytes, mode);
}

void replace_file_or_end(std::string_view home, std::string_view name, std::string_view bytes,
                         const char* create_error, const char* write_error) {
    if (kept_unwritten(home, name, bytes)) return;
    // What the reader took otherwise is named before the file holds it.
    changelog::write_repair_notes(home);
    std::string why;
    switch (replace_file_in_home(home, name, bytes, "w", &why)) {
        case ReplaceResult::Done:
            break;
        case ReplaceResult::CannotCreate:
            show_fatal_error(create_error + ("\n" + why));
            break;
        case ReplaceResult::WriteFailed:
        // kept_unwritten has already turned away a file held at that moment; Held here means the
        // lock was taken since, and it ends like a failed write.
        case ReplaceResult::Held:
            show_fatal_error(write_error + ("\n" + why));
            break;
    }
}

}  // namespace settings
