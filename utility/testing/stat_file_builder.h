#pragma once
// Test support: builds statistics files of every layout the readers accept,
// byte by byte from the layout, independent of the program's own writer and
// readers: tagged kinds 21, 30, 31, 32 with their block sections (serial,
// result and reference blocks, markers, result lengths), untagged records,
// zero padding and damaged frames.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace stat_testing {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
inline void put_f64(Bytes& b, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<unsigned char>(u >> (8 * i)));
}
inline void put_text(Bytes& b, const std::string& s, std::size_t n, char fill = ' ') {
    for (std::size_t i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>(i < s.size() ? s[i] : fill));
}

struct Curve {
    int id = 1;
    int words[10] = {};       // header words 1..9 as the kind carries them (word 0 = id)
    double level = 0;         // the double of channel blocks (kinds 30, 31, 32)
    std::vector<int> values;  // POINT values
    std::vector<int> second;  // unsmoothed copy; written when words[3] != 0
};

enum class Serial { placeholder, digits, none };

struct Record {
    int kind = 32;  // 21, 30, 31, 32; 0 for the untagged layout
    std::string name = "TYPE1";
    std::string stamp = "010224120000";  // MMDDYYhhmmss (10 used untagged)
    Serial serial = Serial::placeholder;
    std::string digits = "0000000000000001";  // 8 or 16
    int result_length = 188;                  // 0: no result block
    std::string verdicts = "000000000000";    // from result position 11
    std::string result_fill;                  // result text from position 23 on
    bool reference = true;
    unsigned char spl[4] = {0, 0, 0, 0};
    double sens[3] = {38.08, 38.08, 38.08};
    bool marker_first = false;  // a marker block opens the section
    int start = 20, end = 20000, points = 10;
    std::vector<Curve> curves;
    int length_override = -1;   // a damaged length word
    int section_override = -1;  // a damaged section length
};

// A channel curve of `points` values all `v`.
inline Curve channel(int id, int points, int v, int lin_log = 0, int gain = 8) {
    Curve c;
    c.id = id;
    c.words[1] = lin_log;
    c.words[2] = gain;
    c.values.assign(static_cast<std::size_t>(points), v);
    return c;
}

inline bool extended_id(int id) {
    return id == 6 || id == 7 || id == 9 || id == 11;
}

inline Bytes curve_block(const Record& r, const Curve& c) {
    Bytes b;
    put16(b, c.id);
    const bool ext = (r.kind == 31 || r.kind == 32) && extended_id(c.id);
    if (r.kind == 32) {
        for (int i = 1; i <= 5; ++i) put16(b, c.words[i]);
        if (ext)
            for (int i = 6; i <= 9; ++i) put16(b, c.words[i]);
        else
            put_f64(b, c.level);
    } else if (r.kind == 30 || r.kind == 31) {
        for (int i = 1; i <= 4; ++i) put16(b, c.words[i]);
        if (ext)
            for (int i = 5; i <= 8; ++i) put16(b, c.words[i]);
        else
            put_f64(b, c.level);
    } else if (r.kind == 21) {
        for (int i = 1; i <= 3; ++i) put16(b, c.words[i]);
    } else {
        for (int i = 1; i <= 2; ++i) put16(b, c.words[i]);
    }
    for (int i = 0; i < r.points; ++i)
        put16(b, i < static_cast<int>(c.values.size()) ? c.values[i] : 0);
    if (r.kind != 0 && c.words[3] != 0)
        for (int i = 0; i < r.points; ++i)
            put16(b, i < static_cast<int>(c.second.size()) ? c.second[i] : 0);
    return b;
}

