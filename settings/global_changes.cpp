/*
 * Writes a change log entry listing the global settings whose values in the configuration file
 * differ from those in g_settings. log_global_settings_changes writes the heading, then passes
 * each key and value of the file to Comparer::item, which stores the old value and writes a "from"
 * and "to" pair where it differs. The old values come from the file on disk, so this must run
 * before the new settings are written over it. Some items span several keys and are judged at
 * their last one, which relies on the file listing its keys in ascending order. The entry is
 * committed only when at least one difference was counted.
 */
#include "settings/global_changes.h"

#include <cstring>
#include <string>

#include "app/boxes.h"
#include "app/change_log_file.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/settings_state.h"
#include "settings/sw_triples.h"

using namespace settings;

namespace {

constexpr std::string_view kToPrefix = "                                 to: ";

bool is_on_or_auto(char c) {
    return is_on_char(c) || c == 'U' || c == 'u';
}

std::string_view field(int k) {
    return global_field(k);
}
std::string_view path_text(const char* p) {
    // The length is bounded by the buffer, so a path that fills it without a final zero is not
    // read past its end.
    return {p, strnlen(p, kPathSize)};
}

// Brings an old "ON" to the three-character form with its blank, the one on_off uses too, so that
// a missing blank alone is not logged as a change. Other texts pass unchanged.
std::string on_norm(std::string_view old) {
    if (old.size() >= 2 && old[0] == 'O' && old[1] == 'N') return "ON ";
    return std::string(old);
}

std::string all_norm(std::string_view old) {
    if (old.size() >= 2 && old[0] == 'A' && old[1] == 'L') return "ALL";
    return std::string(old);
}

// Text items count as changed only when both sides have a text.
bool text_differs(std::string_view old, std::string_view now) {
    return !old.empty() && !now.empty() && old != now;
}

std::string_view on_off(bool on) {
    return on ? "ON " : "OFF";
}

// The ON/OFF items: the key of the old file, the field it is kept in now
// (p57 moved to 40) and the words of its entry.
struct OnItem {
    int key, field;
    const char* label;
};
// Keys listed here are handled before the switch in Comparer::item and never reach it, so a case
// for one of them there would have no effect.
constexpr OnItem kOnItems[] = {
    {0, 0, "Display by approve changed"},       {1, 1, "Display by reject changed"},
    {7, 7, "Store data by approve changed"},    {8, 8, "Graph auto scale changed"},
    {10, 10, "List description field changed"}, {14, 14, "Store data by reject changed"},
    {15, 15, "User ID status changed"},         {21, 21, "User password status changed"},
    {30, 30, "Delete stat. function changed"},  {33, 33, "Reload screen stat. changed"},
    {34, 34, "Graph display delay changed"},    {57, 40, "Calibrate -6 db Lock changed"},
    {67, 67, "Repeat test by reject changed"},  {68, 68, "Repeat test C2 stop changed"},
};

// Holds the old values of one reading of the file, so each comparison needs a fresh object. The
// entry is kept by reference and must outlive it.
class Comparer {
  public:
    explicit Comparer(changelog::EntryWriter& entry) : entry_(entry) {}

    int count() const { return count_; }

