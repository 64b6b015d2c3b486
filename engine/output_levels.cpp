/*
 * Turns attenuation levels into the factors the generators play, and reworks recorded curves in
 * place on the code scale 0 to 4095. For a sweep point, compressed_level takes the level from the
 * setup and the compression curve, and set_channel_output_level stores its factor in
 * engine_state.output_level. scale_input_gain corrects what input_data holds at that moment, so it
 * must run once per recording; a second run would apply the gain again.
 */
#include "engine/output_levels.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "curves/units.h"
#include "engine/engine_state.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

int sys(int s) {
    return std::clamp(s, 0, SYSTEM_COUNT - 1);
}

std::int16_t clamp_code(long long v) {
    return static_cast<std::int16_t>(std::clamp<long long>(v, 0, 4095));
}

// Index of a multiplexer value in the gain adjustments, or -1.
int gain_index(int mux) {
    // Index 2 is left out because scale_input_gain applies it by itself to curve 2. With -1 the
    // curve stays as recorded.
    switch (mux) {
        case 11:
            return 0;
        case 12:
            return 1;
        case 13:
            return 3;
        case 21:
            return 4;
        case 22:
            return 5;
        case 23:
            return 7;
        default:
            return -1;
    }
}

}  // namespace

float level_factor(int level) {
    // 2000 steps are 20 dB: level 0 gives 1, 2000 gives 0.1 and 12000 gives 0.000001, very quiet
    // but not 0.
    return static_cast<float>(1.0 / std::pow(10.0, level / 2000.0));
}

void set_output_level_all(int level) {
    const float f = level_factor(level == -1 ? 12000 : played_output_level(level));
    // Stored atomically: the test tone may be playing.
    for (int s = 0; s < engine::kStimulusSlots; ++s)
        std::atomic_ref<float>(engine_state.output_level[s][0]).store(f, std::memory_order_relaxed);
}

void set_channel_output_level(int level, int system, int point) {
    if (point < 0 || point >= engine::kMaxPoints) return;
    const float f = level_factor(played_output_level(level));
    std::atomic_ref<float>(engine_state.output_level[0][point]).store(f, std::memory_order_relaxed);
    std::atomic_ref<float>(engine_state.output_level[1][point]).store(f, std::memory_order_relaxed);
}

std::int16_t compressed_level(const LoadedType& loaded, int point, int system) {
    const int s = sys(system);
    const int O = loaded.setup.OUT_LEVEL2[s];
    if (!loaded.curves.co_out_curve || point < 0 || point >= engine::kMaxPoints)
        return static_cast<std::int16_t>(played_output_level(O));
    // On the logarithmic scale 4096 codes span 8000 steps of 0.01 dB, so code 1024 adds 2000,
    // which is 20 dB more attenuation. On the linear one code 2048 is half the amplitude and adds
    // 602.
    const int c = loaded.curves.co_out_curve[s * MAX_POINTS + point];
    // A stored curve is read as it stands: a point off the code scale never
    // asks for more than the full level, and a linear one at or below 0 for
    // no compression.
    if (loaded.out_comp_lin_log[s] == 0)
        return static_cast<std::int16_t>(
            played_output_level(static_cast<int>(O + c * 8000.0 / 4096)));
    if (c <= 0) return static_cast<std::int16_t>(played_output_level(O));
    return static_cast<std::int16_t>(played_output_level(
        static_cast<int>(O + std::fabs(20 * std::log10(c / 4096.0) * 100 * -1))));
}

void convert_level_offset(const LoadedType& loaded, int point, int system) {
    set_channel_output_level(compressed_level(loaded, point, system), system, point);
}

void set_tone_to_point(const LoadedType& loaded, int point, int system) {
    const int s = sys(system);
    const int P = std::clamp(engine_state.slot_points[0], 1, engine::kMaxPoints);
    int position = loaded.setup.SWEEP_REV[s] == 1 ? P - 1 - point : point;
    position = std::clamp(position, 0, engine::kMaxPoints - 1);
    for (int slot : {0, 1})
        std::atomic_ref<int>(engine_state.slot_start_freq[slot])
            .store(static_cast<int>(engine_state.step_frequencies[slot][position]),
                   std::memory_order_relaxed);
}

