// A table and its production index from outside: opened, walked by every
// tag, searched, then changed (append, key change, delete), reindexed and
// packed, all on the fuzzed copy. Input: a 4-byte little-endian length of the
// .DBF part, the .DBF bytes, then the .MDX bytes.

#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/bytes.h"
#include "platform/sys/files.h"

namespace {

void walk(dbase::Table* t, int limit) {
    for (dbase::Code c = t->top(); c == dbase::Code::ok && limit-- > 0; c = t->skip(1))
        for (int f = 1; f <= t->field_count(); ++f) (void)t->field(f)->to_long();
    for (dbase::Code c = t->bottom(); c == dbase::Code::ok && limit-- > 0; c = t->skip(-1)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static const bool made = (fuzz::station(), sys::make_dirs("C:\\F"));
    (void)made;
    std::size_t dbf = std::min<std::size_t>(sys::get32(data), size - 4);
    fuzz::put_file("drives/c/F/T.DBF", data + 4, dbf);
    fuzz::put_file("drives/c/F/T.MDX", data + 4 + dbf, size - 4 - dbf);

    dbase::Context ctx;
    ctx.set_error_hook([](const std::string&) {});
    dbase::Table* t = ctx.open("C:\\F\\T");
    if (!t) return 0;
    for (int i = 0; i < t->index_count(); ++i) {
        dbase::Index* idx = t->index(i);
        for (int j = 0; j < idx->tag_count(); ++j) {
            dbase::Tag* tag = idx->tag(j);
            t->select_tag(tag);
            walk(t, 200);
            for (const char* key : {"", "A", "M", "\xff"}) {
                if (t->seek(key) == dbase::Code::found) (void)t->seek_next(key);
            }
        }
    }
    t->select_tag(nullptr);
    walk(t, 200);

    dbase::Field* first = t->field(1);
    if (first && t->append_start() == dbase::Code::ok) {
        t->blank();
        first->assign("FUZZ");
        t->append();
    }
    if (first && t->go(1) == dbase::Code::ok) {
        first->assign("CHANGED");
        t->delete_record();
        t->flush();
    }
    t->reindex();
    t->pack();
    if (t->index_count() > 0 && t->index(0)->tag_count() > 0) {
        t->select_tag(t->index(0)->tag(0));
        walk(t, 200);
    }
    t->close();
    return 0;
}