    // One complete triple of the old file; false ends the reading.
    bool item(int key, const std::string& raw) {
        // Keys outside the table are passed over without ending the reading; the test also guards
        // the index into old_.
        if (key < 0 || key >= kGlobalFieldCount) return true;
        // Stored before anything is compared, because the items at 13, 17 and 19 look back at the
        // keys before them.
        old_[key] = raw;
        if (const int slot = gain_adjust_slot(key); slot >= 0) {
            static const char* const kLabels[] = {
                "Input 11 gain adj. changed",  "Input 12 gain adj. changed",
                "Channel C gain adj. changed", "Input 13 gain adj. changed",
                "Input 21 gain adj. changed",  "Input 22 gain adj. changed",
                "Input 23 gain adj. changed"};
            // Both sides are compared as texts of two decimals, so 1.001 in memory and "1.00" in
            // the file count as equal.
            std::string now = fixed(g_settings.gain_adjust[slot], 2, 2);
            // The labels follow the keys from 44 on, while the values follow the slot: key 46
            // takes label 2, Channel C, whatever its slot. The two indices must not be exchanged.
            if (fixed(leading_number(raw), 2, 2) != now) pair(kLabels[key - 44], raw, now);
            return true;
        }
        if (const int slot = mic_sensitivity_slot(key); slot >= 0) {
            static const char* const kLabels[] = {
                "11 Spl sensitivity changed", "12 Spl sensitivity changed",
                "13 Spl sensitivity changed", "21 Spl sensitivity changed",
                "22 Spl sensitivity changed", "23 Spl sensitivity changed"};
            double old = leading_number(raw);
            double now = g_settings.mic_sensitivity[slot];
            // The sign is added for display only. With a width of 5, 45.2 is logged as "-45.20 dB"
            // and 5 as "- 5.00 dB".
            if (fixed(old, 5, 2) != fixed(now, 5, 2))
                pair(kLabels[slot], "-" + fixed(old, 5, 2) + " dB", "-" + fixed(now, 5, 2) + " dB");
            return true;
        }
        for (const OnItem& o : kOnItems) {
            if (o.key != key) continue;
            on_item(raw, o.field, o.label);
            return true;
        }
        switch (key) {
            case 2:
                path_item(raw, g_settings.ref_path, "Reference path changed");
                break;
            case 3:
                path_item(raw, g_settings.curve_file_path, "Data path changed");
                break;
            case 4:
                if (text_differs(raw, field(4))) pair("Control start changed", raw, field(4));
                break;
            case 9:
                flag_item(raw, g_settings.multi_system, "System multiplexer changed");
                break;
            case 13:
                // The chain's entry also needs keys 11 and 12, so it waits for 13, the last of the
                // three. A key that did not come before it counts as an empty text.
                chain_item(raw);
                break;
            case 17:
                two_part_item("Screen statistics changed", on_norm(old_[16]), all_norm(raw), 16, 17,
                              ", count: ", &is_on_char);
                break;
            case 19:
                two_part_item("Store results to file changed", on_norm(old_[18]), raw, 18, 19,
                              ", file type: ", &is_on_or_auto);
                break;
            case 32:
                path_item(raw, g_settings.stat_path, "Result file path changed");
                break;
            case 61:
                ext_amp_item(raw, g_settings.ext_amp_rs, "External Rs Ch B changed", 3, " Ohm");
                break;
            case 63:
                ext_amp_item(raw, g_settings.ext_amp_vout, "External Vo Ch B changed", 2, " V");
                break;
            case 82:
                flag_item(raw, g_settings.input_48v_on[0], "+48 Volt on input 1");
                break;
            // p84's entry bears the words of p83's.
            case 83:
            case 84:
                // The index is the distance from key 82: p83 is element 1 and p84 is element 2.
                flag_item(raw, g_settings.input_48v_on[key - 82], "+48 Volt on input 2");
                break;
            case 86:
                flag_item(raw, g_settings.third_system, "Multiplex System 3");
                break;
            case 87: {
                char c = char_at(raw, 0);
                // The setting counts from 0 while the file holds the digit itself: '3' gives 2,
                // which is also the index of "3    " below. Any other first character, or an empty
                // value, counts as 0, a single run.
                int old = c >= '2' && c <= '4' ? c - '1' : 0;
                if (old != g_settings.noise_repeat_count) {
                    from("Noise Repeat Count", raw);
                    static const char* const kCounts[] = {"1    ", "2    ", "3    ", "4    "};
                    if (g_settings.noise_repeat_count >= 0 && g_settings.noise_repeat_count <= 3)
                        to(kCounts[g_settings.noise_repeat_count]);
                }
                // Reading stops at this key whether or not it differed, so an item with a higher
                // key would not be compared.
                return false;
            }
            default:
                break;
        }
        return true;
    }

  private:
    // The label padded so that "from: " begins in column 32.
    void from(std::string_view label, std::string_view old) {
        std::string line(label);
        if (line.size() < 31) line.resize(31, ' ');
        line += "from: ";
        line += old;
        line += '\n';
        entry_.write(line);
        // Counted here and not in to(), so an item adds one however many lines it writes; the
        // total decides whether the entry is committed.
        ++count_;
    }
    void to(std::string_view now) {
        std::string line(kToPrefix);
        line += now;
        line += '\n';
        entry_.write(line);
    }
    void pair(std::string_view label, std::string_view old, std::string_view now) {
        from(label, old);
        to(now);
    }

