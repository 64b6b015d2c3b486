#include "typedb/setup_record.h"

#include <array>
#include <cmath>
#include <cstring>

#include "typedb/globals.h"
#include "typedb/text_fields.h"

namespace {

constexpr FieldDef kFields[SETUP_FIELD_COUNT] = {
    {"TYPE", 'C', 12, 0},        {"MEMO", 'C', 27, 0},        {"POINT", 'N', 3, 0},
    {"START_FREQ", 'N', 5, 0},   {"END_FREQ", 'N', 5, 0},     {"SWEEP_TIME", 'N', 3, 0},
    {"DELAY_TIME", 'N', 4, 0},   {"OUT_LEVEL", 'N', 3, 0},    {"OUT_LEVEL2", 'N', 4, 0},
    {"OUT_CH", 'N', 1, 0},
    {"A_VALID", 'N', 1, 0},      {"A_GAIN", 'N', 3, 0},       {"A_LIN_LOG", 'N', 1, 0},
    {"A_THAU", 'N', 1, 0},       {"A_PRIM_SEC", 'N', 1, 0},   {"A_FILTER", 'N', 1, 0},
    {"A_MUX", 'N', 1, 0},        {"A_DISP_R", 'N', 1, 0},     {"A_DISP_WIN", 'N', 1, 0},
    {"B_VALID", 'N', 1, 0},      {"B_GAIN", 'N', 3, 0},       {"B_LIN_LOG", 'N', 1, 0},
    {"B_THAU", 'N', 1, 0},       {"B_PRIM_SEC", 'N', 1, 0},   {"B_FILTER", 'N', 1, 0},
    {"B_MUX", 'N', 1, 0},        {"B_DISP_R", 'N', 1, 0},     {"B_DISP_WIN", 'N', 1, 0},
    {"C_VALID", 'N', 1, 0},      {"C_GAIN", 'N', 3, 0},       {"C_LIN_LOG", 'N', 1, 0},
    {"C_THAU", 'N', 1, 0},       {"C_PRIM_SEC", 'N', 1, 0},   {"C_FILTER", 'N', 1, 0},
    {"C_MUX", 'N', 1, 0},        {"C_DISP_R", 'N', 1, 0},     {"C_DISP_WIN", 'N', 1, 0},
    {"D_VALID", 'N', 1, 0},      {"D_GAIN", 'N', 3, 0},       {"D_LIN_LOG", 'N', 1, 0},
    {"D_THAU", 'N', 1, 0},       {"D_PRIM_SEC", 'N', 1, 0},   {"D_FILTER", 'N', 1, 0},
    {"D_MUX", 'N', 1, 0},        {"D_DISP_R", 'N', 1, 0},     {"D_DISP_WIN", 'N', 1, 0},
    {"F1_TYPE", 'N', 1, 0},      {"F1_HAR", 'N', 2, 0},       {"F1_FBW", 'N', 7, 0},
    {"F2_TYPE", 'N', 1, 0},      {"F2_HAR", 'N', 2, 0},       {"F2_FBW", 'N', 7, 0},
    {"F3_TYPE", 'N', 1, 0},      {"F3_HAR", 'N', 2, 0},       {"F3_FBW", 'N', 7, 0},
    {"F4_TYPE", 'N', 1, 0},      {"F4_HAR", 'N', 2, 0},       {"F4_FBW", 'N', 7, 0},
    {"PULS_ON", 'N', 1, 0},      {"PULS_FREQ", 'N', 1, 0},    {"PULS_PP", 'N', 1, 0},
    {"PULS_POS", 'N', 1, 0},
    {"D_SMOOTH_A", 'N', 1, 0},   {"D_SMOOTH_B", 'N', 1, 0},   {"D_SMOOTH_C", 'N', 1, 0},
    {"D_SMOOTHC2", 'N', 1, 0},   {"D_SMOOTH_D", 'N', 1, 0},
    {"R_SMOOTH_A", 'N', 1, 0},   {"R_SMOOTH_B", 'N', 1, 0},   {"R_SMOOTH_C", 'N', 1, 0},
    {"R_SMOOTHC2", 'N', 1, 0},   {"R_SMOOTH_D", 'N', 1, 0},
    {"FREQ_MOVE", 'N', 1, 0},    {"SEN_FREQ", 'N', 5, 0},     {"RES_START", 'N', 3, 0},
    {"RES_END", 'N', 3, 0},      {"F_VALUE", 'N', 5, 0},      {"F_TOL", 'N', 3, 0},
    {"CHAIN", 'C', 12, 0},       {"C_REF_CH", 'N', 1, 0},     {"F2_DISP", 'N', 1, 0},
    {"F3_DISP", 'N', 1, 0},      {"F4_DISP", 'N', 1, 0},      {"F_LIMIT", 'N', 3, 0},
    {"SPL_GAIN_A", 'N', 2, 0},   {"SPL_GAIN_B", 'N', 2, 0},   {"SPL_GAIN_D", 'N', 2, 0},
    {"SPL_OLD_A", 'N', 5, 0},    {"SPL_OLD_B", 'N', 5, 0},    {"SPL_OLD_D", 'N', 5, 0},
    {"LOUDNESS", 'N', 1, 0},     {"LOUD_REF", 'N', 5, 0},     {"LOUD_TEST", 'N', 3, 0},
    {"PULS_START", 'N', 3, 0},   {"PULS_END", 'N', 3, 0},     {"IO_8_15", 'N', 3, 0},
    {"FAVE_START", 'N', 3, 0},   {"FAVE_END", 'N', 3, 0},     {"FAVE_REF", 'N', 4, 0},
    {"F2_GAIN", 'N', 1, 0},      {"F3_GAIN", 'N', 1, 0},      {"F4_GAIN", 'N', 1, 0},
    {"HELP_FILE", 'C', 254, 0},  {"Q_HIGH", 'N', 5, 0},       {"Q_LOW", 'N', 5, 0},
    {"Q_TYPE", 'N', 1, 0},       {"Q_RE", 'N', 7, 0},         {"F_HIGH", 'N', 5, 0},
    {"F_LOW", 'N', 5, 0},        {"MOVE_CUR_A", 'N', 5, 0},   {"MOVE_CUR_B", 'N', 5, 0},
    {"MOVE_CUR_C", 'N', 5, 0},   {"MOVE_CUR_D", 'N', 5, 0},   {"SAVE", 'N', 1, 0},
    {"DAT_PATH", 'C', 254, 0},   {"STAT_PATH", 'C', 254, 0},  {"AVE_HIGH", 'N', 7, 0},
    {"AVE_LOW", 'N', 7, 0},      {"SWEEP_REV", 'N', 1, 0},    {"EBP_HIGH", 'N', 5, 0},
    {"EBP_LOW", 'N', 5, 0},      {"EBP_TYPE", 'N', 1, 0},     {"CUR_GAIN", 'N', 1, 0},
    {"SWEEPSLOW", 'N', 1, 0},    {"P_DELAY", 'N', 4, 0},      {"S_DELAY", 'N', 4, 0},
    {"OUT_MUTE", 'N', 2, 0},
};

constexpr char kChannel[4] = {'A', 'B', 'C', 'D'};
// D_SMOOTH_A, _B, _C, C2, _D in field order, and their groups.
constexpr const char* kSmoothSuffix[5] = {"_A", "_B", "_C", "C2", "_D"};
constexpr int kSmoothGroup[5] = {GROUP_A, GROUP_B, GROUP_C, GROUP_C2, GROUP_D};
// SPL_GAIN_* and SPL_OLD_* exist for channels A, B and D.
constexpr int kSplChannels[3] = {0, 1, 3};

// F_LIMIT bits of filters B, C and D: 22 kHz, 52 kHz, 34 kHz.
struct LimitBits {
    int k22, k52, k34;
};
constexpr LimitBits kLimitBits[3] = {{0x01, 0x08, 0x10}, {0x04, 0x80, 0x100}, {0x02, 0x20, 0x40}};

std::string field(char channel, const char* stem) { return std::string(1, channel) + stem; }

std::string numbered(const char* prefix, int n, const char* suffix) {
    return prefix + std::to_string(n) + suffix;
}

long number_or(const RecordIn& r, std::string_view name, long missing) {
    return r.number(name).value_or(missing);
}

std::int16_t to_short(long v) { return static_cast<std::int16_t>(v); }

}  // namespace

