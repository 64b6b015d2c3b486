// Makes the station's demo type SPEAKER-DEMO as an engineer would set up a new
// type: 20 good units of the station's simulated production measured, each
// judged curve's limits set to their mean plus and minus a tolerance, the
// polarity judged, and the tables written by the program's own writers.
// Then one unit of each kind the production can bring is judged with the new
// limits; the program fails when one is judged wrongly.
//
//   z950_make_demo_type STATION_FOLDER
//
// reads simulator.txt, Z950-HW.CFG and the calibration file there, and
// replaces the type tables in drives/c/V7/REF and Z950-DEF.CFG.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/testing/box_script.h"
#include "engine/analysis_state.h"
#include "engine/distortion.h"
#include "platform/audio/sim/unit.h"
#include "platform/sys/paths.h"
#include "run/evaluate.h"
#include "run/links.h"
#include "run/run_state.h"
#include "run/tests/sim_station.h"
#include "run/unit_loop.h"
#include "run/unit_verdict.h"
#include "settings/calibration.h"
#include "settings/hw_config.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_groups.h"
#include "typedb/text_fields.h"
#include "typedb/type_setup.h"

namespace {

namespace fs = std::filesystem;
using audio::sim::Settings;

constexpr const char* kTypeName = "SPEAKER-DEMO";
constexpr int kUnits = 20;
constexpr int kCheckedUnits = 4;  // of each kind
constexpr int kPoints = 500;
constexpr double kCodesPerDb = 4096.0 / 80;
// 0.01 dB below the amplifier's 14 V: 5 V, which drives the coil past its
// rubbing point at the lowest frequencies.
constexpr std::int16_t kLevel = 900;
const char* const kTables[] = {"V7SETUP", "V7CURVE", "V7F_AVE", "V7S_AVE", "PH_SETUP", "PH_CURVE"};

bool fail(const std::string& what) {
    std::fprintf(stderr, "make_demo_type: %s\n", what.c_str());
    return false;
}

bool copy_over(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec || fail("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

// The demo's measurement: 20 Hz to 20 kHz at 5 V, channel A the microphone,
// B the voltage at the unit's terminals (input 12), C the impedance, the
// polarity pulse on A, the distortion of A above the fundamental (where a
// rubbing coil rings) shown over B's panel, the one a distortion can be shown
// over. D is not wired on the station.
void set_demo_setup(LoadedType& loaded, const Settings& s) {
    set_setup_defaults();
    set_speaker_type(kPoints);
    auto& t = loaded.setup;
    copy_text(t.MEMO[0], MEMO_SIZE, "Demo, limits from 20 units");
    t.group_enabled[0][GROUP_B] = 1;
    t.group_enabled[0][GROUP_D] = 0;
    t.channel_options.MUX[0][GROUP_B] = 12;
    t.T_ON[0][0] = 1;
    t.T_IN[0][0] = GROUP_A;
    t.T_CH[0][0] = GROUP_B;
    t.OUT_LEVEL2[0] = kLevel;
    // The phase reference: the sound's way to the microphone beyond the
    // interface's own delay (hardware p36), as the station is built.
    const double travel = s.systems[0].distance / audio::sim::Loudspeaker::kSoundSpeed * 96000 +
                          audio::sim::Loudspeaker::kDelay;
    t.PH_P_DELAY[0][0] = g_settings.phase_delay_base + static_cast<int>(std::lround(travel));
    plan_system_0_sweep();
}

struct Curves {
    std::vector<std::vector<int>> a, b, c, thd;
};

// Per point over the units: mean +- max(k sigma, floor); one-sided (an
// upper limit only) for distortion.
void set_limits(LoadedType& loaded, const std::vector<std::vector<int>>& units, int offset,
                double sigmas, double floor_db, bool upper_only) {
    const double n = static_cast<double>(units.size());
    for (int i = 0; i < kPoints; ++i) {
        double sum = 0, sum2 = 0;
        for (const auto& u : units) sum += u[i], sum2 += double(u[i]) * u[i];
        const double mean = sum / n;
        const double sigma = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
        const double tol = std::max(sigmas * sigma, floor_db * kCodesPerDb);
        auto code = [](double v) {
            return static_cast<std::int16_t>(std::clamp(std::lround(v), 0L, long{CURVE_MAX}));
        };
        loaded.curves.upper_limit_x[offset + i] = code(mean + tol);
        loaded.curves.lower_limit_x[offset + i] = upper_only ? std::int16_t{0} : code(mean - tol);
    }
}

std::vector<int> block(const LoadedType& loaded, int group) {
    const std::int16_t* b = loaded.curves.input_data + group * INPUT_BLOCK;
    return {b, b + kPoints};
}

// Measures and judges the unit in the fixture, then lets the handler take it.
bool measure_unit(UnitRecord& rec) {
    const UnitLoopStation st = instrument_station(g_typedb.loaded);
    rec = UnitRecord{};
    st.prepare(0, 0);
    st.measure_and_evaluate(rec, 0, 0);
    const bool approved = unit_approved(rec);
    st.measuring_line_off(0, 0);
    return approved;
}

bool open_station(const fs::path& source, const sys::TempDir& dir, const Settings& s) {
    for (const char* f : {"Z950-HW.CFG", "Z9_0001.cfg"})
        if (!copy_over(source / f, dir / f)) return false;
    if (!open_sim_engine(dir, s)) return fail("the simulated station does not open");
    copy_text(g_app.home_path, sizeof g_app.home_path, sys::current_dir().string());
    g_app.instrument_serial = s.serial;
    if (read_hw_config_file(g_app.home_path) != 0) return fail("Z950-HW.CFG cannot be read");
    read_calibration_file(g_app.home_path);
    link_engine_values();
    return true;
}

bool learn(LoadedType& loaded, Curves& curves) {
    UnitRecord rec;
    for (int u = 0; u < kUnits; ++u) {
        measure_unit(rec);
        if (engine_state.measurement_failed) return fail("a measurement failed");
        curves.a.push_back(block(loaded, GROUP_A));
        curves.b.push_back(block(loaded, GROUP_B));
        curves.c.push_back(block(loaded, GROUP_C));
        curves.thd.push_back(block(loaded, GROUP_THD));
    }
    set_limits(loaded, curves.a, limit_channel_offset(0, GROUP_A), 4, 3, false);
    set_limits(loaded, curves.b, limit_channel_offset(0, GROUP_B), 4, 3, false);
    set_limits(loaded, curves.c, limit_channel_offset(0, GROUP_C), 4, 2, false);
    set_limits(loaded, curves.thd, limit_block_offset(LIMIT_THD, 0), 4, 6, true);
    return true;
}

// Units of each kind the production brings, judged with the new limits.
bool check(Settings s) {
    struct Kind {
        const char* name;
        unsigned defect;
    };
    const Kind kinds[] = {{"good", 0},
                          {"polarity", audio::sim::kDefectPolarity},
                          {"open coil", audio::sim::kDefectOpenCoil},
                          {"rub", audio::sim::kDefectRubBuzz},
                          {"fs shift", audio::sim::kDefectFsShift}};
    bool right = true;
    for (const Kind& k : kinds) {
        auto& u = s.systems[0];
        u.defect_rate = k.defect ? 100 : 0;
        u.defects = k.defect;
        audio::sim::station().configure(s);
        for (int n = 0; n < kCheckedUnits; ++n) {
            UnitRecord rec;
            const bool approved = measure_unit(rec);
            std::printf("%-10s %s (fail mask %d, polarity %d)\n", k.name,
                        approved ? "APPROVED" : "REJECTED", rec.fail_mask,
                        engine_state.polarity_failed);
            right = right && approved == (k.defect == 0);
        }
    }
    return right || fail("a unit is judged wrongly");
}

bool write_tables(LoadedType& loaded) {
    BoxScript boxes;  // the tables do not exist yet: create them
    boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
    if (open_setup_tables() != 0) return fail("the tables cannot be created");
    for (auto& name : loaded.type_name) copy_text(name, NAME_SIZE, padded_type_name(kTypeName));
    const char* name = loaded.type_name[0];
    const bool written = write_setup_record(name) == 0 && write_limit_curves(name) == 0 &&
                         write_fave_record(name) == 0 && write_s_ave_record(name) == 0 &&
                         write_ph_setup_record(name) == 0 && write_ph_curves(name) == 0;
    return (close_setup_tables() == 0 && written) || fail("the tables cannot be written");
}

bool make(const fs::path& station) {
    // Like the shell, the tool names the loaded type once and hands it on.
    LoadedType& loaded = g_typedb.loaded;
    sys::TempDir dir;
    dir.make_station();
    std::ifstream in(station / audio::sim::kSettingsFile, std::ios::binary);
    Settings s = audio::sim::parse_settings(std::string(std::istreambuf_iterator<char>(in), {}));
    s.pacing = audio::sim::Pacing::fast;
    Settings good = s;
    for (auto& u : good.systems) u.defect_rate = 0;
    if (!open_station(station, dir, good)) return false;
    copy_text(g_settings.ref_path, sizeof g_settings.ref_path, "C:\\V7\\REF\\");
    if (!sys::make_dirs("C:\\V7\\REF") || !sys::make_dirs(std::string(g_app.home_path) + "\\LOG"))
        return fail("no folders in " + dir.path().string());
    set_setup_start_values();
    alloc_curve_buffers();
    set_demo_setup(loaded, s);

    Curves curves;
    bool ok = learn(loaded, curves) && check(s) && write_tables(loaded);
    if (ok) {
        const fs::path ref = station / "drives" / "c" / "V7" / "REF";
        fs::create_directories(ref);
        for (const char* table : kTables)
            for (const char* ext : {".DBF", ".MDX"})
                ok = ok && copy_over(sys::to_native(std::string("C:\\V7\\REF\\") + table + ext),
                                     ref / (std::string(table) + ext));
        ok = ok && copy_over(dir / "Z950-DEF.CFG", station / "Z950-DEF.CFG");
    }
    free_curve_buffers();
    close_sim_engine();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: z950_make_demo_type STATION_FOLDER\n");
        return 2;
    }
    return make(fs::absolute(argv[1])) ? 0 : 1;
}
