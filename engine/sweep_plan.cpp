/*
 * Plans the stepped test sweep for the generator and judges beforehand whether a type's sweep can
 * be planned and played. init_osc_PC_setup checks the values, copies them into the four slots of
 * engine_state, fills log-spaced frequencies, reverses them if the type asks for it, and then lays
 * out the durations; each step reads what the one before it stored there. The text functions build
 * the reason for a refusal and the refuse functions show it and return true. The sample rate and
 * max_frequency must be set in engine_state before a plan is made.
 */
#include "engine/sweep_plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/boxes.h"
#include "engine/engine_state.h"
#include "engine/generators.h"
#include "typedb/typedb_state.h"

namespace {

int planned_system() {
    return std::clamp(engine_state.generator_system, 0, SYSTEM_COUNT - 1);
}

// A slot with 0 points counts as 1, so the index P - 1 and the sum of reciprocals in the callers
// stay valid.
int points_of(int slot) {
    return std::clamp(engine_state.slot_points[slot], 1, engine::kMaxPoints);
}

struct Pass {
    // Whole samples by which the minimum lengthened the points beyond their proportional share.
    long long excess = 0;
};

// One pass over the slot's points with the time budget T seconds.
Pass duration_pass(int slot, double T, int R, int m) {
    const int P = points_of(slot);
    const float* f = engine_state.step_frequencies[slot];
    double S = 0;
    // Each point gets a share of T * R in proportion to 1 / f, so low frequencies play longer.
    // With 7000 samples for 100, 200 and 400 Hz the shares are 4000, 2000 and 1000; a minimum of
    // 1500 raises the last one and gives an excess of 500.
    for (int j = 0; j < P; ++j) S += 1.0 / f[j];
    double t = 0;
    Pass r;
    for (int j = 0; j < P; ++j) {
        double d = T * R / (f[j] * S);
        if (d < m) {
            r.excess += static_cast<long long>(m - d);
            d = m;
        }
        t += d;
        // The running sum stays in double and only the stored end is cut to a whole sample, so the
        // rounding does not add up over the points.
        engine_state.point_end_sample[slot][j] = static_cast<int>(t);
    }
    return r;
}

// An end above the rate's highest frequency is limited to it. A type made
// for a higher rate may lie wholly above this one: it plays at the top of
// the range rather than being refused.
void limit_to_rate(std::int16_t& start, std::int32_t& end) {
    if (end > engine_state.max_frequency) {
        end = engine_state.max_frequency;
        // The cast cannot overflow: end is below start here, and start is itself 16 bits wide.
        if (start > end) start = static_cast<std::int16_t>(end);
    }
}

}  // namespace

// The rate picks the column, with any rate other than 96000 and 192000 taking the first. The
// options pick the row, tested in order: a reversed sweep settles it before burst, monitor copy or
// wake-up are looked at. A reversed sweep that is not slow gives 76 at 96000.
int minimum_point_samples(const LoadedType& loaded, int system, int rate) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int col = rate == 192000 ? 2 : rate == 96000 ? 1 : 0;
    static constexpr int kTable[6][3] = {{192, 384, 768}, {38, 76, 152},   {19, 38, 38},
                                         {96, 192, 384},  {192, 384, 768}, {384, 768, 1536}};
    const bool reverse = loaded.setup.SWEEP_REV[s] == 1;
    const bool slow = loaded.setup.sweep_slow[s] != 0;
    int row = 5;
    if (reverse && slow)
        row = 0;
    else if (reverse)
        row = 1;
    else if (loaded.setup.tone_burst[s] == 0 && !slow)
        row = 2;
    else if (!type_plays_monitor_copy(loaded, s))
        row = 3;
    else if (loaded.setup.WAKEUP[s] <= 0)
        row = 4;
    return kTable[row][col];
}

// Multiplies by a constant ratio from point to point: 100 to 1000 Hz in 3 points has the ratio
// 3.162 and gives 100, 316.2 and 1000. The start must be above 0 for the logarithm, which
// sweep_plans ensures. Entries past the slot's points are not written.
void fill_log_frequencies() {
    for (int slot = 0; slot < engine::kStimulusSlots; ++slot) {
        const int P = points_of(slot);
        const double start = engine_state.slot_start_freq[slot];
        const double end = engine_state.slot_end_freq[slot];
        float* f = engine_state.step_frequencies[slot];
        f[0] = static_cast<float>(start);
        // A single point plays the start frequency; going on would divide by P - 1 = 0.
        if (P < 2) continue;
        const double q = std::pow(10.0, (std::log10(end) - std::log10(start)) / (P - 1));
        double v = start;
        for (int i = 1; i < P; ++i) {
            v *= q;
            f[i] = static_cast<float>(v);
        }
    }
}

// Must run before plan_point_durations, which ties each duration to the frequency at the same
// index. Only the points in use are turned round, so the first one played is the former last.
void reverse_point_frequencies() {
    for (int slot = 0; slot < engine::kStimulusSlots; ++slot)
        std::reverse(engine_state.step_frequencies[slot],
                     engine_state.step_frequencies[slot] + points_of(slot));
}

