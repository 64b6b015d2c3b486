/*
 * Reads a statistics file through a StatInput: it finds where records start and end, steps over
 * damage, and decodes their blocks into g_utility and the loaded type. read_stat_item does the
 * framing, next_whole_stat_record notes the damage it passes, and the scans build on both.
 * find_first_stat_record sets the type up from the first fitting record; scan_next_stat_record
 * compares later records with that set-up, so it has to come second. Selection travels as an int:
 * 0 left out, 1 taken, 2 a miss against the reference. list_stat_types walks the file on its own
 * and fills the index the scans seek in.
 */
#include "utility/stat_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

#include "run/stat_data_file.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/stat_index.h"
#include "utility/utility_state.h"

namespace {

// These lengths count the length word and the tag, three bytes: a result of 188 carries 185 bytes
// of text. An entry of the two lists below has an effect only if it stands here too, as the result
// reader asks this list first.
constexpr int kResultLengths[] = {87,  89,  90,  91,  130, 132, 133, 135, 136,
                                  137, 144, 152, 153, 160, 161, 186, 187, 188};
constexpr int kWideLengths[] = {91, 135, 136, 137, 144, 152, 153, 160, 161, 186, 187, 188};
// Result blocks accepted where the number block is expected. The list is shorter than the first
// one: 135 is handed on to the result reader, while 87 in that place closes the section.
constexpr int kHandedOnResultLengths[] = {89, 90, 91, 130, 132, 133, 135};

template <std::size_t N>
bool one_of(int v, const int (&set)[N]) {
    return std::find(std::begin(set), std::end(set), v) != std::end(set);
}

// Every result block asks both: one look-up each instead of a search.
template <std::size_t N>
constexpr std::array<bool, 256> length_table(const int (&set)[N]) {
    // Entries must lie below 256. The tables are built as constants, so a larger entry fails to
    // compile instead of writing past the array.
    std::array<bool, 256> t{};
    for (const int v : set) t[static_cast<std::size_t>(v)] = true;
    return t;
}
constexpr auto kIsResultLength = length_table(kResultLengths);
constexpr auto kIsWideLength = length_table(kWideLengths);

// The range test comes first because the lengths come from the file: a word can be as large as
// 65535, and one held as int16_t between two readers can turn negative.
bool in_table(int v, const std::array<bool, 256>& t) {
    return v >= 0 && v < 256 && t[static_cast<std::size_t>(v)];
}

bool is_marker(int length, unsigned char tag) {
    return length == 2 && (tag == kMarkerTag || tag == kMarkerTag2);
}

bool is_alnum_ascii(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character that is no digit counts as 0 but keeps its place: "12 4" gives 1204. All n
// characters are read, even after a zero byte. The longest number asked for here has 16 digits,
// which int64_t holds.
std::int64_t digits_value(const char* p, int n) {
    std::int64_t v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return v;
}

// The length of a text of at most n characters, inline: asked of every
// record's serial.
int bounded_length(const char* text, int n) {
    int i = 0;
    while (i < n && text[i] != 0) ++i;
    return i;
}

UtilityState& u = g_utility;

}  // namespace

// Tells tagged from untagged records by their first two bytes. 21, 30 and 31 have a high byte of
// 0, while check_untagged refuses a second character below 0x20, so no untagged name reads as one
// of these three.
bool is_tagged_kind(int kind) {
    return kind == 21 || kind == 30 || kind == 31 || kind == kStatDataVersion;
}

bool is_result_length(int length) {
    return in_table(length, kIsResultLength);
}
bool is_wide_result_length(int length) {
    return in_table(length, kIsWideLength);
}

// Untagged blocks start with three words (6 bytes), kind 21 with four (8). Kinds 30 and 31 have
// five words and a double (10 + 8 = 18), kStatDataVersion six words and a double (12 + 8 = 20).
// The head buffer in read_stat_curves is sized for the largest.
int stat_block_header_size(int kind, bool tagged) {
    if (!tagged) return 6;
    if (kind == kStatDataVersion) return 20;
    if (kind == 30 || kind == 31) return 18;
    return 8;
}

// The count comes from the blocks of the reference record and the kind from the frame kept last,
// so the answer has a meaning only once find_first_stat_record took a record.
bool stat_smoothing_choice_needed() {
    return is_tagged_kind(u.stat_record_kind) && u.stat_two_variant_count > 0;
}

// Every call counts, but only the first one's place is kept until clear_damaged_records. A stretch
// passed by two scans is counted twice unless the counters are cleared in between.
void note_damaged_record(std::int64_t offset, std::int64_t size) {
    if (u.stat_damaged_count++ != 0) return;
    u.stat_first_damaged = offset;
    u.stat_first_damaged_size = size;
}

void clear_damaged_records() {
    u.stat_damaged_count = 0;
    // 0 is a valid offset, so -1 stands for no damage.
    u.stat_first_damaged = -1;
    u.stat_first_damaged_size = 0;
    u.stat_damage_told = false;
}

// ---- the record frame -------------------------------------------------------

namespace {

constexpr int kMaxCurveId = 11;

bool is_stamp_character(unsigned char c) {
    return (c >= '0' && c <= '9') || c == ' ';
}

// The first non-zero byte at or after `at`; the size of the file at the end.
std::int64_t skip_padding(StatInput& in, std::int64_t at) {
    if (at >= in.size()) return in.size();
    in.seek(at);
    // Most records follow the one before without padding: the byte is
    // looked at in the buffer, as the skip would fill it.
    if (const unsigned char* b = in.peek(at, 1); b && *b != 0) return at;
    return in.skip_zeros() ? in.tell() : in.size();
}

// Walks head, section, 8 bytes of frequency header and `count` curve blocks. The section length
// includes its own two words, hence at least 4. The walk must end exactly on the length the head
// claims; one byte off and the place holds no record.
std::int64_t check_tagged(StatInput& in, std::int64_t at, int kind) {
    const unsigned char* h = in.peek(at, kTaggedHeadLength + 4);
    if (!h) return 0;
    const std::int64_t length = le16(h + 2);
    const int section = le16(h + kTaggedHeadLength + 2);
    if (length < kTaggedMinLength || section < 4 || kTaggedHeadLength + section + 8 > length)
        return 0;
    const unsigned char* r = in.peek(at, length);
    if (!r) return 0;
    const unsigned char* freq = r + kTaggedHeadLength + section;
    const std::int64_t points = le16(freq + 4), count = le16(freq + 6);
    if (points > MAX_POINTS) return 0;
    const std::int64_t hs = stat_block_header_size(kind, true);
    std::int64_t block = kTaggedHeadLength + section + 8;
    for (std::int64_t j = 0; j < count; ++j) {
        // The block header must lie inside the record before its id and its word at byte 6 are
        // read. That word tells of a second set of points: with kind 30 and 200 points a block
        // takes 18 + 400 = 418 bytes, with two sets 818.
        if (block + hs > length) return 0;
        const int id = le16(r + block);
        if (id < 1 || id > kMaxCurveId) return 0;
        block += hs + 2 * points * (le16(r + block + 6) != 0 ? 2 : 1);
    }
    return block == length ? length : 0;
}

// An untagged record stores no length, so its size comes from walking its blocks, and its head has
// to look like text: no control characters after the first byte, then ten digits or blanks. Bytes
// from 0x80 up pass as name characters.
std::int64_t check_untagged(StatInput& in, std::int64_t at) {
    const unsigned char* h = in.peek(at, kUntaggedHeadLength);
    if (!h || h[0] == 0) return 0;
    for (int i = 1; i < 12; ++i)
        if (h[i] < 0x20 || h[i] == 0x7F) return 0;
    for (int i = 12; i < 22; ++i)
        if (!is_stamp_character(h[i])) return 0;
    const std::int64_t points = le16(h + 26), count = le16(h + 28);
    if (points > MAX_POINTS) return 0;
    std::int64_t block = at + kUntaggedHeadLength;
    for (std::int64_t j = 0; j < count; ++j) {
        const unsigned char* w = in.peek(block, 6);
        if (!w) return 0;
        const int id = le16(w);
        if (id < 1 || id > kMaxCurveId) return 0;
        block += 6 + 2 * points;
    }
    // The loop looks at block headers only, so a last block whose points would run past the end of
    // the file is caught here.
    return block <= in.size() ? block - at : 0;
}

// The size of the whole record that starts at `at`, 0 when none does.
std::int64_t whole_record_size(StatInput& in, std::int64_t at) {
    std::int64_t size = 0;
    if (in.checked(at, size)) return size;
    if (const unsigned char* kind = in.peek(at, 2))
        size =
            is_tagged_kind(le16(kind)) ? check_tagged(in, at, le16(kind)) : check_untagged(in, at);
    // A size of 0 is handed over as well: the searches after damage ask for the same places more
    // than once, and a failed check need not be repeated either.
    in.keep_check(at, size);
    return size;
}

// The size of the record at `at` inside a stretch the type list found whole
// (up to `known_end`): a tagged record's own length, its blocks not walked
// again. The same bytes are asked of `in` as the full check asks, so the
// reads are the same. 0 where the full check must tell.
std::int64_t known_record_size(StatInput& in, std::int64_t at, std::int64_t known_end) {
    std::int64_t size = 0;
    if (in.checked(at, size)) return size;
    const unsigned char* kind = in.peek(at, 2);
    if (!kind || !is_tagged_kind(le16(kind))) return 0;
    const unsigned char* h = in.peek(at, kTaggedHeadLength + 4);
    if (!h) return 0;
    const std::int64_t length = le16(h + 2);
    if (length < kTaggedMinLength || at + length > known_end || !in.peek(at, length)) return 0;
    in.keep_check(at, length);
    return length;
}

bool tagged_at(StatInput& in, std::int64_t at) {
    const unsigned char* kind = in.peek(at, 2);
    return kind && is_tagged_kind(le16(kind));
}

// An untagged record without curves is no more than 30 bytes of text: as
// likely inside a result text as a record of its own.
bool untagged_without_curves(StatInput& in, std::int64_t at) {
    const unsigned char* h = in.peek(at, kUntaggedHeadLength);
    return h && !is_tagged_kind(le16(h)) && le16(h + 28) == 0;
}

// The whole record at `at` is followed by the end of the file (zero bytes
// before it) or by another whole record that proves itself.
bool followed_well(StatInput& in, std::int64_t at, std::int64_t size) {
    const std::int64_t next = skip_padding(in, at + size);
    return next >= in.size() ||
           (whole_record_size(in, next) > 0 && !untagged_without_curves(in, next));
}

// The first place in [from, to) where reading can go on after damage: a
// whole record followed well. With `lone_tagged` also a whole tagged record
// followed by damage, when no such place lies inside it: two torn records
// around one whole record keep it.
std::int64_t find_resync(StatInput& in, std::int64_t from, std::int64_t to, bool lone_tagged) {
    for (std::int64_t q = from; q < to; ++q) {
        // A run of zero bytes is jumped in one go and may lead past `to`, so the bound is tested
        // again.
        q = skip_padding(in, q);
        if (q >= to) break;
        const std::int64_t size = whole_record_size(in, q);
        if (size == 0 || untagged_without_curves(in, q)) continue;
        if (followed_well(in, q, size)) return q;
        // Only a tagged record may stand alone, since its blocks had to end exactly on its stated
        // length; an untagged one has no length to agree with. The inner search passes false, so
        // the recursion goes one level deep.
        if (lone_tagged && tagged_at(in, q) && find_resync(in, q + 1, q + size, false) < 0)
            return q;
    }
    return -1;
}

// The frame of a whole record (its head is in the read buffer since the
// check); the reading position after the frame.
void read_frame(StatInput& in, std::int64_t at, std::int64_t size, StatFrame& f) {
    f.start = at;
    f.size = size;
    // A file cut short since its check reads as zero bytes, as a read would.
    static const unsigned char kNone[kUntaggedHeadLength] = {};
    const unsigned char* head = in.peek(at, 2);
    f.kind = head ? le16(head) : 0;
    f.tagged = is_tagged_kind(f.kind);
    if (f.tagged) {
        head = in.peek(at, kTaggedHeadLength);
        if (!head) head = kNone;
        f.length = le16(head + 2);
        // Both layouts begin with 12 name characters and the 10 of the stamp, so text + 12 is the
        // stamp whatever the kind. A tagged record has two characters more.
        std::memcpy(f.text, head + 4, 24);
        f.text[24] = 0;
        in.seek(at + kTaggedHeadLength);
        return;
    }
    head = in.peek(at, kUntaggedHeadLength);
    if (!head) head = kNone;
    std::memcpy(f.text, head, 22);
    f.text[22] = 0;
    // The check lets the first byte be anything but zero. One that is neither letter nor digit
    // becomes '!', so names that differ only in such a first character are listed as one type.
    if (!is_alnum_ascii(static_cast<unsigned char>(f.text[0]))) f.text[0] = '!';
    // Start frequency, end frequency, points and number of curves: the same four words
    // read_freq_header takes from a tagged record.
    for (int i = 0; i < 4; ++i) f.header[i] = le16(head + 22 + 2 * i);
    in.seek(at + kUntaggedHeadLength);
}

}  // namespace

// Inside a stretch known to be whole, a tagged record's own length is enough, or else a full check
// that ends within the stretch. Outside it, what follows the record counts too. f.start can lie
// behind `at`, as zero bytes before the item are passed.
StatItem read_stat_item(StatInput& in, std::int64_t at, StatFrame& f, std::int64_t known_end) {
    f = StatFrame{};
    const std::int64_t p = skip_padding(in, at);
    if (p >= in.size()) return StatItem::end;
    if (p < known_end) {
        if (const std::int64_t size = known_record_size(in, p, known_end); size > 0) {
            read_frame(in, p, size, f);
            return StatItem::record;
        }
    }
    const std::int64_t size = whole_record_size(in, p);
    if (size > 0 && p + size <= known_end) {
        read_frame(in, p, size, f);
        return StatItem::record;
    }
    std::int64_t resync = -1;
    if (size > 0) {
        // A record cut short can still claim a length that fits by chance:
        // then the records it swallowed start inside it.
        if (followed_well(in, p, size) || (resync = find_resync(in, p + 1, p + size, false)) < 0) {
            // Either the record is followed well, or nothing better starts inside it. In the
            // second case the record stands, and the damage behind it is the next item read.
            read_frame(in, p, size, f);
            return StatItem::record;
        }
    } else {
        // Nothing whole starts at p, so the search runs to the end of the file and, unlike the one
        // above, also takes a tagged record that stands alone between damage.
        resync = find_resync(in, p + 1, in.size(), true);
    }
    // The damage reaches to the place found or, without one, to the end of the file. If a record
    // at 1000 claims 400 bytes but a well followed one starts at 1150, the stretch is start 1000,
    // size 150, and the next read begins on the record at 1150.
    f.start = p;
    f.size = (resync < 0 ? in.size() : resync) - p;
    f.damaged = true;
    return StatItem::damaged;
}

// `at` moves over damage only. When a record is found it stays where it was, so the caller must go
// on from f.start + f.size or it gets the same record again. `end` bounds where a read may begin;
// the record itself can reach past it.
bool next_whole_stat_record(StatInput& in, std::int64_t end, std::int64_t& at, StatFrame& f,
                            std::int64_t known_end) {
    for (;;) {
        if (at >= end) return false;
        const StatItem item = read_stat_item(in, at, f, known_end);
        if (item == StatItem::end) return false;
        if (item == StatItem::record) return true;
        note_damaged_record(f.start, f.size);
        at = f.start + f.size;
    }
}

// Brings the type's name into the form a record holds it in: "AB" becomes AB and ten blanks, so
// that stat_name_matches can compare 12 bytes at once. A longer name is cut at 12 characters.
void stat_type_name12(const LoadedType& loaded, char out[13]) {
    std::memset(out, ' ', 12);
    out[12] = 0;
    const char* name = loaded.type_name[0];
    const auto n = static_cast<std::size_t>(bounded_length(name, 12));
    std::memcpy(out, name, n);
}

// The flag has no part in it, since the name stands first in the text of both layouts.
bool stat_name_matches(const char* text, bool, const char* name12) {
    return std::memcmp(text, name12, 12) == 0;
}

// Makes one number that orders stamps: characters 4 and 5 weigh most, then the first four, then
// the last four. "0315240930" gives 24 * 100000000 + 315 * 10000 + 930 = 2403150930, more than a
// signed 32-bit number holds, hence the LL.
std::int64_t stat_date_key(const char* stamp) {
    return digits_value(stamp + 4, 2) * 100000000LL + digits_value(stamp, 4) * 10000LL +
           digits_value(stamp + 6, 4);
}

bool stat_number_in_range(const char* serial, bool all_records) {
    const int n = bounded_length(serial, 16);
    // `all_records` decides only for serials that are not 8 or 16 characters long, an empty one
    // among them. A serial of either length is held against the range even when all records are
    // wanted.
    if (n != 8 && n != 16) return all_records;
    const std::int64_t v = digits_value(serial, n);
    // The limits are read with as many characters as the serial has: an 8-character serial is
    // compared with the first 8 of each limit.
    return digits_value(u.select_number[0], n) <= v && v <= digits_value(u.select_number[1], n);
}

// ---- block readers ----------------------------------------------------------

int read_stat_number_block(StatInput& in, StatHandOver& h) {
    // h.state tells the next reader how to go on: 0 read a fresh header, 1 the section is left, 2
    // use the header held in h. The return value is the number of characters read or passed over,
    // 0 without such a block.
    unsigned char tag = 0;
    if (!in.u16(u.stat_number_length) || !in.read_exact(&tag, 1)) {
        h.state = 1;
        return 0;
    }
    const int length = u.stat_number_length;
    if ((length == 11 || length == 19) && tag == kSerialTag) {
        // The length counts its own word and the tag: 11 - 3 = 8 characters, 19 - 3 = 16.
        const int n = length == 11 ? 8 : 16;
        std::memset(u.stat_serial_text, 0, sizeof u.stat_serial_text);
        if (!in.read_exact(u.stat_serial_text, n)) {
            // A serial read in part must not stay, or the callers would hold it against the number
            // range.
            std::memset(u.stat_serial_text, 0, sizeof u.stat_serial_text);
            h.state = 1;
            return 0;
        }
        return n;
    }
    // The block is no serial, yet its header is already taken from the stream. It is held in h for
    // the next reader when it belongs to a result block or is a marker; otherwise the section
    // counts as left.
    h.state = 1;
    h.held_length = static_cast<std::int16_t>(length);
    h.tag = tag;
    if ((one_of(length, kHandedOnResultLengths) && tag == kResultTag) || is_marker(length, tag))
        h.state = 2;
    if (h.state == 1 && (length == 11 || length == 19)) {
        const int n = length == 11 ? 8 : 16;
        // A block of a serial's length under another tag is passed over. Its characters are in the
        // return value, but stat_serial_text is not written, so the callers clear it beforehand.
        in.skip(n);
        h.state = 0;
        return n;
    }
    return 0;
}

namespace {

// The header of the block for the next reader: the one held for it, or a
// fresh one read into `length_word`. False when the section was left.
bool next_block_header(StatInput& in, StatHandOver& h, std::uint16_t& length_word, int& length,
                       unsigned char& tag) {
    // State 1 lasts for the rest of the record: no reader sets it back, so after a broken block
    // nothing further in the section is taken for a header.
    if (h.state == 1) return false;
    if (h.state == 2) {
        // A held header does not touch length_word, so here only `length` and `tag` describe the
        // block. The state stays 2 until a reader takes the block.
        length = h.held_length;
        tag = h.tag;
        return true;
    }
    if (!in.u16(length_word) || !in.read_exact(&tag, 1)) {
        h.state = 1;
        return false;
    }
    length = length_word;
    return true;
}

}  // namespace

// Without a result block the text is cleared, so none is left over from the record before.
// `selected` can drop to 0 here but is never raised.
void read_stat_result_block(StatInput& in, StatHandOver& h, int& selected, int mode) {
    constexpr int kTextSize = sizeof u.stat_result_text;
    int length;
    unsigned char tag;
    if (!next_block_header(in, h, u.stat_result_length, length, tag)) {
        std::memset(u.stat_result_text, 0, kTextSize);
        return;
    }
    if (is_result_length(length) && tag == kResultTag) {
        h.state = 0;
        u.stat_verdict_wide = is_wide_result_length(length) ? 1 : 0;
        u.stat_result_kind = static_cast<std::int16_t>(length);
        u.stat_result_text[0] = static_cast<char>(tag);
        // The buffer holds 185 text bytes; a longer block's rest is passed over.
        const int text = length - 3;
        const int keep = std::min(text, kTextSize - 1);
        const int got =
            static_cast<int>(std::max<std::int64_t>(in.read(u.stat_result_text + 1, keep), 0));
        if (got != keep) h.state = 1;
        // Only what the read left is cleared: a record's text is read whole.
        std::memset(u.stat_result_text + 1 + got, 0, static_cast<std::size_t>(kTextSize - 1 - got));
        in.skip(text - keep);
        if (mode >= 0 && mode <= 2 && g_utility.select_verdict != 0) {
            const int last = u.stat_verdict_wide ? 22 : 20;
            bool failed = false;
            // Index 0 holds the tag, so index 11 is the 11th character of the text. A '1' from
            // there to 20, or to 22 in the wide layout, is a failure; select_verdict 1 drops
            // records that have one, 2 those that have none.
            for (int p = 11; p <= last; ++p) failed = failed || u.stat_result_text[p] == '1';
            if ((u.select_verdict == 1 && failed) || (u.select_verdict == 2 && !failed))
                selected = 0;
        }
        return;
    }
    std::memset(u.stat_result_text, 0, kTextSize);
    if (h.state == 2) return;
    h.state = 1;
    h.held_length = static_cast<std::int16_t>(length);
    h.tag = tag;
    // A marker is passed and the next reader takes a fresh header right behind it. Any other
    // foreign block closes the section.
    if (is_marker(length, tag)) h.state = 0;
}

void read_stat_header_block(StatInput& in, StatHandOver& h, int& selected, int mode) {
    // Cleared before the first return, so a record without this block has no flag set instead of
    // those of the record before.
    std::memset(u.stat_sens_flags, 0, sizeof u.stat_sens_flags);
    int length;
    unsigned char tag;
    if (!next_block_header(in, h, u.stat_sens_length, length, tag)) return;
    if (length != kReferenceBlockLength || tag != kReferenceTag) return;
    h.state = 0;
    // Four flag bytes and three doubles, 4 + 24 = 28. The doubles start at byte 4 of a plain byte
    // array and are copied out, as they need not be aligned for direct use.
    unsigned char body[28];
    if (!in.read_exact(body, sizeof body)) {
        h.state = 1;
        return;
    }
    // The tag takes place 0, so the flags lie at 1 to 4, the channel ids by which block_differs
    // looks them up.
    u.stat_sens_flags[0] = tag;
    std::memcpy(u.stat_sens_flags + 1, body, 4);
    double sens[3];
    std::memcpy(sens, body + 4, sizeof sens);
    // Mode 3 makes the record's sensitivities the settings. Modes 0 to 2 want them exactly equal
    // and otherwise set 0, so the record is left out and not counted as a miss. The negated ==
    // also refuses a value that is not a number.
    if (mode == 3) {
        for (int i = 0; i < 3; ++i) g_settings.mic_sensitivity[i] = sens[i];
    } else if (mode >= 0 && mode <= 2) {
        for (int i = 0; i < 3; ++i)
            if (!(sens[i] == g_settings.mic_sensitivity[i])) selected = 0;
    }
}

// ---- curve blocks -----------------------------------------------------------

namespace {

// These ids have a header layout of their own only in kinds 31 and kStatDataVersion; in other
// kinds read_stat_curves treats the same ids as channels.
bool is_extended_id(int id) {
    return id == 6 || id == 7 || id == 9 || id == 11;
}

// Writes one block header of the reference record into the type's set-up. A block can only switch
// its group on, so clear_reference must have switched them all off before the first block.
void set_reference_from_block(LoadedType& loaded, const StatFrame& f, const std::uint16_t* w,
                              bool channel, bool two_sets, std::int16_t count) {
    TypeSetup& t = loaded.setup;
    const int id = w[0];
    const auto s16 = [&](int i) { return static_cast<std::int16_t>(w[i]); };
    if (channel) {
        if (id < 1 || id > GROUP_COUNT) return;
        const int g = id - 1;
        t.group_enabled[0][g] = 1;
        if (g < 7) {
            t.lin_log[0][g] = s16(1);
            t.channel_gain[0][g] = s16(2);
        }
        if (g == GROUP_C2) loaded.c2_available[0] = 1;
        if (f.kind == kStatDataVersion) {
            // The ids are not in the order of the names: 2 goes to F2, 4 to F4 and 5 to F3.
            if (id == 2) t.F2_GAIN[0][0] = s16(5);
            if (id == 4) t.F4_GAIN[0][0] = s16(5);
            if (id == 5) t.F3_GAIN[0][0] = s16(5);
        }
        if (u.no_smoothing == 1 && two_sets) {
            if (id == 2) t.F2_DISP[0] = s16(4);
            if (id == 4) t.F4_DISP[0] = s16(4);
            if (id == 5) t.F3_DISP[0] = s16(4);
        }
        return;
    }
    // Keeps the eight header words and, at index 8, the record's number of curves, which
    // block_differs compares with that of later records.
    auto keep = [&](std::int16_t* ref) {
        for (int i = 0; i < 8; ++i) ref[i] = s16(i);
        ref[8] = count;
    };
    switch (id) {
        case 6:
            t.group_enabled[0][GROUP_PHASE] = 1;
            t.P_ON[0][0] = 1;
            t.P_STARTPT[0][0] = s16(1);
            t.P_ENDPT[0][0] = s16(2);
            t.smooth_d[0][0][GROUP_PHASE] = s16(3);
            t.P_CH[0][0] = s16(4);
            t.P_SCALE[0][0] = s16(5);
            t.P_ST2XPT[0][0] = s16(6);
            t.P_ST4XPT[0][0] = s16(7);
            keep(u.stat_phase_ref);
            break;
        case 7:
            t.group_enabled[0][GROUP_THD] = 1;
            t.T_ON[0][0] = 1;
            t.lin_log[0][GROUP_THD] = s16(1);
            t.channel_gain[0][GROUP_THD] = s16(2);
            t.smooth_d[0][0][GROUP_THD] = s16(3);
            t.T_DISP[0][0] = s16(4);
            t.T_CH[0][0] = s16(5);
            t.T_IN[0][0] = s16(6);
            t.T_GAIN[0][0] = s16(7);
            keep(u.stat_thd_ref);
            break;
        case 9:
            t.group_enabled[0][GROUP_BL] = 1;
            t.B_ON[0][0] = 1;
            t.B_STARTPT[0][0] = s16(1);
            t.B_ENDPT[0][0] = s16(2);
            t.smooth_d[0][0][GROUP_BL] = s16(3);
            t.B_CH[0][0] = s16(5);
            // With 7 or more the type keeps the B_GAIN it had.
            if (s16(7) < 7) t.B_GAIN[0][0] = s16(7);
            keep(u.stat_bl_ref);
            break;
        case 11:
            t.group_enabled[0][GROUP_R23] = 1;
            t.R23_ON[0][0] = 1;
            t.R23_START[0][0] = s16(1);
            t.R23_END[0][0] = s16(2);
            t.smooth_d[0][0][GROUP_R23] = s16(3);
            t.R23_CH[0][0] = s16(5);
            t.R23_IN[0][0] = s16(6);
            keep(u.stat_r23_ref);
            break;
        default:
            break;
    }
}

// True at the first value that does not fit the reference set-up. Word 3 of an extended block, its
// smoothing, is not compared, so records that differ only there still belong together.
bool block_differs(const LoadedType& loaded, const StatFrame& f, const std::uint16_t* w,
                   bool channel, std::int16_t count) {
    const TypeSetup& t = loaded.setup;
    const int id = w[0];
    const auto s16 = [&](int i) { return static_cast<std::int16_t>(w[i]); };
    if (channel) {
        if (id < 1 || id > GROUP_COUNT) return true;
        const int g = id - 1;
        // A channel the reference record did not have is a difference in itself.
        if (!t.group_enabled[0][g]) return true;
        // The reference block's SPL flags cover channels A to D.
        if (f.tagged && id <= 4 &&
            (u.stat_sens_flags[id] == 1 ? 1 : 0) != (t.spl_scale[0][g] == 1 ? 1 : 0))
            return true;
        if (g < 7 && (s16(1) != t.lin_log[0][g] || s16(2) != t.channel_gain[0][g])) return true;
        if (f.kind == kStatDataVersion) {
            if (id == 2 && s16(5) != t.F2_GAIN[0][0]) return true;
            if (id == 4 && s16(5) != t.F4_GAIN[0][0]) return true;
        }
        return false;
    }
    switch (id) {
        case 6:
            return t.P_STARTPT[0][0] != s16(1) || t.P_ENDPT[0][0] != s16(2) ||
                   t.P_SCALE[0][0] != s16(5) || t.P_ST2XPT[0][0] != s16(6) ||
                   t.P_ST4XPT[0][0] != s16(7) || count != u.stat_phase_ref[8];
        case 7: {
            // The gain compared is that of the group T_IN names, not the one stored under
            // GROUP_THD. The test keeps the index within 0 to 6; outside it -1 stands in.
            const int in = t.T_IN[0][0];
            const int gain = in >= 0 && in < 7 ? t.channel_gain[0][in] : -1;
            return gain != s16(2) || t.T_DISP[0][0] != s16(4) || t.T_CH[0][0] != s16(5) ||
                   t.T_IN[0][0] != s16(6) ||
                   (f.kind == kStatDataVersion && t.T_GAIN[0][0] != s16(7)) ||
                   count != u.stat_thd_ref[8];
        }
        case 9:
            return t.B_STARTPT[0][0] != s16(1) || t.B_ENDPT[0][0] != s16(2) ||
                   t.B_CH[0][0] != s16(5) || count != u.stat_bl_ref[8];
        case 11:
            return t.R23_START[0][0] != s16(1) || t.R23_END[0][0] != s16(2) ||
                   t.R23_CH[0][0] != s16(5) || t.R23_IN[0][0] != s16(6) ||
                   count != u.stat_r23_ref[8];
        default:
            return true;
    }
}

}  // namespace

bool read_stat_curves(LoadedType& loaded, StatInput& in, const StatFrame& f, std::int64_t at,
                      int& selected, bool reference, bool compare) {
    // stat_freq_header must hold this record's header before the call. The points are not tested
    // against MAX_POINTS again here, although that many are copied into input_data.
    const int points = u.stat_freq_header[2];
    const int count = u.stat_freq_header[3];
    const auto count16 = static_cast<std::int16_t>(count);
    const int hs = stat_block_header_size(f.kind, f.tagged);
    const std::int64_t record_end = f.start + f.size;
    unsigned char head[20];
    for (int j = 0; j < count; ++j) {
        const std::int64_t block_at = at;
        // Every block is sought from its computed start, so it does not matter how much of the one
        // before was read, and the points of curves not wanted stay unread.
        in.seek(block_at);
        if (!in.read_exact(head, hs)) return false;
        std::uint16_t w[10] = {};
        // Ten words for kStatDataVersion, nine for 30 and 31, four for 21 and three untagged. The
        // rest of w stays 0, so every index used below has a defined value.
        const int words = f.tagged && f.kind != 21 ? (f.kind == kStatDataVersion ? 10 : 9) : hs / 2;
        for (int i = 0; i < words; ++i) w[i] = le16(head + 2 * i);
        const int id = w[0];
        const bool extended = (f.kind == 31 || f.kind == kStatDataVersion) && is_extended_id(id);
        const bool channel = !extended;
        const bool two_sets = f.tagged && w[3] != 0;
        std::int64_t end = block_at + hs + 2LL * points * (two_sets ? 2 : 1);
        // Blocks before this one have already changed the set-up or input_data. A caller that gets
        // false must treat both as half written; find_first_stat_record clears the reference for
        // this reason.
        if (end > record_end) return false;
        // Only the first kStatMaxBlocks headers are kept. Later blocks are still checked, and
        // their curves are copied.
        if (j < kStatMaxBlocks) {
            u.stat_block_ids[j] = static_cast<std::int16_t>(id);
            const int kept =
                f.kind == kStatDataVersion ? 6 : (f.tagged && f.kind != 21 ? 5 : hs / 2);
            for (int i = 0; i < 6; ++i)
                u.stat_curve_headers[j][i] = i < kept ? static_cast<std::int16_t>(w[i]) : 0;
        }
        if (channel && f.tagged && f.kind != 21 && j < SYSTEM_COUNT * 7) {
            // In a channel block the double follows the kept words: byte 12 after six of them,
            // byte 10 after five. Extended blocks use the same bytes as plain words, so they are
            // left out here.
            const int at_double = f.kind == kStatDataVersion ? 12 : 10;
            std::memcpy(&u.spl_correction[j], head + at_double, sizeof(double));
        }
        if (reference) {
            set_reference_from_block(loaded, f, w, channel, two_sets, count16);
            if (two_sets) ++u.stat_two_variant_count;
        } else if (compare && block_differs(loaded, f, w, channel, count16)) {
            // The walk goes on to the last block, but no further curve is copied. Curves of the
            // blocks before the difference are already in input_data, so its content counts only
            // when `selected` ends as 1.
            selected = 2;
        }
        if (selected == 1 && id >= 1 && id <= GROUP_COUNT && loaded.curves.input_data) {
            // When no_smoothing is 1 the second set is the one wanted, so the first is passed
            // over: 400 bytes with 200 points.
            if (two_sets && u.no_smoothing == 1) in.skip(2LL * points);
            // Straight from the read buffer: every included record's curves
            // pass here.
            if (points > 0) {
                const unsigned char* raw = in.peek(in.tell(), 2LL * points);
                if (!raw) return false;
                in.skip(2LL * points);
                // Each id has a fixed place whatever the order in the file: id 3 starts at 2 *
                // INPUT_BLOCK.
                std::int16_t* dst = loaded.curves.input_data + (id - 1) * INPUT_BLOCK;
                // The file stores words low byte first, so a little-endian machine can copy them
                // as they are; another has to put each one together.
                if constexpr (std::endian::native == std::endian::little) {
                    std::memcpy(dst, raw, 2 * static_cast<std::size_t>(points));
                } else {
                    for (int i = 0; i < points; ++i)
                        dst[i] = static_cast<std::int16_t>(le16(raw + 2 * i));
                }
            }
        }
        at = end;
    }
    u.stat_record_size = at - f.start;
    return true;
}

// ---- scans ----------------------------------------------------------------------

namespace {

bool date_at_least(const char* stamp) {
    return stat_date_key(stamp) >= stat_date_key(u.select_date[0]);
}
bool date_at_most(const char* stamp) {
    return stat_date_key(stamp) <= stat_date_key(u.select_date[1]);
}

void keep_frame(const StatFrame& f) {
    u.stat_record_kind = f.kind;
    u.stat_record_length = f.length;
    std::memcpy(u.stat_record_text, f.text, sizeof u.stat_record_text);
}

// Section words and the three blocks of a tagged record; the frequency header
// into the read buffer. False when the frame is damaged.
bool read_tagged_blocks(StatInput& in, const StatFrame& f, int& selected, int mode,
                        int reference_mode, bool number_test) {
    // The three readers must run in file order, as each leaves the stream and `h` ready for the
    // next. They go on even when `selected` has dropped to 0, so the texts left in g_utility are
    // this record's.
    in.seek(f.start + kTaggedHeadLength);
    if (!in.u16(u.stat_block_count) || !in.u16(u.stat_section_length)) return false;
    // Tested here although check_tagged does so too: inside a stretch known to be whole a record
    // comes with only its length checked.
    if (u.stat_section_length < 4 ||
        kTaggedHeadLength + u.stat_section_length + 8 > static_cast<int>(f.length))
        return false;
    StatHandOver h;
    std::memset(u.stat_serial_text, 0, sizeof u.stat_serial_text);
    read_stat_number_block(in, h);
    const bool numbered = u.stat_serial_text[0] != 0;
    if (number_test && !stat_number_in_range(u.stat_serial_text, u.select_all_records == 1))
        selected = 0;
    if (number_test && !numbered && u.select_all_records != 1) selected = 0;
    read_stat_result_block(in, h, selected, mode);
    read_stat_header_block(in, h, selected, reference_mode);
    return true;
}

// A sweep no rate can play: the type's frequencies would take it as a
// reference set-up and the curves' frequency grid could not be planned.
bool freq_header_is_playable(const std::uint16_t h[4]) {
    return h[0] >= 5 && h[0] <= kHighestStartFreq && h[1] <= 50000 && h[0] < h[1] && h[2] >= 1 &&
           h[2] <= MAX_POINTS;
}

bool read_freq_header(StatInput& in, std::int64_t at) {
    in.seek(at);
    unsigned char b[8];
    if (!in.read_exact(b, 8)) return false;
    for (int i = 0; i < 4; ++i) u.stat_freq_header[i] = le16(b + 2 * i);
    return true;
}

// Also needed when a reference record fails halfway, to take back the groups its first blocks
// switched on.
void clear_reference(LoadedType& loaded) {
    TypeSetup& t = loaded.setup;
    std::memset(u.stat_serial_text, 0, sizeof u.stat_serial_text);
    for (int g = 0; g < GROUP_COUNT; ++g) t.group_enabled[0][g] = 0;
    loaded.c2_available[0] = 0;
    t.P_ON[0][0] = t.T_ON[0][0] = t.B_ON[0][0] = t.R23_ON[0][0] = 0;
    u.stat_two_variant_count = 0;
}

// The next whole record of the type named `name12` or, where the type list
// does not tell where its records lie, of any type. When the way passes the
// last record of the file, its frame is kept (and its start in
// `last_record`), as reading every record would have left them.
bool next_record_of_type(StatInput& in, const char* name12, std::int64_t end_offset,
                         std::int64_t& offset, StatFrame& f, std::int64_t* last_record = nullptr) {
    std::int64_t known_end, passed;
    offset = stat_index_seek(in, name12, offset, known_end, passed);
    if (passed >= 0) {
        StatFrame last;
        // With the whole file given as known, the record is not judged by what follows it.
        if (read_stat_item(in, passed, last, in.size()) == StatItem::record) {
            keep_frame(last);
            if (last_record) *last_record = passed;
        }
    }
    // The record found may be of another type, so the callers still compare the name.
    return next_whole_stat_record(in, end_offset, offset, f, known_end);
}

bool next_step_frame(StatInput& in, const char* name12, std::int64_t end_offset,
                     std::int64_t& offset, StatFrame& f) {
    if (!next_record_of_type(in, name12, end_offset, offset, f)) return false;
    keep_frame(f);
    return true;
}

// Name and the upper date bound (`last`, its key): the lower one was passed
// by the type scan, and the file is in the order the run appended it.
int step_candidate(const StatFrame& f, const char* name, std::int64_t last) {
    return stat_name_matches(f.text, f.tagged, name) && stat_date_key(f.text + 12) <= last ? 1 : 0;
}

}  // namespace

std::int64_t find_first_stat_record(LoadedType& loaded, StatInput& in, std::int64_t& next_offset,
                                    std::int64_t& record_offset, int kind,
                                    std::int64_t& section_offset) {
    // Cleared before the search, so that groups of an earlier reference do not stay on when none
    // is found. The return value is the file's size when a record was taken and -1 otherwise.
    clear_reference(loaded);
    if (!in.is_open()) return -1;
    char name[13];
    stat_type_name12(loaded, name);
    std::int64_t at = 0;
    StatFrame f;
    while (next_record_of_type(in, name, in.size(), at, f, &record_offset)) {
        // Set for each record seen, not only the one taken: after a search without success it
        // holds the last one.
        record_offset = f.start;
        keep_frame(f);
        const char* stamp = f.text + 12;
        const bool candidate = stat_name_matches(f.text, f.tagged, name) && date_at_least(stamp) &&
                               date_at_most(stamp);
        int selected = candidate ? 1 : 0;
        if (candidate && f.tagged) {
            // The verdict is tested by `kind`, but the reference block is read in mode 3, which
            // sets the sensitivities later records are compared with.
            if (!read_tagged_blocks(in, f, selected, kind, 3, true)) {
                note_damaged_record(f.start, f.size);
                selected = 0;
            }
        } else if (candidate && u.select_all_records != 1) {
            // Untagged records have no number and no result to test, so they are taken only when
            // all records are wanted.
            selected = 0;
        }
        if (selected == 1) {
            std::int64_t curves_at;
            if (f.tagged) {
                section_offset = f.start + kTaggedHeadLength;
                curves_at = f.start + kTaggedHeadLength + u.stat_section_length;
                if (!read_freq_header(in, curves_at)) break;
                curves_at += 8;
            } else {
                std::memcpy(u.stat_freq_header, f.header, sizeof f.header);
                curves_at = f.start + kUntaggedHeadLength;
            }
            if (!freq_header_is_playable(u.stat_freq_header)) {
                note_damaged_record(f.start, f.size);
                selected = 0;
            } else {
                TypeSetup& t = loaded.setup;
                t.START_FREQ[0] = static_cast<std::int16_t>(u.stat_freq_header[0]);
                // The end may go up to 50000, more than int16_t holds (32767), so it is stored
                // without the cast the other two get.
                t.END_FREQ[0] = u.stat_freq_header[1];
                t.POINT[0] = static_cast<std::int16_t>(u.stat_freq_header[2]);
                for (int c = 0; c < 4; ++c) {
                    t.group_enabled[0][c] = 0;
                    // These flags come from the reference block, not from the curve headers.
                    // block_differs later compares them in the same form, 1 or 0.
                    if (f.tagged) t.spl_scale[0][c] = u.stat_sens_flags[c + 1] == 1 ? 1 : 0;
                }
                if (read_stat_curves(loaded, in, f, curves_at, selected, true, false)) {
                    next_offset = f.start + f.size;
                    u.stat_record_size = f.size;
                    return in.size();
                }
                note_damaged_record(f.start, f.size);
                clear_reference(loaded);
                selected = 0;
            }
        }
        at = f.start + f.size;
    }
    next_offset = in.size();
    return -1;
}

namespace {

// Steps the candidates after `offset` until `judge` takes one (leaves its
// `selected` at 1). A judge that returns false ends the scan; 2 is a miss.
template <class Judge>
int scan_records(const LoadedType& loaded, StatInput& in, std::int64_t end_offset,
                 std::int64_t& offset, std::int64_t& record_offset, Judge judge) {
    // The result is 0 when a record was taken and 1 when the scan is over.
    if (!in.is_open()) return 1;
    char name[13];
    stat_type_name12(loaded, name);
    const std::int64_t last = stat_date_key(u.select_date[1]);
    StatFrame f;
    for (;;) {
        if (!next_step_frame(in, name, end_offset, offset, f)) return 1;
        const std::int64_t next = f.start + f.size;
        int selected = step_candidate(f, name, last);
        if (selected && !judge(f, selected)) return 1;
        // A record that reaches past end_offset is neither taken nor counted as a miss, and
        // `offset` stays in front of it, so a call with a larger end meets it again.
        if (next > end_offset) return 1;
        // Moved before the record is given out, so the next call goes on behind it.
        offset = next;
        if (selected == 1) {
            record_offset = f.start;
            u.stat_record_size = f.size;
            return 0;
        }
        if (selected == 2) ++u.stat_miss_count;
    }
}

}  // namespace

int scan_next_stat_record(LoadedType& loaded, StatInput& in, std::int64_t end_offset,
                          std::int64_t& offset, std::int64_t& record_offset, int kind,
                          std::int64_t& section_offset) {
    return scan_records(
        loaded, in, end_offset, offset, record_offset, [&](const StatFrame& f, int& selected) {
            std::int64_t curves_at = 0;
            if (f.tagged) {
                if (!read_tagged_blocks(in, f, selected, kind, kind, true)) {
                    note_damaged_record(f.start, f.size);
                    selected = 0;
                } else if (selected == 1) {
                    section_offset = f.start + kTaggedHeadLength;
                    curves_at = f.start + kTaggedHeadLength + u.stat_section_length;
                    if (!read_freq_header(in, curves_at)) return false;
                    curves_at += 8;
                }
            } else {
                if (u.select_all_records != 1) selected = 0;
                std::memcpy(u.stat_freq_header, f.header, sizeof f.header);
                curves_at = f.start + kUntaggedHeadLength;
            }
            // Must come before read_stat_curves, which copies this many points for each curve.
            if (selected == 1 && u.stat_freq_header[2] > MAX_POINTS) {
                note_damaged_record(f.start, f.size);
                selected = 0;
            }
            if (selected == 1) {
                const TypeSetup& t = loaded.setup;
                // Start, end and points must equal the reference's, compared as the 16-bit words
                // the file holds. Another sweep makes the record a miss, not a damaged one.
                if (u.stat_freq_header[0] != static_cast<std::uint16_t>(t.START_FREQ[0]) ||
                    u.stat_freq_header[1] != static_cast<std::uint16_t>(t.END_FREQ[0] & 0xFFFF) ||
                    u.stat_freq_header[2] != static_cast<std::uint16_t>(t.POINT[0])) {
                    selected = 2;
                } else if (!read_stat_curves(loaded, in, f, curves_at, selected, false, true)) {
                    note_damaged_record(f.start, f.size);
                    selected = 0;
                }
            }
            return true;
        });
}

bool reread_stat_curves(LoadedType& loaded, StatInput& in, std::int64_t at) {
    StatFrame f;
    // A record the selection found whole: its own length is taken, and what
    // follows it is not looked at again.
    if (read_stat_item(in, at, f, in.size()) != StatItem::record || f.start != at) return false;
    std::int64_t curves_at = f.start + kUntaggedHeadLength;
    if (f.tagged) {
        std::uint16_t blocks = 0, section = 0;
        in.seek(f.start + kTaggedHeadLength);
        if (!in.u16(blocks) || !in.u16(section)) return false;
        curves_at = f.start + kTaggedHeadLength + section;
        if (!read_freq_header(in, curves_at)) return false;
        curves_at += 8;
    } else {
        std::memcpy(u.stat_freq_header, f.header, sizeof f.header);
    }
    // Starts at 1 with comparing off, so the curves are copied without a look at the set-up. They
    // replace what input_data held.
    int selected = 1;
    return read_stat_curves(loaded, in, f, curves_at, selected, false, false) && selected == 1;
}

// Copies what rereading a record overwrites in g_utility, so a caller can read an earlier record
// with reread_stat_curves and then put the state back. The curves in input_data are not part of
// it.
StatReadBuffers keep_stat_read_buffers() {
    StatReadBuffers b;
    std::memcpy(b.freq_header, u.stat_freq_header, sizeof b.freq_header);
    std::memcpy(b.curve_headers, u.stat_curve_headers, sizeof b.curve_headers);
    std::memcpy(b.block_ids, u.stat_block_ids, sizeof b.block_ids);
    std::memcpy(b.spl_correction, u.spl_correction, sizeof b.spl_correction);
    b.record_size = u.stat_record_size;
    return b;
}

void restore_stat_read_buffers(const StatReadBuffers& b) {
    std::memcpy(u.stat_freq_header, b.freq_header, sizeof b.freq_header);
    std::memcpy(u.stat_curve_headers, b.curve_headers, sizeof b.curve_headers);
    std::memcpy(u.stat_block_ids, b.block_ids, sizeof b.block_ids);
    std::memcpy(u.spl_correction, b.spl_correction, sizeof b.spl_correction);
    u.stat_record_size = b.record_size;
}

// Takes records without comparing them with the reference, so `selected` never becomes 2 and no
// miss is counted. Of a tagged record only the number block is read: stat_freq_header and
// stat_section_length still hold older values afterwards.
int scan_next_copy_record(LoadedType& loaded, StatInput& in, std::int64_t end_offset,
                          std::int64_t& offset, std::int64_t& record_offset) {
    const int r = scan_records(
        loaded, in, end_offset, offset, record_offset, [&](const StatFrame& f, int& selected) {
            if (f.tagged) {
                // The number range holds for every record the job takes.
                in.seek(f.start + kTaggedHeadLength + 4);
                StatHandOver h;
                std::memset(u.stat_serial_text, 0, sizeof u.stat_serial_text);
                read_stat_number_block(in, h);
                if (!stat_number_in_range(u.stat_serial_text, u.select_all_records == 1))
                    selected = 0;
            } else {
                if (u.select_all_records != 1) selected = 0;
                std::memcpy(u.stat_freq_header, f.header, sizeof f.header);
                if (selected && !read_stat_curves(loaded, in, f, f.start + kUntaggedHeadLength,
                                                  selected, false, false)) {
                    note_damaged_record(f.start, f.size);
                    selected = 0;
                }
            }
            return true;
        });
    if (r == 0) ++u.stat_total;
    return r;
}

int list_stat_types(StatInput& in, const std::function<bool(int)>& progress) {
    // The list of the same file unchanged is not read again.
    if (kept_stat_list(in, u.stat_type_list)) {
        if (progress) progress(100);
        return static_cast<int>(u.stat_type_list.size());
    }
    u.stat_type_list.clear();
    begin_stat_index(in);
    bool indexing = true;
    // The index ends at the scan's place before what it cannot hold.
    auto stop_indexing = [&indexing](std::int64_t at) {
        end_stat_index(at);
        indexing = false;
    };
    std::int64_t at = 0;
    int shown = -1;
    // The place from which the percentage read passes the one shown: worked
    // out once a percent, not for every record.
    std::int64_t next_percent_at = 0;
    bool stopped = false;
    std::size_t type = 0;
    StatFrame f;
    while (static_cast<int>(u.stat_type_list.size()) < kStatTypeListSize) {
        if (progress && in.size() > 0 && at >= next_percent_at) {
            const int percent = static_cast<int>(std::min(at, in.size()) * 100 / in.size());
            if (percent > shown) {
                shown = percent;
                if (!progress(percent)) {
                    stopped = true;
                    break;
                }
            }
            // Rounded up to the first place that gives the next percent. With 250 bytes and 0
            // shown it is (250 + 99) / 100 = 3: at 3 the percentage is 300 / 250 = 1, at 2 it is
            // still 0.
            next_percent_at = ((shown + 1) * in.size() + 99) / 100;
        }
        StatItem item = StatItem::end;
        while (at < in.size() && (item = read_stat_item(in, at, f)) == StatItem::damaged) {
            note_damaged_record(f.start, f.size);
            if (indexing && !index_stat_damage(f.start, f.start + f.size)) stop_indexing(at);
            at = f.start + f.size;
            item = StatItem::end;
        }
        if (item != StatItem::record) break;
        const std::string_view name(f.text, 12);
        // Records of one type mostly come in runs, so the type of the record before is tried first
        // and the list searched only when the name changes.
        if (type >= u.stat_type_list.size() || u.stat_type_list[type] != name) {
            type = static_cast<std::size_t>(
                std::find(u.stat_type_list.begin(), u.stat_type_list.end(), name) -
                u.stat_type_list.begin());
            if (type == u.stat_type_list.size()) u.stat_type_list.emplace_back(name);
        }
        if (indexing && !index_stat_record(static_cast<int>(type), f.start, f.start + f.size))
            stop_indexing(at);
        at = f.start + f.size;
        // `at` has already moved, so when the listing ends here the index still covers this
        // record.
        if (!f.tagged && u.stat_type_list.size() > 128) break;
    }
    if (indexing) {
        end_stat_index(at);
        // Kept only when the index covers all that was listed and `progress` did not stop the
        // listing. Otherwise the types found are returned, but the next call reads the file again.
        if (!stopped) keep_stat_list(u.stat_type_list);
    }
    return static_cast<int>(u.stat_type_list.size());
}

// The count is made inside next_whole_stat_record; the frames are not used. That function leaves
// `from` in front of the record it found, so it is moved on here.
void count_damaged_stretches(StatInput& in, std::int64_t from) {
    StatFrame f;
    while (next_whole_stat_record(in, in.size(), from, f)) from = f.start + f.size;
}
