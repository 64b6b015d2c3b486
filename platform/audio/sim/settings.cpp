/*
 * Turns the station's settings into commented text and back, and reads and writes the file that
 * holds them. The visit functions name each key once, with its range and comment, and are run with
 * a Reader to fill a Settings or with a Writer to print one, so both directions agree. Parsing
 * first sorts the lines into sections and then visits these in a fixed order, because systems 2
 * and 3 start from what system 1 ended up with. A faulty entry does not stop the parse: it is
 * noted in the problem list, if the caller gave one, and a usable value stands in.
 */
#include "platform/audio/sim/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/text_lines.h"

namespace audio::sim {
namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 may have.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Returns a view into the caller's text, so the result must not outlive that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits at any run of white space and lowers the case: "mic  Voltage" gives "mic" and "voltage".
// An empty value gives an empty list.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    std::string w;
    while (in >> w) out.push_back(lower(w));
    return out;
}

std::string number(double v) {
    char buf[32];
    // Ten significant digits print 0.1 as "0.1" and 48000 without an exponent. A value with more
    // digits comes back from the file rounded.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Pairs a value with its spelling in the file. The first row of a table is also what name_of falls
// back to.
template <class E>
struct Names {
    E value;
    const char* name;
};
constexpr Names<Pacing> kPacing[] = {{Pacing::realtime, "realtime"}, {Pacing::fast, "fast"}};
constexpr Names<Fault> kFault[] = {
    {Fault::none, "none"},     {Fault::not_found, "not_found"}, {Fault::init_fails, "init_fails"},
    {Fault::stalls, "stalls"}, {Fault::no_status, "no_status"}, {Fault::cut, "cut"}};
constexpr Names<Socket> kSocket[] = {{Socket::none, "none"},
                                     {Socket::mic, "mic"},
                                     {Socket::voltage, "voltage"},
                                     {Socket::room, "room"}};
// Each value is used as a bit of a mask: Reader::defects combines them with OR and the Writer
// tests them one by one.
constexpr Names<unsigned> kDefect[] = {{kDefectPolarity, "polarity"},
                                       {kDefectRubBuzz, "rub_buzz"},
                                       {kDefectDistortion, "distortion"},
                                       {kDefectOpenCoil, "open_coil"},
                                       {kDefectFsShift, "fs_shift"}};

template <class E, size_t N>
const char* name_of(const Names<E> (&table)[N], E v) {
    for (const auto& n : table)
        if (n.value == v) return n.name;
    return table[0].name;
}
// Leaves v alone when the name is unknown; the Reader relies on this to keep the default after a
// bad entry. The comparison is exact, so callers pass lower case.
template <class E, size_t N>
bool value_of(const Names<E> (&table)[N], std::string_view name, E& v) {
    for (const auto& n : table)
        if (name == n.name) {
            v = n.value;
            return true;
        }
    return false;
}

// One "key = value" line of a section.
struct Entry {
    std::string value;
    int line = 0;
    // Set when a visitor asks for the key. Entries still unset after the visit are reported as
    // unknown keys.
    bool used = false;
};
using Section = std::map<std::string, Entry>;

// Visits every key of a section with the same code for reading and writing,
// so that the file's keys, ranges and comments are listed once.
struct Reader {
    // Its call operators mirror those of the Writer, since the visit functions compile against
    // both. A key that is absent leaves its variable as it was, which is how defaults survive.
    Section& section;
    std::string section_name;
    std::vector<std::string>* problems;

    void problem(const Entry& e, const std::string& key, const std::string& what) {
        if (problems)
            problems->push_back("line " + std::to_string(e.line) + ": " + key + ": " + what);
    }
    Entry* find(const char* key) {
        auto it = section.find(key);
        if (it == section.end()) return nullptr;
        // Marked as soon as it is found, even if the value proves bad, so that one faulty line is
        // not reported as an unknown key too.
        it->second.used = true;
        return &it->second;
    }
    bool parse_double(Entry& e, const char* key, double& out) {
        std::string v(trim(e.value));
        char* end = nullptr;
        double d = std::strtod(v.c_str(), &end);
        // The number must fill the whole trimmed value: "12 Hz" stops at the space and is refused.
        // strtod also accepts "inf" and "nan", which the last test keeps out.
        if (v.empty() || *end != '\0' || !std::isfinite(d)) {
            problem(e, key, "not a number: \"" + e.value + "\"");
            return false;
        }
        out = d;
        return true;
    }
    // The value of a numeric key, brought into lo..hi; empty when absent or
    // not a number.
    std::optional<double> read_number(const char* key, double lo, double hi, bool whole) {
        Entry* e = find(key);
        double d;
        if (!e || !parse_double(*e, key, d)) return std::nullopt;
        // A fraction is reported but still used, rounded down: 3.7 becomes 3. This happens before
        // the range check, so the result is again within the limits.
        if (whole && d != std::floor(d)) {
            problem(*e, key, "not a whole number");
            d = std::floor(d);
        }
        if (d < lo || d > hi) {
            problem(*e, key, "limited to " + number(lo) + " .. " + number(hi));
            d = std::clamp(d, lo, hi);
        }
        return d;
    }
    void operator()(const char* key, double& v, double lo, double hi, const char*) {
        // An empty result means no usable number and keeps the old value; a limited one is taken
        // over.
        if (auto d = read_number(key, lo, hi, false)) v = *d;
    }
    void operator()(const char* key, int& v, int lo, int hi, const char*) {
        if (auto d = read_number(key, lo, hi, true)) v = static_cast<int>(*d);
    }
    void operator()(const char* key, unsigned& v, unsigned lo, unsigned hi, const char*) {
        if (auto d = read_number(key, lo, hi, true)) v = static_cast<unsigned>(*d);
    }
    void operator()(const char* key, bool& v, const char*) {
        // Goes through the numeric path with the range 0 to 1, so 5 is reported and counts as on,
        // while "yes" is not a number and changes nothing.
        if (auto d = read_number(key, 0, 1, true)) v = *d != 0;
    }
    // Parsed as an integer and not through read_number, because a double holds whole numbers
    // exactly just up to 2^53. A minus sign, trailing text or overflow is refused.
    void operator()(const char* key, std::uint64_t& v, const char*) {
        Entry* e = find(key);
        if (!e) return;
        std::string s(trim(e->value));
        std::uint64_t x = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
        if (s.empty() || ec != std::errc() || p != s.data() + s.size())
            problem(*e, key, "not a whole number: \"" + e->value + "\"");
        else
            v = x;
    }
    template <class E, size_t N>
    void operator()(const char* key, E& v, const Names<E> (&table)[N], const char*) {
        Entry* e = find(key);
        if (e && !value_of(table, lower(trim(e->value)), v))
            problem(*e, key, "unknown value \"" + e->value + "\"");
    }
    template <size_t N>
    void operator()(const char* key, std::array<Socket, N>& v, const char*) {
        Entry* e = find(key);
        if (!e) return;
        auto w = words(e->value);
        // Filled as a copy and assigned at the end, so a line with a missing or unknown word
        // leaves all the sockets as they were.
        std::array<Socket, N> r = v;
        for (size_t i = 0; i < N; ++i)
            if (i >= w.size() || !value_of(kSocket, w[i], r[i])) {
                problem(*e, key, "needs " + std::to_string(N) + " of none, mic, voltage, room");
                return;
            }
        v = r;
    }
    template <size_t N>
    void operator()(const char* key, std::array<double, N>& v, double lo, double hi, const char*) {
        Entry* e = find(key);
        if (!e) return;
        auto w = words(e->value);
        if (w.size() != N) {
            problem(*e, key, "needs " + std::to_string(N) + " numbers");
            return;
        }
        for (size_t i = 0; i < N; ++i) {
            // Each word becomes an entry of its own with the line number of the whole, so that
            // parse_double can report it in the usual form.
            Entry one{w[i], e->line};
            double d;
            if (!parse_double(one, key, d)) return;
            v[i] = std::clamp(d, lo, hi);
            if (d != v[i]) problem(*e, key, "limited to " + number(lo) + " .. " + number(hi));
        }
    }
    // A named method because the mask is an unsigned, which the call operator would treat as a
    // plain number with limits.
    void defects(const char* key, unsigned& v, const char*) {
        Entry* e = find(key);
        if (!e) return;
        unsigned r = 0;
        for (const auto& w : words(e->value)) {
            unsigned bit;
            // Adds no bit, so "none" alone yields an empty mask and switches off the defects
            // inherited from system 1.
            if (w == "none") continue;
            if (!value_of(kDefect, w, bit)) {
                problem(*e, key, "unknown defect \"" + w + "\"");
                return;
            }
            r |= bit;
        }
        // Reached only if all the words were known; an unknown one returns earlier and keeps the
        // former mask.
        v = r;
    }
};

// Writes "# comment" and "key = value" lines; with `base`, only the keys
// whose value differs from it.
struct Writer {
    std::string& out;
    // Here it just leaves out the comments, giving one line per key. Picking out the lines that
    // differ is done in format_settings.
    bool changed_only = false;

    void line(const char* key, const std::string& value, const char* comment) {
        // The mark is put before the first line of a comment only, so the longer texts in the
        // visit functions carry "\n# " at their own breaks.
        if (!changed_only && comment && *comment) out += std::string("# ") + comment + "\n";
        out += std::string(key) + " = " + value + "\n";
    }
    // The limits are ignored when writing. They and the non-const reference are there so that one
    // visit call fits both Reader and Writer.
    void operator()(const char* key, double& v, double, double, const char* c) {
        line(key, number(v), c);
    }
    void operator()(const char* key, int& v, int, int, const char* c) {
        line(key, std::to_string(v), c);
    }
    void operator()(const char* key, unsigned& v, unsigned, unsigned, const char* c) {
        line(key, std::to_string(v), c);
    }
    void operator()(const char* key, bool& v, const char* c) { line(key, v ? "1" : "0", c); }
    void operator()(const char* key, std::uint64_t& v, const char* c) {
        line(key, std::to_string(v), c);
    }
    template <class E, size_t N>
    void operator()(const char* key, E& v, const Names<E> (&table)[N], const char* c) {
        line(key, name_of(table, v), c);
    }
    template <size_t N>
    void operator()(const char* key, std::array<Socket, N>& v, const char* c) {
        std::string s;
        // Words are joined by single spaces in socket order, the form that words splits again on
        // reading.
        for (Socket x : v) s += std::string(s.empty() ? "" : " ") + name_of(kSocket, x);
        line(key, s, c);
    }
    template <size_t N>
    void operator()(const char* key, std::array<double, N>& v, double, double, const char* c) {
        std::string s;
        for (double x : v) s += (s.empty() ? "" : " ") + number(x);
        line(key, s, c);
    }
    void defects(const char* key, unsigned& v, const char* c) {
        std::string s;
        for (const auto& d : kDefect)
            if (v & d.value) s += std::string(s.empty() ? "" : " ") + d.name;
        // An empty mask is written as "none", so the line has a word that the Reader accepts.
        line(key, s.empty() ? "none" : s, c);
    }
};

// The order of the calls is the order of the lines in the file. An empty comment marks a key
// explained by the text above its neighbour, so such keys must stay together.
template <class V>
void visit_interface(Settings& s, V&& v) {
    v("pacing", s.pacing, kPacing,
      "realtime: one buffer per buffer period; fast: as fast as possible (tests)");
    // The limits alone let 300 through; parse_settings checks for a power of two once the section
    // has been read.
    v("buffer_size", s.buffer_size, 32, 8192,
      "preferred buffer size in samples the driver reports (a power of two)");
    v("input_latency", s.input_latency, 0, 8192,
      "input and output latency in samples beyond one buffer, as reported");
    v("output_latency", s.output_latency, 0, 8192, "");
    // The three delays are stored in the order rate_index gives: 48000 is 0, 96000 is 1 and 192000
    // is 2. A delay may be negative, down to -1000.
    v("converter_delay_48000", s.converter_delay[0], -1000, 8192,
      "delay in samples of the converters that the reported latencies leave out");
    v("converter_delay_96000", s.converter_delay[1], -1000, 8192, "");
    v("converter_delay_192000", s.converter_delay[2], -1000, 8192, "");
    // The range only limits the ends: 44100 becomes 48000 here, while 50000 passes and is replaced
    // by 96000 in parse_settings.
    v("sample_rate", s.sample_rate, 48000, 192000, "rate at open: 48000, 96000 or 192000");
    v("input_channels", s.input_channels, 1, 32, "channel counts the driver reports");
    v("output_channels", s.output_channels, 1, 32, "");
    v("fault", s.fault, kFault,
      "none, not_found (the driver cannot be loaded), init_fails, stalls (the stream\n"
      "# stops delivering buffers), no_status (the instrument sends no status word) or\n"
      "# cut (the link is cut once, for good, at the point set below)");
    v("init_failures", s.init_failures, 0, 1000, "with init_fails: how many init calls fail");
    v("stall_after", s.stall_after, 0, 1000000, "with stalls: buffers delivered after each start");
    v("cut_test", s.cut_test, 1, 1000000,
      "with cut: the test after open (counted by the measuring line going on), its\n"
      "# stream start counted after the one that raised the line (1 = the next), and\n"
      "# the buffers that start delivers before the link is cut");
    v("cut_start", s.cut_start, 1, 1000000, "");
    v("cut_after", s.cut_after, 0, 1000000, "");
    v("lost_status", s.lost_status, 0, 1000000,
      "status words lost with their buffer, counted from when the settings are taken:\n"
      "# the driver reports each such buffer as lost (a resync request)");
    v("late_starts", s.late_starts, 0, 1000000,
      "stream starts, counted from when the settings are taken, whose thread runs late\n"
      "# as on a busy machine: the first buffer comes once the program has asked for it");
}

// Works like visit_interface, for the settings that belong to the instrument and its wiring.
template <class V>
void visit_instrument(Settings& s, V&& v) {
    v("serial", s.serial, 0, 999999, "serial number of the Z950");
    v("model", s.model, 0, 1, "instrument variant: range switches, factors and level scale");
    v("ext_amplifier", s.ext_amplifier, "1: an external amplifier drives output B");
    v("ext_amp_vout", s.ext_amp_vout, 1, 99, "its output voltage at 0 dB and its sense resistance");
    v("ext_amp_rs", s.ext_amp_rs, 0.001, 10, "");
    v("swap_inputs", s.swap_inputs,
      "1: the multiplexer relays select inputs 11 12 13 when set (hardware key p37 = 1)");
    v("fixture_resistance", s.fixture_resistance, 0, 10,
      "ohm of wiring between the sense resistor and the unit (the calibration's load value)");
    v("status_delay", s.status_delay, 1, 100000,
      "samples from the end of an I/O block to the status word that answers it");
    // Four bits, so 15 holds all four inputs and 5 holds inputs 0 and 2.
    v("start_inputs", s.start_inputs, 0u, 15u,
      "start inputs held at open: bit 0..3 for inputs 0..3");
    v("start_presses", s.start_presses, 0, 1000000,
      "presses of start input 0 after open, one a unit: each is held until the program\n"
      "# starts a test (it has read the input), then released; the next press comes\n"
      "# start_press_gap ms after that test has ended");
    v("start_press_gap", s.start_press_gap, 0, 3600000, "");
    v("noise_floor", s.noise_floor, -200, 0,
      "input noise in dB re the converter's full scale (RMS)");
    // The words stand in the order of socket numbers 0 to 5, the same order that decode_routing
    // uses.
    v("wiring", s.wiring,
      "what inputs 11 12 13 21 22 23 carry: none, mic (the unit's sound pressure),\n"
      "# voltage (the unit's terminal voltage) or room (a microphone away from the\n"
      "# fixture: the ambient noise only)");
    v("mic_sensitivity", s.mic_sensitivity, 0, 120,
      "microphone sensitivity of each input in dB below 1 V/Pa");
}

// Run once for each system with that system's own UnitSettings. The number and order of its calls
// must not depend on the values, because format_settings compares two runs line by line.
template <class V>
void visit_unit(UnitSettings& u, V&& v) {
    // For the keys the settings dialog also offers, these limits match its table in panel.cpp.
    v("re", u.re, 0.1, 1000, "voice-coil resistance, ohm");
    v("le", u.le, 0, 100, "voice-coil inductance, mH, in series with L2 (mH) parallel R2 (ohm)");
    v("l2", u.l2, 0, 100, "");
    v("r2", u.r2, 0, 1000, "");
    v("fs", u.fs, 1, 5000, "resonance frequency, Hz");
    v("qms", u.qms, 0.1, 100, "mechanical Q");
    v("bl", u.bl, 0.1, 100, "force factor, T m (Qes follows from re, fs, mms and bl)");
    v("mms", u.mms, 0.01, 10000, "moving mass, g");
    v("sd", u.sd, 0.1, 10000, "cone area, cm2");
    v("xmax", u.xmax, 0.1, 100,
      "Bl(x) = bl (1 + bl_asymmetry x/xmax - bl_drop (x/xmax)^2), xmax in mm");
    v("bl_asymmetry", u.bl_asymmetry, -1, 1, "");
    v("bl_drop", u.bl_drop, -1, 1, "");
    v("rub_excursion", u.rub_excursion, 0.01, 100,
      "rub & buzz: the coil touches beyond this excursion (mm) and rings with\n"
      "# rub_level Pa per m/s of cone velocity");
    v("rub_level", u.rub_level, 0, 100, "");
    v("distance", u.distance, 0.01, 10, "microphone distance, m (half-space radiation)");
    v("added_mass", u.added_mass, 0, 10000,
      "a mass added to the cone, g, and a closed box the unit is mounted in, L\n"
      "# (0: free air); the suspension stays as it is");
    v("box_volume", u.box_volume, 0, 10000, "");
    v("spread_re", u.spread_re, 0, 50, "unit to unit variation, standard deviation in percent");
    v("spread_le", u.spread_le, 0, 50, "");
    v("spread_fs", u.spread_fs, 0, 50, "");
    v("spread_qms", u.spread_qms, 0, 50, "");
    v("spread_bl", u.spread_bl, 0, 50, "");
    v("spread_mms", u.spread_mms, 0, 50, "");
    v("defect_rate", u.defect_rate, 0, 100,
      "percent of units drawn with one of the listed defects");
    // Goes to the method that spells the mask out as words; defect_rate above says how many units
    // draw from this list.
    v.defects("defects", u.defects,
              "any of polarity, rub_buzz, distortion (five times the Bl nonlinearity),\n"
              "# open_coil (re 1000 ohm), fs_shift (fs 1.6 times), or none");
    v("polarity_reversed", u.polarity_reversed, "defects of every unit: 1 on, 0 off");
    v("rub_buzz", u.rub_buzz, "");
    v("ambient_rate", u.ambient_rate, 0, 600,
      "ambient noise bursts per minute at the microphone, their level in dB SPL\n"
      "# and their length in ms");
    v("ambient_level", u.ambient_level, 0, 140, "");
    v("ambient_ms", u.ambient_ms, 1, 10000, "");
    v("ambient_runs", u.ambient_runs, 0, 1000000,
      "ambient noise of ambient_level all through each of the next this many\n"
      "# measurements (a noisy room for tests), counted from when the settings are taken");
    v("seed", u.seed, "seed of the unit to unit variation, defects and noise");
    v("next_unit_per_measurement", u.next_unit_per_measurement,
      "1: each measurement outside a test (the Reference mode's Measure, the test\n"
      "# tone, a calibration readout) takes the next unit, as an engineer puts it into\n"
      "# the fixture; 0 keeps one unit there until the measuring line goes off");
}

// The order matters: the section of system i is entry 2 + i, both when parsing and when
// formatting. Names are in lower case because the parser lowers what it looks up.
const char* const kSectionNames[] = {"interface", "instrument", "system 1", "system 2", "system 3"};

}  // namespace