std::span<const FieldDef> setup_fields() { return kFields; }

std::int16_t decode_mux(long stored) {
    long held = stored + 10;
    if (held > 13) held += 7;
    return to_short(held);
}

long encode_mux(std::int16_t held) {
    long v = held;
    // Held 10 (stored 0) goes back to 0 as well: leaving it at 10 would have
    // the second step store 3, which reads back as 13.
    if (v >= 10) v -= 10;
    if (v > 3) v -= 7;
    return v;
}

int reduce_f_limit(int stored) {
    int v = stored;
    for (const LimitBits& b : kLimitBits) {
        bool k22 = (v & b.k34) || ((v & b.k22) && !(v & b.k52));
        v &= ~(b.k22 | b.k52 | b.k34);
        if (k22) v |= b.k22;
    }
    return v;
}

bool is_contained_path(std::string_view path) {
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
    if (!rest.empty() && rest[0] == '/') return false;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = rest.size();
        if (rest.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool decode_setup_record(const RecordIn& r, int s, int k, const SetupReadContext& cx) {
    TypeSetup& t = g_setup;

    copy_text(g_type_name[s], NAME_SIZE, r.text("TYPE").value_or(""));
    copy_text(t.MEMO[s], MEMO_SIZE, r.text("MEMO").value_or(""));

    long point = number_or(r, "POINT", 0);
    if (point > MAX_POINTS) point = MAX_POINTS;
    if (point < 10) point = 10;
    t.POINT[s] = to_short(point);

    long start = number_or(r, "START_FREQ", 0);
    if (start < 5) start = 5;
    t.START_FREQ[s] = to_short(start);

    long end = number_or(r, "END_FREQ", 0);
    const long end_limit = cx.max_frequency == 50000 ? 50000 : 30000;
    if (end > end_limit) end = end_limit;
    t.END_FREQ[s] = static_cast<std::int32_t>(end);

    long sweep = number_or(r, "SWEEP_TIME", 0);
    t.SWEEP_TIME[s] = to_short(sweep < 1 ? 42 : sweep);
    t.DELAY_TIME[s] = to_short(number_or(r, "DELAY_TIME", 0));
    t.OUT_LEVEL2[s] = to_short(number_or(r, "OUT_LEVEL2", 0));
    t.OUT_CH[s] = to_short(number_or(r, "OUT_CH", 0));

    for (int c = 0; c < 4; ++c) {
        const char ch = kChannel[c];
        t.group_enabled[s][c] = to_short(number_or(r, field(ch, "_VALID"), 0));
        t.channel_gain[s][c] = to_short(number_or(r, field(ch, "_GAIN"), 0));
        long scale = number_or(r, field(ch, "_LIN_LOG"), 0);
        if (c == GROUP_C) {
            t.lin_log[s][c] = to_short(scale);
        } else if (scale == 2) {
            t.lin_log[s][c] = 0;
            t.spl_scale[s][c] = 1;
        } else {
            t.lin_log[s][c] = to_short(scale);
            t.spl_scale[s][c] = 0;
        }
        ChannelOptions& o = t.channel_options;
        o.THAU[s][c] = to_short(number_or(r, field(ch, "_THAU"), 0));
        o.PRIM_SEC[s][c] = to_short(number_or(r, field(ch, "_PRIM_SEC"), 0));
        o.FILTER[s][c] = to_short(number_or(r, field(ch, "_FILTER"), 0));
        o.MUX[s][c] = decode_mux(number_or(r, field(ch, "_MUX"), 0));
        t.display_range[s][c] = to_short(number_or(r, field(ch, "_DISP_R"), 0));
        t.display_offset[s][c] = to_short(number_or(r, field(ch, "_DISP_WIN"), 0));
    }

    for (int f = 0; f < 4; ++f) {
        long type = number_or(r, numbered("F", f + 1, "_TYPE"), 0);
        long har = number_or(r, numbered("F", f + 1, "_HAR"), 0);
        if (har < 0 || har > 12) har = 5;
        if (f == 1 || f == 3) {
            // Filters B and D know only the kinds 0..3 and 8.
            if (type == 3 || type == 5 || type == 6) type = 3;
            if (type == 4 || type == 7) type = 2;
            if (type == 2 && har == 1) har = 2;
        }
        t.filter_type[s][f] = to_short(type);
        t.filter_har[s][f] = to_short(har);
        t.filter_fbw[s][f] = number_or(r, numbered("F", f + 1, "_FBW"), 0) / 100.0;
    }

    t.PULS_ON[k][s] = to_short(number_or(r, "PULS_ON", 0));
    t.PULS_FREQ[k][s] = to_short(number_or(r, "PULS_FREQ", 0));
    t.PULS_PP[k][s] = to_short(number_or(r, "PULS_PP", 0));
    long pos = number_or(r, "PULS_POS", 0);
    if (pos < 2) {
        t.PULS_POS[k][s] = to_short(pos);
        t.tone_burst[s] = 0;
    } else {
        t.PULS_POS[k][s] = 0;
        t.tone_burst[s] = 1;
    }
    for (int i = 0; i < 5; ++i) {
        t.smooth_d[k][s][kSmoothGroup[i]] =
            to_short(number_or(r, std::string("D_SMOOTH") + kSmoothSuffix[i], 0));
    }
    for (int i = 0; i < 5; ++i) {
        t.smooth_r[k][s][kSmoothGroup[i]] =
            to_short(number_or(r, std::string("R_SMOOTH") + kSmoothSuffix[i], 0));
    }

    t.FREQ_MOVE[k][s] = to_short(number_or(r, "FREQ_MOVE", 0));
    t.SEN_FREQ[k][s] = static_cast<std::int32_t>(number_or(r, "SEN_FREQ", 0));
    t.RES_START[k][s] = to_short(number_or(r, "RES_START", 0));
    t.RES_END[k][s] = to_short(number_or(r, "RES_END", 0));
    t.F_VALUE[k][s] = to_short(number_or(r, "F_VALUE", 0));
    t.F_TOL[k][s] = to_short(number_or(r, "F_TOL", 0));
    copy_text(t.CHAIN[s], NAME_SIZE, r.text("CHAIN").value_or(""));
    t.C_REF_CH[s] = to_short(number_or(r, "C_REF_CH", 0));
    t.F2_DISP[s] = to_short(number_or(r, "F2_DISP", 0));
    t.F3_DISP[s] = to_short(number_or(r, "F3_DISP", 0));
    t.F4_DISP[s] = to_short(number_or(r, "F4_DISP", 0));
    int limit = static_cast<int>(number_or(r, "F_LIMIT", 0));
    t.F_LIMIT[s] = cx.max_frequency == 50000 ? limit : reduce_f_limit(limit);

    for (int c : kSplChannels) {
        t.spl_gain[s][c] = to_short(number_or(r, "SPL_GAIN_" + std::string(1, kChannel[c]), 0));
    }
    for (int c : kSplChannels) {
        t.channel_options.SPL_OLD[s][c] =
            to_short(number_or(r, "SPL_OLD_" + std::string(1, kChannel[c]), 0));
    }

    t.LOUDNESS[k][s] = to_short(number_or(r, "LOUDNESS", 0));
    t.LOUD_REF[k][s] = to_short(number_or(r, "LOUD_REF", 0));
    t.LOUD_TEST[k][s] = to_short(number_or(r, "LOUD_TEST", 0));
    t.PULS_START[k][s] = to_short(number_or(r, "PULS_START", -1));
    t.PULS_END[k][s] = to_short(number_or(r, "PULS_END", -1));

    bool select_outputs = false;
    if (cx.select_per_type) {
        t.IO_8_15[s] = to_short(r.number("IO_8_15", false).value_or(0));
        select_outputs = true;
    }

    t.FAVE_START[k][s] = to_short(number_or(r, "FAVE_START", -1));
    t.FAVE_END[k][s] = to_short(number_or(r, "FAVE_END", -1));
    t.FAVE_REF[k][s] = to_short(number_or(r, "FAVE_REF", -1));
    t.F2_GAIN[k][s] = to_short(number_or(r, "F2_GAIN", 0));
    t.F3_GAIN[k][s] = to_short(number_or(r, "F3_GAIN", 0));
    t.F4_GAIN[k][s] = to_short(number_or(r, "F4_GAIN", 0));

    std::string help = trim_help_file(r.text("HELP_FILE").value_or(""));
    if (!is_contained_path(help)) help.clear();
    copy_text(t.HELP_FILE[s], PATH_SIZE, help);

    t.Q_HIGH[k][s] = to_short(number_or(r, "Q_HIGH", 0));
    t.Q_LOW[k][s] = to_short(number_or(r, "Q_LOW", 0));
    t.Q_TYPE[k][s] = to_short(number_or(r, "Q_TYPE", 0));
    if (auto re = r.number("Q_RE")) {
        t.Q_RE[k][s] = *re == 0 ? 0.01 : *re / 100.0;
    } else {
        t.Q_RE[k][s] = 1.0;
    }
    t.F_HIGH[k][s] = to_short(number_or(r, "F_HIGH", 0));
    t.F_LOW[k][s] = to_short(number_or(r, "F_LOW", 0));
    for (int c = 0; c < 4; ++c) {
        t.channel_options.MOVE_CUR[s][c] =
            to_short(number_or(r, "MOVE_CUR_" + std::string(1, kChannel[c]), 0));
    }
    long save = number_or(r, "SAVE", 0);
    t.SAVE[s] = to_short(save < 0 || save > 7 ? 0 : save);

    for (auto [name, member] : {std::pair{"DAT_PATH", t.DAT_PATH[s]}, std::pair{"STAT_PATH", t.STAT_PATH[s]}}) {
        std::string path = clean_stored_path(r.text(name).value_or(""));
        if (!is_contained_path(path)) path.clear();
        copy_text(member, PATH_SIZE, path.empty() ? "C:" : path);
    }

    t.AVE_HIGH[k][s] = number_or(r, "AVE_HIGH", 0) / 100.0;
    t.AVE_LOW[k][s] = number_or(r, "AVE_LOW", 0) / 100.0;
    t.SWEEP_REV[s] = to_short(number_or(r, "SWEEP_REV", 0));
    g_c2_available[s] =
        (t.filter_type[s][2] != 0 && t.lin_log[s][2] == 0 && t.group_enabled[s][2] != 0) ? 1 : 0;

    t.EBP_HIGH[k][s] = static_cast<std::int32_t>(number_or(r, "EBP_HIGH", 0));
    t.EBP_LOW[k][s] = static_cast<std::int32_t>(number_or(r, "EBP_LOW", 0));
    t.EBP_TYPE[k][s] = static_cast<std::int32_t>(number_or(r, "EBP_TYPE", 0));
    t.uses_measured_re[k][s] =
        (t.Q_TYPE[k][s] == 5 || t.Q_TYPE[k][s] == 6 || t.EBP_TYPE[k][s] == 2) ? 1 : 0;

    long slow = number_or(r, "SWEEPSLOW", 0);
    t.sweep_slow[s] = (slow == 1 || slow == 3) ? 1 : 0;
    t.process_output[s] = slow == 3 ? 1 : 0;
    t.P_DELAY[s] = static_cast<std::int32_t>(number_or(r, "P_DELAY", 0));
    t.S_DELAY[s] = static_cast<std::int32_t>(number_or(r, "S_DELAY", 0));

    const long mute = number_or(r, "OUT_MUTE", 24);
    if (cx.pc_sound_monitor) {
        t.OUT_MUTE[s] = static_cast<std::int32_t>(mute);
        t.was_sound[s] = static_cast<std::int32_t>(mute & 1);
    }
    t.left_out_on[s] = (mute & 8) ? 1 : 0;
    t.right_out_on[s] = (mute & 16) ? 1 : 0;
    if (t.left_out_on[s] == 0 && t.right_out_on[s] == 0) t.left_out_on[s] = 1;

    return select_outputs;
}

namespace {

long hundredths(double v) { return std::lround(v * 100.0); }

}  // namespace

bool encode_setup_record(RecordOut& w) {
    TypeSetup& t = g_setup;
    const int s = 0;
    const int k = 0;

    w.set_text("TYPE", g_type_name[s]);
    w.set_text("MEMO", t.MEMO[s]);
    w.set_number("POINT", t.POINT[s]);
    w.set_number("START_FREQ", t.START_FREQ[s]);
    w.set_number("END_FREQ", t.END_FREQ[s]);
    w.set_number("SWEEP_TIME", t.SWEEP_TIME[s]);
    w.set_number("DELAY_TIME", t.DELAY_TIME[s]);
    w.set_number("OUT_LEVEL", t.OUT_LEVEL2[s] / 10);
    w.set_number("OUT_LEVEL2", t.OUT_LEVEL2[s]);
    w.set_number("OUT_CH", t.OUT_CH[s]);

    for (int c = 0; c < 4; ++c) {
        const char ch = kChannel[c];
        const ChannelOptions& o = t.channel_options;
        w.set_number(field(ch, "_VALID"), t.group_enabled[s][c]);
        w.set_number(field(ch, "_GAIN"), t.channel_gain[s][c]);
        long scale = t.lin_log[s][c];
        if (c != GROUP_C && t.lin_log[s][c] == 0 && t.spl_scale[s][c] == 1) scale = 2;
        w.set_number(field(ch, "_LIN_LOG"), scale);
        w.set_number(field(ch, "_THAU"), o.THAU[s][c]);
        w.set_number(field(ch, "_PRIM_SEC"), o.PRIM_SEC[s][c]);
        w.set_number(field(ch, "_FILTER"), o.FILTER[s][c]);
        w.set_number(field(ch, "_MUX"), encode_mux(o.MUX[s][c]));
        w.set_number(field(ch, "_DISP_R"), t.display_range[s][c]);
        w.set_number(field(ch, "_DISP_WIN"), t.display_offset[s][c]);
    }
    for (int f = 0; f < 4; ++f) {
        w.set_number(numbered("F", f + 1, "_TYPE"), t.filter_type[s][f]);
        w.set_number(numbered("F", f + 1, "_HAR"), t.filter_har[s][f]);
        w.set_number(numbered("F", f + 1, "_FBW"), hundredths(t.filter_fbw[s][f]));
    }

    w.set_number("PULS_ON", t.PULS_ON[k][s]);
    w.set_number("PULS_FREQ", t.PULS_FREQ[k][s]);
    w.set_number("PULS_PP", t.PULS_PP[k][s]);
    w.set_number("PULS_POS", t.PULS_POS[k][s] + 2L * t.tone_burst[s]);
    for (int i = 0; i < 5; ++i) {
        w.set_number(std::string("D_SMOOTH") + kSmoothSuffix[i], t.smooth_d[k][s][kSmoothGroup[i]]);
    }
    for (int i = 0; i < 5; ++i) {
        w.set_number(std::string("R_SMOOTH") + kSmoothSuffix[i], t.smooth_r[k][s][kSmoothGroup[i]]);
    }
    w.set_number("FREQ_MOVE", t.FREQ_MOVE[k][s]);
    w.set_number("SEN_FREQ", t.SEN_FREQ[k][s]);
    w.set_number("RES_START", t.RES_START[k][s]);
    w.set_number("RES_END", t.RES_END[k][s]);
    w.set_number("F_VALUE", t.F_VALUE[k][s]);
    w.set_number("F_TOL", t.F_TOL[k][s]);
    w.set_text("CHAIN", t.CHAIN[s]);
    w.set_number("C_REF_CH", t.C_REF_CH[s]);
    w.set_number("F2_DISP", t.F2_DISP[s]);
    w.set_number("F3_DISP", t.F3_DISP[s]);
    w.set_number("F4_DISP", t.F4_DISP[s]);
    w.set_number("F_LIMIT", t.F_LIMIT[s]);
    for (int c : kSplChannels) w.set_number("SPL_GAIN_" + std::string(1, kChannel[c]), t.spl_gain[s][c]);
    for (int c : kSplChannels) {
        w.set_number("SPL_OLD_" + std::string(1, kChannel[c]), t.channel_options.SPL_OLD[s][c]);
    }
    w.set_number("LOUDNESS", t.LOUDNESS[k][s]);
    w.set_number("LOUD_REF", t.LOUD_REF[k][s]);
    w.set_number("LOUD_TEST", t.LOUD_TEST[k][s]);
    w.set_number("PULS_START", t.PULS_START[k][s]);
    w.set_number("PULS_END", t.PULS_END[k][s]);
    const bool io_stored = w.has("IO_8_15");
    if (io_stored) w.set_number("IO_8_15", t.IO_8_15[s]);
    w.set_number("FAVE_START", t.FAVE_START[k][s]);
    w.set_number("FAVE_END", t.FAVE_END[k][s]);
    w.set_number("FAVE_REF", t.FAVE_REF[k][s]);
    w.set_number("F2_GAIN", t.F2_GAIN[k][s]);
    w.set_number("F3_GAIN", t.F3_GAIN[k][s]);
    w.set_number("F4_GAIN", t.F4_GAIN[k][s]);
    w.set_text("HELP_FILE", t.HELP_FILE[s]);
    w.set_number("Q_HIGH", t.Q_HIGH[k][s]);
    w.set_number("Q_LOW", t.Q_LOW[k][s]);
    w.set_number("Q_TYPE", t.Q_TYPE[k][s]);
    long re = hundredths(t.Q_RE[k][s]);
    w.set_number("Q_RE", re == 0 ? 1 : re);
    w.set_number("F_HIGH", t.F_HIGH[k][s]);
    w.set_number("F_LOW", t.F_LOW[k][s]);
    for (int c = 0; c < 4; ++c) {
        w.set_number("MOVE_CUR_" + std::string(1, kChannel[c]), t.channel_options.MOVE_CUR[s][c]);
    }
    if (t.SAVE[s] > 7 || t.SAVE[s] < 0) t.SAVE[s] = 0;
    w.set_number("SAVE", t.SAVE[s]);
    w.set_text("DAT_PATH", t.DAT_PATH[s]);
    w.set_text("STAT_PATH", t.STAT_PATH[s]);
    w.set_number("AVE_HIGH", hundredths(t.AVE_HIGH[k][s]));
    w.set_number("AVE_LOW", hundredths(t.AVE_LOW[k][s]));
    w.set_number("SWEEP_REV", t.SWEEP_REV[s]);
    w.set_number("EBP_HIGH", t.EBP_HIGH[k][s]);
    w.set_number("EBP_LOW", t.EBP_LOW[k][s]);
    w.set_number("EBP_TYPE", t.EBP_TYPE[k][s]);
    w.set_number("SWEEPSLOW", t.sweep_slow[s] + 2L * t.process_output[s]);
    w.set_number("P_DELAY", t.P_DELAY[s]);
    w.set_number("S_DELAY", t.S_DELAY[s]);
    t.OUT_MUTE[s] = (t.OUT_MUTE[s] & 7) + 8 * t.left_out_on[s] + 16 * t.right_out_on[s];
    w.set_number("OUT_MUTE", t.OUT_MUTE[s]);
    return io_stored;
}

namespace {

struct CopyDefault {
    const char* name;
    long value;
};

// Values of fields that an older source table lacks; OUT_LEVEL2 and the
// three path texts are handled apart.
constexpr CopyDefault kCopyDefaults[] = {
    {"PULS_START", -1}, {"PULS_END", -1},   {"FAVE_START", -1}, {"FAVE_END", -1},
    {"FAVE_REF", -1},   {"PULS_POS", 0},    {"D_SMOOTHC2", 0},  {"R_SMOOTHC2", 0},
    {"F3_DISP", 0},     {"IO_8_15", 0},     {"F2_GAIN", 0},     {"F3_GAIN", 0},
    {"F4_GAIN", 0},     {"Q_HIGH", 0},      {"Q_LOW", 0},       {"Q_TYPE", 0},
    {"Q_RE", 0},        {"F_HIGH", 0},      {"F_LOW", 0},       {"MOVE_CUR_A", 0},
    {"MOVE_CUR_B", 0},  {"MOVE_CUR_C", 0},  {"MOVE_CUR_D", 0},  {"SAVE", 0},
    {"AVE_HIGH", 0},    {"AVE_LOW", 0},     {"SWEEP_REV", 0},   {"EBP_HIGH", 0},
    {"EBP_LOW", 0},     {"EBP_TYPE", 0},    {"CUR_GAIN", 0},    {"SWEEPSLOW", 0},
    {"P_DELAY", 0},     {"S_DELAY", 0},     {"OUT_MUTE", 0},
};

const CopyDefault* copy_default(std::string_view name) {
    for (const CopyDefault& d : kCopyDefaults) {
        if (name == d.name) return &d;
    }
    return nullptr;
}

}  // namespace

long copy_setup_record(const RecordIn& source, RecordOut& target, std::string_view type_name) {
    target.set_text("TYPE", type_name);
    for (const FieldDef& f : kFields) {
        const std::string_view name = f.name;
        if (name == "TYPE" || !target.has(name)) continue;
        if (f.type == 'C') {
            if (auto text = source.text(name, false)) {
                target.set_text(name, std::string_view(*text).substr(0, PATH_SIZE - 1));
            } else {
                target.set_text(name, "");
            }
            continue;
        }
        if (auto value = source.number(name, false)) {
            target.set_number(name, *value);
        } else if (name == "OUT_LEVEL2") {
            target.set_number(name, source.number("OUT_LEVEL", false).value_or(0) * 10);
        } else if (const CopyDefault* d = copy_default(name)) {
            target.set_number(name, d->value);
        }
    }
    return source.number("POINT", false).value_or(0);
}
