#include "typedb/fave_table.h"

#include <array>
#include <string>

#include "typedb/globals.h"

namespace {

const std::array<FieldDef, FAVE_FIELD_COUNT> kFields = [] {
    static const std::array<std::string, 30> names = [] {
        std::array<std::string, 30> n;
        for (int i = 0; i < 30; ++i) n[i] = "TOL_" + std::to_string(i + 1);
        return n;
    }();
    std::array<FieldDef, FAVE_FIELD_COUNT> f{};
    f[0] = {"TYPE", 'C', 12, 0};
    for (int i = 0; i < 30; ++i) f[i + 1] = {names[i].c_str(), 'N', 4, 0};
    return f;
}();

}  // namespace

std::span<const FieldDef> fave_fields() { return kFields; }

void decode_fave_record(const RecordIn& r, int s, int k) {
    for (int i = 0; i < 30; ++i) {
        if (auto v = r.number(kFields[i + 1].name)) g_setup.tol[k][s][i] = static_cast<std::int16_t>(*v);
    }
}

void encode_fave_record(RecordOut& w) {
    w.set_text("TYPE", g_type_name[0]);
    for (int i = 0; i < 30; ++i) w.set_number(kFields[i + 1].name, g_setup.tol[0][0][i]);
}

void copy_fave_record(const RecordIn& source, RecordOut& target, std::string_view type_name) {
    target.set_text("TYPE", type_name);
    for (int i = 0; i < 30; ++i) {
        const char* name = kFields[i + 1].name;
        target.set_number(name, source.number(name, false).value_or(-1));
    }
}