// Shrinks the time budget until the points, with the minimum applied, fit the sweep time to within
// R / 100 samples. Say 7000 samples at 48000 Hz with shares of 4000, 2000 and 1000 and a minimum
// of 1500: the first pass makes 7500, over the limit of 7480. The second gets a budget of 6500,
// the last share falls to 929, the excess is 571 and the total about 7071, which ends the loop.
void plan_point_durations(const LoadedType& loaded) {
    const int R = engine_state.sample_rate;
    const int m = minimum_point_samples(loaded, planned_system(), R);
    const double seconds = engine_state.sweep_seconds;
    for (int slot = 0; slot < engine::kStimulusSlots; ++slot) {
        Pass pass = duration_pass(slot, seconds, R, m);
        // One value serves all slots and the last slot's stands, which holds as long as the slots
        // share start, stop and points, as init_osc_PC_setup sets them.
        engine_state.sweep_excess = static_cast<int>(pass.excess);
        long long target = engine_state.sweep_samples + pass.excess;
        float T = static_cast<float>(seconds - static_cast<double>(pass.excess) / R);
        while (target > static_cast<long long>(engine_state.sweep_samples) + R / 100) {
            pass = duration_pass(slot, T, R, m);
            target =
                static_cast<long long>(static_cast<float>(R) * T + static_cast<float>(pass.excess));
            T = static_cast<float>(seconds - static_cast<double>(pass.excess) / R);
            if (T <= 0) {
                // Every point got the minimum: the excess follows the end table
                // so that the run plays all of it.
                const int P = points_of(slot);
                engine_state.sweep_excess = std::max(
                    0, engine_state.point_end_sample[slot][P - 1] - engine_state.sweep_samples);
                // A target of 0 ends the loop; another pass with no time left would give negative
                // shares.
                target = 0;
            } else {
                engine_state.sweep_excess =
                    static_cast<int>(std::max(0LL, target - engine_state.sweep_samples));
            }
        }
    }
}

bool sweep_plans(std::int16_t start, std::int32_t end, std::int16_t points) {
    // Works on copies, so the caller's values stay as they were. With a highest frequency of
    // 22000, 23000 to 25000 Hz becomes 22000 to 22000 and is accepted.
    limit_to_rate(start, end);
    return start >= 5 && end >= start && points >= 1 && points <= engine::kMaxPoints;
}

std::string unplanned_sweep_text(std::string_view type_name, std::int16_t start, std::int32_t end,
                                 std::int16_t points) {
    if (sweep_plans(start, end, points)) return {};
    // For a name of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // leaves an empty name.
    type_name = type_name.substr(0, type_name.find_last_not_of(' ') + 1);
    std::string text = "The sweep of type \"" + std::string(type_name) +
                       "\" cannot be planned:\nstart " + std::to_string(start) + " Hz, stop " +
                       std::to_string(end) + " Hz, " + std::to_string(points) + " points.";
    auto sentence = [&](std::string_view clause) {
        std::string line(clause);
        line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        text += "\n" + line + ".";
    };
    // Comes after the heading is built, so the text quotes the type's own values while the clauses
    // judge the limited ones, as sweep_plans does.
    limit_to_rate(start, end);
    if (start < 5)
        sentence(kStartBelowLowest);
    else if (end < start)
        sentence(kStopBelowStart);
    if (points < 1 || points > engine::kMaxPoints) sentence(kPointsOutside);
    return text;
}

bool refuse_unplanned_sweep(const LoadedType& loaded, int system) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const std::string why = unplanned_sweep_text(loaded.type_name[s], loaded.setup.START_FREQ[s],
                                                 loaded.setup.END_FREQ[s], loaded.setup.POINT[s]);
    if (why.empty()) return false;
    show_error(why);
    return true;
}

// Adds up an upper estimate in samples. SWEEP_TIME counts tenths of a second, DELAY_TIME
// milliseconds, WAKEUP and P_DELAY tenths of a millisecond. A sweep time of 10 at 48000 Hz gives
// 48480 samples, but 500 points of at least 384 need 192000, and the larger counts. The products
// are 64 bits wide because a sweep time of 11185 at 192000 Hz already passes 32 bits.
long long run_capture_samples(const LoadedType& loaded, int system, int rate) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const TypeSetup& t = loaded.setup;
    const int points = std::clamp<int>(t.POINT[s], 1, engine::kMaxPoints);
    // The plan fits the points into the sweep time, to within a hundredth of
    // a second, unless every point needs its shortest duration.
    const long long sweep =
        std::max(static_cast<long long>(t.SWEEP_TIME[s]) * rate / 10 + rate / 100,
                 static_cast<long long>(points) * minimum_point_samples(loaded, s, rate));
    const int per_ms = rate >= 192000 ? 192 : rate >= 96000 ? 96 : 48;
    const long long lead = static_cast<long long>(t.DELAY_TIME[s]) * rate / 1000;
    const long long wakeup =
        t.WAKEUP[s] > 0 ? static_cast<long long>(t.WAKEUP[s]) * rate / 10000 : 0;
    const long long pre_delay =
        t.P_DELAY[s] > 0 ? static_cast<long long>(t.P_DELAY[s] * per_ms * 0.1) : 0;
    // The longest pulse window, the tone burst and the pulse train; the
    // link's latency and its allowance for the instrument's words.
    const long long pulses = static_cast<long long>(0.085 * rate) + 10560 + 9600;
    const long long link = std::max(engine_state.loop_latency, 0) +
                           16LL * std::max(engine_state.sync_allowance, 0) + rate / 10;
    return std::max(lead, 0LL) + sweep + wakeup + pre_delay + pulses + link;
}

