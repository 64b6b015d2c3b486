// A media set's setup table from another station: the set opened as the copy
// from media opens it, and every type of it checked as that copy checks it
// before anything is written. Input: the .DBS bytes (the set's .DBC is made
// empty, its other tables are missing).

#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_boxes.h"
#include "platform/sys/files.h"
#include "transfer/media_set.h"
#include "transfer/reference_utility.h"
#include "typedb/links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string base = "C:\\SETS\\F";
    static const bool made = [] {
        fuzz::quiet_boxes();
        fuzz::station();
        sys::make_dirs("C:\\SETS");
        g_typedb_links.max_frequency = [] { return 40000; };
        return create_media_table(MEDIA_DBC, base) == 0;
    }();
    if (!made) return 0;
    fuzz::put_file("drives/c/SETS/F.DBS", data, size);
    if (!open_media_set(base)) return 0;
    dbase::Table* dbs = media_table(MEDIA_DBS);
    int limit = 200;
    for (dbase::Code c = dbs->top(); c == dbase::Code::ok && !dbs->eof() && limit-- > 0;
         c = dbs->skip(1)) {
        const dbase::Field* name = dbs->field("TYPE");
        if (name) (void)check_media_type(name->text(), base);
    }
    close_media_set();
    return 0;
}
