/*
 * Builds the file names of a media set's tables and creates, opens, closes and checks those tables
 * and their temporary indexes. The kind picks the extension, the reference layout and the slot in
 * g_transfer.media, the state these functions share. Creating a table leaves it closed, so
 * open_media_table has to follow before an index can be made or opened, or the layout compared.
 * Closing clears the table and index handles of that kind.
 */
#include "transfer/media_set.h"

#include <cctype>
#include <cstdio>

#include "adaptive/tables.h"
#include "platform/sys/files.h"
#include "transfer/state.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"

namespace {

// Where a file's name begins in a path.
std::size_t name_start(std::string_view path) {
    // The colon counts as a separator too: in "A:SET" the name starts at 2.
    const std::size_t sep = path.find_last_of("\\/:");
    return sep == std::string_view::npos ? 0 : sep + 1;
}

bool readable(const std::string& path) {
    std::FILE* f = sys::open_file(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The tables whose open or index open is preceded by an existence test.
bool tested_open(MediaKind kind) {
    return kind != MEDIA_DBS && kind != MEDIA_DBC;
}
bool tested_index(MediaKind kind) {
    // Relies on the order of MediaKind: the four kinds before MEDIA_DPS go to open_index without
    // the test.
    return kind >= MEDIA_DPS;
}

}  // namespace

const char* media_extension(MediaKind kind) {
    // Indexed by kind, so the order has to follow MediaKind; MEDIA_KINDS itself is no valid index.
    static const char* const kExt[] = {".DBS", ".DBC", ".DBA", ".DBN",
                                       ".DPS", ".DPC", ".DIS", ".DIC"};
    return kExt[kind];
}

const char* media_index_extension(MediaKind kind) {
    static const char* const kExt[] = {".MDS", ".MDC", ".MDA", ".MDN",
                                       ".MPS", ".MPC", ".MIS", ".MIC"};
    return kExt[kind];
}

const RefTableInfo& media_reference_info(MediaKind kind) {
    switch (kind) {
        case MEDIA_DBS:
            return setup_table_info();
        case MEDIA_DBC:
            return curve_table_info();
        case MEDIA_DBA:
            return fave_table_info();
        case MEDIA_DBN:
            return s_ave_table_info();
        case MEDIA_DPS:
            return ph_setup_table_info();
        case MEDIA_DPC:
            return ph_curve_table_info();
        case MEDIA_DIS:
            return ai_setup_table_info();
        default:
            return ai_curve_table_info();
    }
}

std::string media_base_name(std::string_view path) {
    std::string base(path);
    // Keeps the subtraction below from wrapping around on a shorter path. "SET.DBS" has 7
    // characters and its dot at 3, which is 7 - 4, so "SET" remains; in "SET.BACKUP" the dot at 3
    // lies before 6 and the whole name stays.
    if (base.size() <= 4) return base;
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot >= base.size() - 4 && dot >= name_start(base))
        base.resize(dot);
    return base;
}

std::string media_file_name(std::string_view name, const char* extension) {
    std::string file(name.substr(0, 299));
    // Unlike media_base_name, this drops an extension of whatever length: "SET.BACKUP" with ".DBS"
    // gives "SET.DBS". A dot in a folder's name is kept, which the ".NEW" folder of
    // media_work_base depends on.
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot >= name_start(file)) file.resize(dot);
    return file + extension;
}

std::string media_work_folder(std::string_view base) {
    return std::string(base) + ".NEW";
}

std::string media_work_base(std::string_view base) {
    // "D:\SETS\A" becomes "D:\SETS\A.NEW\A".
    return media_work_folder(base) + "\\" + std::string(base.substr(name_start(base)));
}

dbase::Table* media_table(MediaKind kind) {
    return g_transfer.media.table[kind];
}

std::int16_t create_media_table(MediaKind kind, std::string_view base) {
    MediaTables& m = g_transfer.media;
    dbase::Context& ctx = m.context[kind];
    ctx.init();
    ctx.settings.auto_open = false;
    ctx.settings.report_open = false;
    const std::string path = media_file_name(base, media_extension(kind));
    // The engine never creates over a file; the set replaces what was there.
    if (sys::file_exists(path)) sys::remove_file(path);
    dbase::Table* t = ctx.create(path, field_infos(media_reference_info(kind).fields));
    m.table[kind] = nullptr;
    m.index[kind] = nullptr;
    // A failed close fails the creation even when the table was made. After the release, t serves
    // only as a null test.
    const bool closed = !dbase::failed(ctx.close_all());
    ctx.release();
    return t && closed ? 0 : 1;
}

std::int16_t open_media_table(MediaKind kind, std::string_view base) {
    MediaTables& m = g_transfer.media;
    // Cleared before the first return, so that a failed open leaves no old handle for media_table
    // or the index functions.
    m.table[kind] = nullptr;
    m.index[kind] = nullptr;
    const std::string path = media_file_name(base, media_extension(kind));
    if (tested_open(kind) && !readable(path)) return 1;
    dbase::Context& ctx = m.context[kind];
    ctx.init();
    ctx.settings.auto_open = false;
    if (kind == MEDIA_DBS) ctx.settings.report_field_name = false;
    m.table[kind] = ctx.open(path);
    return m.table[kind] ? 0 : 1;
}

std::int16_t close_media_table(MediaKind kind) {
    MediaTables& m = g_transfer.media;
    const dbase::Code closed = m.context[kind].close_all();
    // Runs even when closing failed; either failure is reported, and the handles are dropped in
    // both cases.
    const dbase::Code released = m.context[kind].release();
    m.table[kind] = nullptr;
    m.index[kind] = nullptr;
    return dbase::failed(closed) || dbase::failed(released) ? 1 : 0;
}

std::int16_t create_media_index(MediaKind kind, std::string_view name) {
    MediaTables& m = g_transfer.media;
    // An index is reached through its table's handle, so the table must be open first.
    if (!m.table[kind]) return 1;
    m.index[kind] = m.table[kind]->create_index(media_file_name(name, media_index_extension(kind)),
                                                type_tag_list());
    return m.index[kind] ? 0 : 1;
}

std::int16_t open_media_index(MediaKind kind, std::string_view name) {
    MediaTables& m = g_transfer.media;
    if (!m.table[kind]) return 1;
    const std::string path = media_file_name(name, media_index_extension(kind));
    if (tested_index(kind) && !readable(path)) return 1;
    m.index[kind] = m.table[kind]->open_index(path);
    return m.index[kind] ? 0 : 1;
}

bool media_layout_matches(MediaKind kind) {
    dbase::Table* t = media_table(kind);
    if (!t) return false;
    const std::vector<dbase::FieldInfo> want = field_infos(media_reference_info(kind).fields);
    // Equal counts also keep want[i] within range in the loop.
    if (t->field_count() != static_cast<int>(want.size())) return false;
    for (int i = 0; i < t->field_count(); ++i) {
        // The table numbers its fields from 1, the reference list from 0.
        const dbase::Field* f = t->field(i + 1);
        const dbase::FieldInfo& w = want[static_cast<std::size_t>(i)];
        // dBase field names hold at most 10 characters, so a longer reference name is compared by
        // its first ten, in capitals.
        std::string name = w.name.substr(0, 10);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (f->name() != name || f->type() != w.type || f->width() != w.width ||
            f->decimals() != w.decimals)
            return false;
    }
    return true;
}