    void on_item(const std::string& raw, int k, std::string_view label) {
        std::string old = on_norm(raw);
        if (text_differs(old, field(k))) pair(label, old, field(k));
    }
    void path_item(const std::string& raw, const char* now, std::string_view label) {
        std::string old = path_rule(raw);
        // The buffer in g_settings holds at most kPathSize - 1 characters and a final zero.
        // Cutting the old path to the same length keeps an overlong one from being logged as
        // changed on each save.
        if (old.size() >= kPathSize) old.resize(kPathSize - 1);
        if (text_differs(old, path_text(now))) pair(label, old, path_text(now));
    }
    // Compared at the two or three decimals of the file, shown with three;
    // only while the external amplifier is present.
    void ext_amp_item(const std::string& raw, double now, std::string_view label, int file_decimals,
                      const char* unit) {
        if (g_settings.ext_amplifier != 1) return;
        double old = leading_number(raw);
        // Memory may hold more decimals than the file. With two file decimals, 1.23 in the file
        // and 1.234 in memory are equal; with three, the same pair is logged as a change.
        if (fixed(old, 2, file_decimals) != fixed(now, 2, file_decimals))
            pair(label, fixed(old, 2, 3) + unit, fixed(now, 2, 3) + unit);
    }
    template <typename Flag>
    void flag_item(const std::string& raw, Flag now, std::string_view label) {
        // The second character tells ON from OFF. char_at gives 0 for a shorter text, so no length
        // test is needed.
        bool old = is_on_char(char_at(raw, 1));
        if (old != (now != 0)) pair(label, raw, on_off(now != 0));
    }

    void chain_item(const std::string& raw13) {
        const std::string& raw11 = old_[11];
        bool old_on = is_on_char(char_at(raw11, 1));
        std::string old_delay = chain_delay_text(char_at(old_[12], 0));
        // The delay is compared by its first character and the break by its second. Either one can
        // cause an entry while the chain is off on both sides; the entry then shows just the old
        // state and OFF.
        bool changed = old_on != (g_settings.chain_on == 1) ||
                       char_at(old_delay, 0) != char_at(field(12), 0) ||
                       char_at(raw13, 1) != char_at(field(13), 1);
        if (!changed) return;
        if (old_on)
            from("Chain function changed", raw11 + ", delay: " + old_delay + ", break: " + raw13);
        else
            from("Chain function changed", raw11);
        if (g_settings.chain_on == 1)
            to(std::string(field(11)) + ", delay: " + chain_delay_text(char_at(field(12), 0)) +
               ", break: " + std::string(field(13)));
        else
            to("OFF");
    }

    // An item of two fields whose second one is shown only while the first
    // is on (`shows_second` of its second character).
    void two_part_item(std::string_view label, const std::string& old_first,
                       const std::string& old_second, int first, int second,
                       std::string_view joiner, bool (*shows_second)(char)) {
        // A change in the second field alone is enough for an entry, even while the first is off
        // and the second is not shown.
        if (!text_differs(old_first, field(first)) && !text_differs(old_second, field(second)))
            return;
        std::string joiner_text(joiner);
        // Each side decides for itself whether to show its second field: an old "ON " with "ALL"
        // is logged as "ON , count: ALL", while an old "OFF" stands alone.
        from(label, shows_second(char_at(old_first, 1)) ? old_first + joiner_text + old_second
                                                        : old_first);
        std::string now(field(first));
        to(shows_second(char_at(now, 1)) ? now + joiner_text + std::string(field(second)) : now);
    }

    changelog::EntryWriter& entry_;
    // Indexed by key; an entry stays empty until its key has been read, and text_differs takes an
    // empty text as no change.
    std::string old_[kGlobalFieldCount];
    int count_ = 0;
};

}  // namespace

void log_global_settings_changes(std::string_view home) {
    const char* stamp = sys::make_date_stamp();
    changelog::EntryWriter entry(home, changelog::kGlobalWorkFile);
    entry.write_date_line(stamp);
    entry.write("Global changes made by: ");
    // The author's name is measured within its array, so one that fills it without a final zero is
    // not read past the end.
    entry.write({g_settings.change_author,
                 strnlen(g_settings.change_author, sizeof g_settings.change_author)});
    entry.write("\n");

    std::FILE* old = sys::open_file(home_file(home, kSwConfigFile), "r");
    if (!old) {
        show_fatal_error(kSwMissingFile);
        return;
    }
    Comparer compare(entry);
    // A key without "=" holds no old value: the reader named it at the start.
    read_sw_triples(old, false,
                    [&](int key, const std::string& value) { return compare.item(key, value); });
    // The heading is written before any comparison, so the commit is what makes the entry count: a
    // save that changed nothing leaves it uncommitted.
    if (compare.count() >= 1) entry.commit();
    std::fclose(old);
}
