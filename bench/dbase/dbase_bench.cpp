// Seek and read of a wide record, append with index upkeep, and the rebuild
// of a 10,000-record index. Goals: seek + full read under 20 us warm,
// reindex of 10,000 records under 100 ms, append with crash safety at most
// 20 % slower than without.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/dbase/dbase.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"

namespace {

struct Station {
    Station() {
        dir.make_station();
        sys::make_dirs("C:\\");
    }
    sys::TempDir dir;
};

Station& station() {
    static Station s;
    return s;
}

std::string key_of(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "T%07d", i);
    return buf;
}

void fill(dbase::Table* t, int records) {
    for (int i = 0; i < records; ++i) {
        t->append_start();
        t->blank();
        t->field(1)->assign(key_of((i * 7919) % records));
        for (int f = 2; f <= t->field_count(); ++f)
            t->field(f)->assign("value " + std::to_string(f));
        t->append();
    }
}

// The layout of the curve tables: 2,020 bytes a record.
std::vector<dbase::FieldInfo> curve_fields() {
    std::vector<dbase::FieldInfo> fields{
        {"TYPE", 'C', 14, 0}, {"LIN_LOG", 'N', 1, 0}, {"MAX", 'N', 4, 0}};
    for (int i = 1; i <= 10; ++i) fields.push_back({"DATA" + std::to_string(i), 'C', 200, 0});
    return fields;
}

// 200 fields: the key and 199 text fields, a record of 3,794 bytes.
void BM_SeekAndReadWideRecord(benchmark::State& state) {
    station();
    const int records = 2000;
    dbase::Context ctx;
    std::vector<dbase::FieldInfo> fields{{"TYPE", 'C', 12, 0}};
    for (int i = 1; i < 200; ++i) fields.push_back({"F" + std::to_string(i), 'C', 19, 0});
    std::remove((station().dir / "drives/c/WIDE.DBF").c_str());
    dbase::Table* t = ctx.create("C:\\WIDE", fields, {{"TYPE_TAG", "TYPE"}});
    fill(t, records);
    std::mt19937 rng(1);
    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) keys.push_back(key_of(static_cast<int>(rng() % records)));
    char buf[256];
    std::size_t k = 0;
    for (auto _ : state) {
        if (t->seek(keys[k++ & 4095]) != dbase::Code::found) state.SkipWithError("not found");
        std::size_t total = 0;
        for (int f = 1; f <= 200; ++f) total += t->field(f)->copy_text(buf, sizeof buf);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SeekAndReadWideRecord);

// Appends one record to a table with a production index (the table grows);
// with `flush`, each record is flushed as a unit's result is. Argument 0 runs
// without the crash safety (no in-change mark, splits in place), 1 with it:
// the goal is at most 20 % more time with it.
void append_records(benchmark::State& state, bool flush) {
    station();
    const bool safe = state.range(0) != 0;
    dbase::detail::set_crash_safety(safe);
    dbase::Context ctx;
    const std::string name = std::string(flush ? "FLUSHED" : "APPEND") + (safe ? "1" : "0");
    std::remove((station().dir / ("drives/c/" + name + ".DBF")).c_str());
    dbase::Table* t = ctx.create("C:\\" + name, curve_fields(), {{"TYPE_TAG", "TYPE"}});
    std::mt19937 rng(2);
    const std::string data(200, '7');
    for (auto _ : state) {
        t->append_start();
        t->blank();
        t->field(1)->assign("ua" + key_of(static_cast<int>(rng() % 1000000)));
        t->field(3)->assign_long(4095);
        for (int f = 4; f <= 13; ++f) t->field(f)->assign(data);
        if (t->append() != dbase::Code::ok) state.SkipWithError("append failed");
        if (flush && t->flush() != dbase::Code::ok) state.SkipWithError("flush failed");
    }
    state.counters["records"] = static_cast<double>(t->record_count());
    t->close();
    dbase::detail::set_crash_safety(true);
}

void BM_AppendWithIndex(benchmark::State& state) {
    append_records(state, false);
}
BENCHMARK(BM_AppendWithIndex)->ArgName("safe")->Arg(0)->Arg(1);

void BM_AppendAndFlush(benchmark::State& state) {
    append_records(state, true);
}
BENCHMARK(BM_AppendAndFlush)->ArgName("safe")->Arg(0)->Arg(1);

// Rebuilds the index of 10,000 curve records (2,020 bytes each).
void BM_Reindex10000(benchmark::State& state) {
    station();
    dbase::Context ctx;
    std::remove((station().dir / "drives/c/CURVES.DBF").c_str());
    dbase::Table* t = ctx.create("C:\\CURVES", curve_fields(), {{"TYPE_TAG", "TYPE"}});
    fill(t, 10000);
    for (auto _ : state)
        if (t->reindex() != dbase::Code::ok) state.SkipWithError("reindex failed");
}
BENCHMARK(BM_Reindex10000)->Unit(benchmark::kMillisecond);

}  // namespace
