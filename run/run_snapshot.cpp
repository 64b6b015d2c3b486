#include "run/run_snapshot.h"

#include <cstdint>
#include <cstring>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "settings/config_text.h"
#include "typedb/globals.h"

namespace {

const char kFileName[] = "V7S_RUN.BIN";

// The one description of a system block in file order, for both directions.
template <class Visit>
void visit_system_block(RunStatistics& st, int k, int s, Visit&& visit) {
    for (int e = 0; e < 2; ++e) {
        visit(st.unit_index_sum[k][s][e]);
        visit(st.unit_count[k][s][e]);
    }
    for (int r = 0; r < kStatRows; ++r) {
        visit(st.row_count[k][s][r]);
        visit(st.row_index_sum[k][s][r]);
        visit(st.sum_x[k][s][r]);
        visit(st.sum_xn[k][s][r]);
        visit(st.sum_nn[k][s][r]);
        visit(st.sum_xx[k][s][r]);
    }
    for (int e = 0; e < 2; ++e) {
        visit(st.approved_count[k][s][e]);
        visit(st.rejected_count[k][s][e]);
    }
    for (int t = 0; t < kRejectCounters; ++t) visit(st.reject_count[k][s][t]);
}

template <class Visit>
void visit_snapshot(RunStatistics& st, bool third_system, Visit&& visit) {
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        for (int r = 0; r < kStatRows; ++r) visit(st.last_value[k][r]);
        for (int s = 0; s < 2; ++s) visit_system_block(st, k, s, visit);
    }
    visit.names(0, 2);
    if (!third_system) return;
    for (int k = 0; k < CHAIN_STEPS; ++k) visit_system_block(st, k, 2, visit);
    visit.names(2, 3);
}

template <class T>
void put(std::string& out, T v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    for (std::size_t i = 0; i < sizeof v; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

struct Writer {
    std::string out;
    void operator()(std::int32_t v) { put(out, v); }
    void operator()(double v) { put(out, v); }
    void names(int from, int to) {
        for (int s = from; s < to; ++s) {
            const std::size_t n = strnlen(g_type_name[s], NAME_SIZE - 1);
            out.append(g_type_name[s], n);
            out.append(NAME_SIZE - n, '\0');
        }
    }
};

struct Reader {
    std::string_view in;
    std::size_t at = 0;
    int differs = 0;
    template <class T>
    void operator()(T& v) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof v; ++i)
            bits |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
        at += sizeof v;
        std::memcpy(&v, &bits, sizeof v);
    }
    // A loaded name equals the stored one up to its terminator, 12 at most.
    void names(int from, int to) {
        for (int s = from; s < to; ++s, at += NAME_SIZE)
            for (int i = 0; i < NAME_SIZE - 1 && g_type_name[s][i] != '\0'; ++i)
                if (g_type_name[s][i] != in[at + i]) differs = 1;
    }
};

}  // namespace

std::string run_snapshot_bytes() {
    Writer w;
    w.out.reserve(kSnapshotThreeSystems);
    visit_snapshot(run_state.run_stats, true, w);
    return w.out;
}

bool save_run_snapshot(std::string_view home) {
    return settings::replace_file_in_home(home, kFileName, run_snapshot_bytes(), "wb") ==
           settings::ReplaceResult::Done;
}

int load_run_snapshot(std::string_view home) {
    const auto bytes = sys::read_all(settings::home_file(home, kFileName));
    clear_run_statistics();
    if (!bytes) return 0;
    if (bytes->size() != kSnapshotTwoSystems && bytes->size() != kSnapshotThreeSystems) {
        show_error(
            "V7S_RUN.BIN has not the length of the On-Screen statistics.\nThe statistics "
            "were reset.");
        return 0;
    }
    Reader r{*bytes};
    visit_snapshot(run_state.run_stats, bytes->size() == kSnapshotThreeSystems, r);
    return r.differs;
}