// The result is an index into the per-rate converter delays, and -1 also tells parse_settings that
// the rate is not supported.
int rate_index(double rate) {
    if (rate == 48000) return 0;
    if (rate == 96000) return 1;
    if (rate == 192000) return 2;
    return -1;
}

// Returns a complete Settings for any text, the empty one included. Problems come in the order of
// the passes, not of the lines: first the layout of the file, then the values section by section,
// then the sample rate and the buffer size.
Settings parse_settings(std::string_view text, std::vector<std::string>* problems) {
    std::map<std::string, Section> sections;
    std::string current;
    int line_no = 0;
    auto report = [&](const std::string& what) {
        if (problems) problems->push_back("line " + std::to_string(line_no) + ": " + what);
    };
    for (std::string_view line : sys::text_lines(text)) {
        ++line_no;
        line = trim(line);
        // A '#' is recognised only at the start of a line; further on it belongs to the value.
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // A missing bracket gives an empty name, which is then reported as an unknown section.
            // For "[System 1]" the bracket is at 9, so eight characters from 1 are taken.
            std::string name = close == std::string_view::npos
                                   ? std::string()
                                   : std::string(trim(line.substr(1, close - 1)));
            std::string key = lower(name);
            auto known = std::find(std::begin(kSectionNames), std::end(kSectionNames), key);
            if (known == std::end(kSectionNames)) {
                report("unknown section [" + name + "]");
                // A mark no real section has. The keys that follow are dropped silently, since the
                // heading has already been reported, until the next heading.
                current = "?";
            } else {
                current = key;
            }
            continue;
        }
        // Splits at the first '=', so any later one stays in the value.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            report("no \"=\"");
            continue;
        }
        std::string key = lower(trim(line.substr(0, eq)));
        if (current.empty()) {
            report(key + ": outside a section");
            continue;
        }
        if (current == "?") continue;
        // A key given twice in a section keeps the last line, and a section that appears twice is
        // merged into one.
        sections[current][key] = Entry{std::string(trim(line.substr(eq + 1))), line_no};
    }

    Settings s;
    auto read = [&](const char* name, auto&& visit) {
        // Creates an empty section if the file has none; the visit then changes nothing and the
        // defaults stay.
        Section& sec = sections[name];
        Reader r{sec, name, problems};
        visit(r);
        for (const auto& [key, e] : sec)
            if (!e.used && problems)
                problems->push_back("line " + std::to_string(e.line) + ": unknown key " + key +
                                    " in [" + name + "]");
    };
    read("interface", [&](Reader& r) { visit_interface(s, r); });
    read("instrument", [&](Reader& r) { visit_instrument(s, r); });
    for (int i = 0; i < kSystems; ++i) {
        // The second and third system start from the first.
        if (i > 0) s.systems[i] = s.systems[0];
        read(kSectionNames[2 + i], [&](Reader& r) { visit_unit(s.systems[i], r); });
    }
    if (rate_index(s.sample_rate) < 0) {
        if (problems) problems->push_back("sample_rate: not 48000, 96000 or 192000; 96000 used");
        s.sample_rate = 96000;
    }
    // A power of two shares no bit with the number below it: 256 & 255 is 0, whereas 300 & 299 is
    // 296.
    if ((s.buffer_size & (s.buffer_size - 1)) != 0) {
        if (problems) problems->push_back("buffer_size: not a power of two; 256 used");
        s.buffer_size = 256;
    }
    return s;
}