std::string unplayable_sweep_text(const LoadedType& loaded, int system) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const int rate = engine_state.sample_rate;
    // Without a rate there is nothing to judge, and the seconds below would divide by 0.
    if (rate <= 0) return {};
    const TypeSetup& t = loaded.setup;
    std::string_view name = loaded.type_name[s];
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    char head[256];
    std::snprintf(head, sizeof head,
                  "The sweep of type \"%.*s\" cannot be played at %d Hz:\ndelay %d ms, sweep "
                  "%.1f s, %d points.",
                  static_cast<int>(name.size()), name.data(), rate, t.DELAY_TIME[s],
                  t.SWEEP_TIME[s] / 10.0, t.POINT[s]);
    // Has to be tested here, since run_capture_samples counts a negative delay as 0 and would let
    // it through.
    if (t.DELAY_TIME[s] < 0) return std::string(head) + "\nThe delay is below 0 ms.";
    const long long samples = run_capture_samples(loaded, s, rate);
    if (samples <= engine::kRingLength) return {};
    char why[160];
    std::snprintf(why, sizeof why,
                  "\nWith its pulses and the link's latency a unit takes %.1f s; the capture "
                  "holds %.1f s.",
                  static_cast<double>(samples) / rate,
                  static_cast<double>(engine::kRingLength) / rate);
    return std::string(head) + why;
}

bool refuse_unplayable_sweep(const LoadedType& loaded, int system) {
    const std::string why = unplayable_sweep_text(loaded, system);
    if (why.empty()) return false;
    show_error(why);
    return true;
}

std::string rate_limited_stop_text(const LoadedType& loaded, int system) {
    const int s = std::clamp(system, 0, SYSTEM_COUNT - 1);
    const std::int32_t end = loaded.setup.END_FREQ[s];
    const int top = engine_state.max_frequency;
    if (top <= 0 || end <= top) return {};
    return "END_FREQ " + std::to_string(end) + " is measured up to " + std::to_string(top) +
           " Hz at " + std::to_string(engine_state.sample_rate) + " Hz";
}

int init_osc_PC_setup(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                      std::int16_t points, std::int16_t system) {
    const int s = std::clamp<int>(system, 0, SYSTEM_COUNT - 1);
    if (!sweep_plans(start, end, points)) return 1;
    // sweep_plans limited only its own copies, so the values to be stored are limited again.
    limit_to_rate(start, end);

    // Set before the durations are planned, because plan_point_durations takes the system for its
    // minimum from here.
    engine_state.generator_system = s;
    std::fill(std::begin(engine_state.point_frequencies[s]),
              std::end(engine_state.point_frequencies[s]), 0.0f);
    for (int slot = 0; slot < engine::kStimulusSlots; ++slot) {
        engine_state.slot_start_freq[slot] = start;
        engine_state.slot_end_freq[slot] = end;
        engine_state.slot_points[slot] = points;
        engine_state.output_channel_on[slot] = 1;
    }
    const int R = engine_state.sample_rate;
    engine_state.sweep_seconds = static_cast<float>(loaded.setup.SWEEP_TIME[s] / 10.0);
    engine_state.sweep_samples =
        static_cast<int>(static_cast<float>(R) * engine_state.sweep_seconds);
    engine_state.sweep_lead =
        static_cast<int>(loaded.setup.DELAY_TIME[s] * static_cast<double>(R) / 1000);
    engine_state.per_point_levels = 0;
    fill_log_frequencies();
    if (loaded.setup.SWEEP_REV[s] == 1) reverse_point_frequencies();
    plan_point_durations(loaded);
    // The slots hold the same frequencies, so slot 0 stands for them all, in playing order.
    std::copy(std::begin(engine_state.step_frequencies[0]),
              std::end(engine_state.step_frequencies[0]), engine_state.point_frequencies[s]);
    return 0;
}

void init_osc_setup_or_exit(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                            std::int16_t points, std::int16_t system) {
    // A start of 0 returns quietly here, while a start of 3 goes on, is rejected by the plan and
    // ends in the fatal box.
    if (start < 1 || end < 1 || points < 1) return;
    if (init_osc_PC_setup(loaded, start, end, points, system) == 1)
        show_fatal_error("-osc 1, ERROR: in init_osc_PC_setup");
}
