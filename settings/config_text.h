#pragma once
// Shared pieces of the settings files: reading words as the original's
// formatted input did, numbers and fixed-point texts that do not depend on
// the user's locale, and the safe replacement of a file in the program folder.

#include <cstdio>
#include <string>
#include <string_view>

namespace settings {

// Reads white-space separated words from a stream. A word longer than the
// width asked for is split: the rest comes with the next call. A word holds
// the characters up to its first zero byte. A UTF-8 byte-order mark that an
// editor put before the first word is no part of it.
class WordReader {
  public:
    explicit WordReader(std::FILE* f);
    // False at the end of the stream (no word).
    bool next(std::size_t max_chars, std::string& word);
    // The line (from 1) on which the last word began; CR LF, LF and CR
    // alone each end one (platform/sys/text_lines.h).
    int line() const { return word_line_; }
    // Words that begin after this line count as the end of the stream.
    void stop_after_line(int line) { last_line_ = line; }

  private:
    std::FILE* f_;
    int newlines_ = 0;
    bool after_cr_ = false;
    int word_line_ = 0;
    int last_line_ = -1;
};

// The width of a word that is read whole. The readers of the key files take
// every word whole: a value cut at a fixed width would be read as another
// number ("0000...07" as 0), and its rest as a stray word.
inline constexpr std::size_t kWholeWord = std::string::npos;

// The blanks (as the C library counts them in the "C" locale) and digits
// of the settings files.
inline bool is_blank_char(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool is_digit_char(int c) {
    return c >= '0' && c <= '9';
}

// A key word of the configuration files: 'p' or 'P' and two digits; the
// rest of the word is ignored.
bool is_key_word(std::string_view word);
// Appends "pNN = value" and a line end.
void append_key_line(std::string& out, int key, std::string_view value);
// The character at i, or 0 past the end (as in a terminated text).
inline char char_at(std::string_view s, std::size_t i) {
    return i < s.size() ? s[i] : '\0';
}

// The leading whole number of a text (optional sign, digits); 0 without one,
// saturated at the limits of int.
int leading_int(std::string_view text);
// The leading decimal number of a text (optional sign, digits, point,
// fraction); 0 without one, +-infinity when it does not fit a double.
double leading_number(std::string_view text);

// printf's "%W.Pf" in the "C" locale.
std::string fixed(double value, int width, int precision);

// The drive letter of the current directory ('C' when it lies on none).
char current_drive_letter();

// Text of at most size - 1 characters copied into a terminated buffer.
void copy_text(char* dest, std::size_t size, std::string_view text);
template <std::size_t N>
void copy_text(char (&dest)[N], std::string_view text) {
    copy_text(dest, N, text);
}

// home + "\" + name.
std::string home_file(std::string_view home, std::string_view name);

enum class ReplaceResult { Done, CannotCreate, WriteFailed, Held };
// Writes the bytes to a new file beside home\name, flushes it and renames it
// into place; on any failure the old file stays. `mode` is "w" (text, CR LF)
// or "wb". A file another program holds (its lock on the whole file) is not
// replaced, as a table it holds is not written: Held. On failure `why` (when
// given) names the file and the system's reason, for the box that reports it.
ReplaceResult replace_file_in_home(std::string_view home, std::string_view name,
                                   std::string_view bytes, const char* mode,
                                   std::string* why = nullptr);
// The same for a file the program rewrites again and again (the run's
// counts, its marks, the serial numbers given): held by another program, it
// keeps its bytes, and a warning names it and the reason once in a run. A
// write that fails for another reason is the caller's to say (`why`, when
// given, names the file and the system's reason).
ReplaceResult replace_file_in_home_said_once(std::string_view home, std::string_view name,
                                             std::string_view bytes, const char* mode,
                                             std::string* why = nullptr);
// Such a file that could not be written (`why`: the file and the system's
// reason): one warning names it, the reason and what it costs (`cost`, a
// sentence), once in a run per file, and the program goes on.
void say_unwritten_once(std::string_view name, const std::string& why, std::string_view cost);
// The new file beside home\name that the replacement writes first.
std::string replacement_file(std::string_view home, std::string_view name);
// A settings file the user made read-only keeps its bytes and its mode:
// true when home\name is one, after the warning that says, once in a run,
// that the program does not write it. Nothing is said while the file holds
// `bytes` (written in `mode`) already: nothing is lost.
bool kept_read_only(std::string_view home, std::string_view name, std::string_view bytes,
                    const char* mode = "w");
// A settings file another program holds (its lock on the whole file) is not
// replaced either, as a table it holds is not written: true when home\name
// is held, after a warning naming the file and the reason, each time a write
// would have changed it. Nothing is said while it holds `bytes` already.
bool kept_held(std::string_view home, std::string_view name, std::string_view bytes,
               const char* mode = "w");
// Either of the two: the file is left as it is.
bool kept_unwritten(std::string_view home, std::string_view name, std::string_view bytes,
                    const char* mode = "w");
// The same for a settings file the program cannot go on without: the lines
// naming what its reader took otherwise go to the change log first
// (app/read_repairs.h), and a failure ends the program with the error of its
// kind and the reason. A file kept read-only or held is left as it is.
void replace_file_or_end(std::string_view home, std::string_view name, std::string_view bytes,
                         const char* create_error, const char* write_error);

}  // namespace settings
