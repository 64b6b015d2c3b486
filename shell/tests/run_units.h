#pragma once
// Units tested in Run on the simulated production, and the verdicts each
// unit's record in V7M_STAT.DAT holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace run_units {

// The verdicts of each unit in V7M_STAT.DAT, one character a test ('1'
// failed), in the order of the result text: 0..11 channels A..D, polarity,
// Sen, resonance, F, spare, Q, the 2nd and 3rd band; 12 the band average,
// 13 C2, 14 and 15 Ave1 and Ave2, 16..20 Sen1..Sen5, then phase, THD, EBP,
// Bl, slope (25), Hi-2, R2, R-23, QR. The result block follows version,
// length, type, stamp, three words, the serial block and its length word.
inline std::vector<std::string> verdicts(const std::string& bytes) {
    constexpr std::size_t kResult = 2 + 2 + 12 + 12 + 6 + 17 + 2;
    static const int kVerdictBytes[] = {11,  12,  13,  14,  15,  16,  17,  18,  19,  20,
                                        21,  22,  92,  93,  94,  95,  96,  97,  98,  99,
                                        100, 131, 132, 133, 147, 148, 155, 156, 177, 178};
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const std::size_t length = static_cast<unsigned char>(bytes[at + 2]) |
                                   static_cast<unsigned char>(bytes[at + 3]) << 8;
        if (length < kResult + 179 || at + length > bytes.size()) break;
        std::string unit;
        for (int v : kVerdictBytes) unit += bytes[at + kResult + v];
        out.push_back(unit);
        at += length;
    }
    return out;
}

// From the main window, `count` units tested in Run one after the other with
// the type the keys `choose` pick in the type choice ("key Enter": the
// first), then the way out.
inline std::string units_in_run(const ProgramRun& prog, int count,
                                const std::string& choose = "key Enter\n",
                                bool first_entry = false) {
    std::string script = "key Alt+M\nkey R\n" + steps::create_tables(first_entry) +
                         "wait \"Available Setup's\"\n" + choose + "wait \"Run Mode\"\n";
    for (int n = 1; n <= count; ++n)
        script +=
            "key 1\nwait-file \"" + prog.signal_path("unit" + std::to_string(n)) + "\"\nidle\n";
    return script + "key E\n" + steps::exit_program();
}

// Runs the script on the simulated production, flat out, letting it go on
// after each of `count` units' records; the units' verdicts.
inline std::vector<std::string> judged(ProgramRun& prog, const std::string& script, int count) {
    StationCopy& st = prog.station;
    st.put("simulator.txt",
           replaced(st.get("simulator.txt"), "pacing = realtime", "pacing = fast"));
    const std::string dat = "drives/c/V7/DATA/V7M_STAT.DAT";
    EXPECT_TRUE(prog.start(script));
    bool tested = true;
    for (int n = 1; n <= count && tested; ++n) {
        tested = prog.wait_until(
            [&] { return static_cast<int>(verdicts(st.get(dat)).size()) >= n; }, 60000);
        prog.signal("unit" + std::to_string(n));
    }
    ProgramResult r = prog.finish();
    EXPECT_TRUE(tested) << r.errors;
    EXPECT_TRUE(r.finished) << r.errors;
    EXPECT_EQ(r.exit_code, 0) << r.errors;
    return verdicts(st.get(dat));
}

}  // namespace run_units