void scale_input_gain(LoadedType& loaded, int points, int system) {
    if (!loaded.curves.input_data) return;
    const int s = sys(system);
    const int n = std::clamp(points, 0, engine::kMaxPoints);
    for (int ch : {0, 1, 3}) {
        const int gi = gain_index(loaded.setup.channel_options.MUX[s][ch]);
        if (gi < 0) continue;
        const double g = g_settings.gain_adjust[gi];
        std::int16_t* curve = loaded.curves.input_data + ch * INPUT_BLOCK;
        // Logarithmic codes move by a sum: a gain of 2 dB is 2 * 4096 / 80, cut to 102 codes.
        // Linear codes are multiplied: 6 dB turns 1000 into 1996, rounded up.
        for (int i = 0; i < n; ++i) {
            long long code = curve[i];
            if (loaded.setup.lin_log[s][ch] == 0) {
                if (loaded.setup.spl_scale[s][ch] != 1)
                    code += static_cast<long long>(g * 4096 / 80);
            } else {
                code = static_cast<long long>(std::ceil(code * std::pow(10.0, g / 20)));
            }
            curve[i] = clamp_code(code);
        }
    }
    // Curve 2 takes its adjustment with the opposite sign, so a positive setting lowers the codes.
    const double gc = g_settings.gain_adjust[2];
    if (gc == 0) return;
    std::int16_t* c = loaded.curves.input_data + 2 * INPUT_BLOCK;
    for (int i = 0; i < n; ++i) {
        long long code = c[i];
        if (loaded.setup.lin_log[s][2] == 0)
            code -= static_cast<long long>(gc * 4096 / 80);
        else
            code = static_cast<long long>(std::ceil(code * std::pow(10.0, -gc / 20)));
        c[i] = clamp_code(code);
    }
}

int evaluate_pulse_polarity(LoadedType& loaded, int system, int step) {
    if (!loaded.curves.puls_data) return 1;
    const int s = sys(system);
    const int k = std::clamp(step, 0, CHAIN_STEPS - 1);
    const int N = loaded.setup.POINT[s] > 250 ? 500 : 250;
    std::int16_t* p = loaded.curves.puls_data;

    long long sum = 0;
    for (int i = 0; i < N; ++i) sum += p[i];
    const long long m = sum / N;
    for (int i = 0; i < N; ++i) {
        // Moves the mean to 2047: with a mean of 2100 each sample loses 53. The copy in demo_data
        // keeps this centred pulse, before the stretching below.
        p[i] = clamp_code(p[i] - (m - 2047));
        if (loaded.curves.demo_data) loaded.curves.demo_data[DEMO_POLARITY + i] = p[i];
    }

    int H = 0, Lo = 4095;
    for (int i = 0; i < N; ++i) {
        if (p[i] > 2047) H = std::max<int>(H, p[i]);
        if (p[i] < 2048) Lo = std::min<int>(Lo, p[i]);
    }
    // The floor of 1 keeps a flat pulse from dividing by 0. With extremes 2447 and 1847, A is 400
    // and they become 4095 and 1023.
    const int A = std::max({H - 2047, 2047 - Lo, 1});
    // The largest excursion lands on 4095 or -1; codes stay on the curve scale.
    for (int i = 0; i < N; ++i)
        p[i] = clamp_code(static_cast<long long>((p[i] - 2047) * 2048.0 / A + 2047));

    // Without a set window an excursion has to pass 600 codes from the middle to count; inside a
    // set one the thresholds drop away and the largest excursion counts.
    int from = 1, end = N, upper = 2647, lower = 1447;
    const int ps = loaded.setup.PULS_START[k][s], pe = loaded.setup.PULS_END[k][s];
    if (ps > 0 && pe > 0) {
        from = std::min(static_cast<int>(ps), N);
        end = std::clamp(static_cast<int>(pe), from, N);
        upper = 0;
        lower = 4095;
    }
    // 0 stands for not found, which is why the search starts at sample 1 or later.
    int peak = 0, trough = 0, hi = upper, lo = lower;
    for (int i = from; i < end; ++i) {
        if (p[i] > hi) {
            hi = p[i];
            peak = i;
        }
        if (p[i] < lo) {
            lo = p[i];
            trough = i;
        }
    }
    // A missing extreme is put at the end, so the one found comes first. With neither found both
    // stay 0 and the result is 1 for either setting.
    if (peak == 0 && trough != 0) peak = end - 1;
    if (trough == 0 && peak != 0) trough = end - 1;
    if (loaded.setup.PULS_PP[k][s] == 0) return peak < trough ? 0 : 1;
    return peak > trough ? 0 : 1;
}