inline Bytes record_bytes(const Record& r) {
    Bytes curves;
    for (const Curve& c : r.curves) {
        const Bytes b = curve_block(r, c);
        curves.insert(curves.end(), b.begin(), b.end());
    }
    Bytes out;
    if (r.kind == 0) {
        put_text(out, r.name, 12);
        put_text(out, r.stamp, 10, '0');
        put16(out, r.start);
        put16(out, r.end);
        put16(out, r.points);
        put16(out, static_cast<int>(r.curves.size()));
        out.insert(out.end(), curves.begin(), curves.end());
        return out;
    }
    Bytes section;
    int blocks = 0;
    if (r.marker_first) {
        put16(section, 2);
        section.push_back(0xDF);
        ++blocks;
    }
    if (r.serial == Serial::placeholder) {
        put16(section, 19);
        put_text(section, "00000000000000000", 17);
        ++blocks;
    } else if (r.serial == Serial::digits) {
        put16(section, static_cast<int>(r.digits.size()) + 3);
        section.push_back(0xFF);
        put_text(section, r.digits, r.digits.size());
        ++blocks;
    }
    if (r.result_length > 0) {
        put16(section, r.result_length);
        section.push_back(0xEF);
        std::string text(static_cast<std::size_t>(r.result_length - 3), '\0');
        const std::string id = "OPERATOR01";
        for (std::size_t i = 0; i < id.size() && i < text.size(); ++i) text[i] = id[i];
        for (std::size_t i = 0; i < r.verdicts.size() && 10 + i < text.size(); ++i)
            text[10 + i] = r.verdicts[i];
        for (std::size_t i = 0; i < r.result_fill.size() && 22 + i < text.size(); ++i)
            text[22 + i] = r.result_fill[i];
        section.insert(section.end(), text.begin(), text.end());
        ++blocks;
    }
    if (r.reference) {
        put16(section, 31);
        section.push_back(0xBF);
        for (unsigned char f : r.spl) section.push_back(f);
        for (double s : r.sens) put_f64(section, s);
        ++blocks;
    }
    const int section_length =
        r.section_override >= 0 ? r.section_override : static_cast<int>(section.size()) + 4;
    const int length =
        28 + 4 + static_cast<int>(section.size()) + 8 + static_cast<int>(curves.size());
    put16(out, r.kind);
    put16(out, r.length_override >= 0 ? r.length_override : length);
    put_text(out, r.name, 12);
    put_text(out, r.stamp, 12, '0');
    put16(out, blocks);
    put16(out, section_length);
    out.insert(out.end(), section.begin(), section.end());
    put16(out, r.start);
    put16(out, r.end);
    put16(out, r.points);
    put16(out, static_cast<int>(r.curves.size()));
    out.insert(out.end(), curves.begin(), curves.end());
    return out;
}

// A whole file: records with optional zero padding before each.
struct FileBuilder {
    Bytes bytes;
    std::vector<std::pair<std::int64_t, std::int64_t>> records;  // offset, size
    FileBuilder& add(const Record& r, int zeros_before = 0) {
        bytes.insert(bytes.end(), static_cast<std::size_t>(zeros_before), 0);
        const Bytes b = record_bytes(r);
        records.emplace_back(static_cast<std::int64_t>(bytes.size()),
                             static_cast<std::int64_t>(b.size()));
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    FileBuilder& zeros(int n) {
        bytes.insert(bytes.end(), static_cast<std::size_t>(n), 0);
        return *this;
    }
    std::string str() const { return std::string(bytes.begin(), bytes.end()); }
};

// A record as the production run writes it: kind 32, placeholder serial,
// result 188, reference 31, channels A and B and the phase curve.
inline Record production_record(const std::string& name, const std::string& stamp, int points,
                                int v) {
    Record r;
    r.name = name;
    r.stamp = stamp;
    r.points = points;
    r.curves = {channel(1, points, v), channel(2, points, v + 1)};
    Curve ph;
    ph.id = 6;
    ph.words[1] = 0;
    ph.words[2] = points - 1;
    ph.values.assign(static_cast<std::size_t>(points), 2047);
    r.curves.push_back(ph);
    return r;
}

// `units` production records of TWEETER and WOOFER in turn, one a day from
// 1 March 2024, 10 points; channel A at 900 rising by `step` a unit.
inline FileBuilder two_types_file(int units, int step) {
    FileBuilder f;
    for (int i = 0; i < units; ++i)
        f.add(production_record(i % 2 ? "WOOFER" : "TWEETER",
                                "030" + std::to_string(i + 1) + "24100000", 10, 900 + step * i));
    return f;
}

}  // namespace stat_testing