std::string format_settings(const Settings& settings) {
    // A copy, because the visit functions take their variables by non-const reference, even for
    // writing.
    Settings s = settings;
    std::string out =
        "# The simulated Z950 station: audio interface, instrument and the units\n"
        "# under test. \"key = value\" lines in sections; '#' starts a comment.\n"
        "# Keys left out keep their defaults; [system 2] and [system 3] list only\n"
        "# what differs from [system 1].\n";
    Writer w{out};
    out += "\n[interface]\n";
    visit_interface(s, w);
    out += "\n[instrument]\n";
    visit_instrument(s, w);
    out += "\n[system 1]\n";
    visit_unit(s.systems[0], w);
    for (int i = 1; i < kSystems; ++i) {
        out += "\n[" + std::string(kSectionNames[2 + i]) + "]\n";
        // Only keys that differ: write both units and keep the differing lines.
        std::string mine, first;
        // Both writers leave out comments, so each text has one line per key in the same order and
        // equal line numbers mean equal keys.
        Writer wm{mine, true}, wf{first, true};
        UnitSettings base = s.systems[0];
        visit_unit(s.systems[i], wm);
        visit_unit(base, wf);
        std::istringstream a(mine), b(first);
        std::string la, lb;
        while (std::getline(a, la) && std::getline(b, lb))
            if (la != lb) out += la + "\n";
    }
    return out;
}

// A file that cannot be read gives the defaults and adds nothing to the problem list, so the
// station also starts without one.
Settings read_settings_file(std::vector<std::string>* problems) {
    std::string path = (sys::station_dir() / kSettingsFile).string();
    auto text = sys::read_all(path);
    if (!text) return Settings{};
    return parse_settings(*text, problems);
}

bool write_settings_file(const Settings& s) {
    const std::string path = (sys::station_dir() / kSettingsFile).string();
    // A file the user made read-only stays as it is.
    if (sys::read_only_file(path)) return false;
    // The second name, the path with "~" added, is for the replacement step. Any outcome other
    // than done is reported as failure, on which the settings dialog stays open.
    return sys::replace_whole(path, path + "~", format_settings(s), "w") == sys::WholeWrite::done;
}

}  // namespace audio::sim
