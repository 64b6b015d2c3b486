/*
 * Plain functions that forward to the methods of Context, Table and Field and turn their Code
 * results into int. The Context owns every table that dbf_create or dbf_open returns, so that
 * pointer, and the Field pointers got from it, die with dbf_close, dbe_close_all, dbe_init or
 * dbe_init_undo. A new record takes dbf_append_start, then the f4assign calls on its fields, then
 * dbf_append.
 */
#pragma once
// The engine's operations under the names the program's table code uses.
// A null table or field is answered with Code::bad_argument (or nullptr, 0),
// so a handle that failed to open does no harm.

#include <string_view>
#include <vector>

#include "platform/dbase/dbase.h"

namespace dbase {

// Zero stands for both Code::ok and Code::found, positive values are outcomes such as eof, and
// negative ones are failures. A caller looking for errors therefore tests for < 0, not for != 0.
inline int code(Code c) {
    return static_cast<int>(c);
}

inline int dbe_init(Context& ctx) {
    return code(ctx.init());
}
inline int dbe_close_all(Context& ctx) {
    return code(ctx.close_all());
}
inline int dbe_init_undo(Context& ctx) {
    return code(ctx.release());
}

inline Table* dbf_create(Context& ctx, std::string_view name, const std::vector<FieldInfo>& fields,
                         const std::vector<TagInfo>& tags = {}) {
    return ctx.create(name, fields, tags);
}
inline Table* dbf_open(Context& ctx, std::string_view name) {
    return ctx.open(name);
}
inline int dbf_close(Table* t) {
    return t ? code(t->close()) : code(Code::bad_argument);
}

inline Index* i4create(Table* t, std::string_view name, const std::vector<TagInfo>& tags) {
    return t ? t->create_index(name, tags) : nullptr;
}
inline Index* i4open(Table* t, std::string_view name) {
    return t ? t->open_index(name) : nullptr;
}
inline Tag* dbf_tag(Table* t, std::string_view name) {
    return t ? t->tag(name) : nullptr;
}
// Only the table is checked here: a null tag is passed on, because it is the way to choose record
// order.
inline int dbf_tag_select(Table* t, Tag* tag) {
    return t ? code(t->select_tag(tag)) : code(Code::bad_argument);
}

inline int dbf_seek(Table* t, std::string_view key) {
    return t ? code(t->seek(key)) : code(Code::bad_argument);
}
inline int dbf_seek_next(Table* t, std::string_view key) {
    return t ? code(t->seek_next(key)) : code(Code::bad_argument);
}
inline int dbf_top(Table* t) {
    return t ? code(t->top()) : code(Code::bad_argument);
}
inline int dbf_bottom(Table* t) {
    return t ? code(t->bottom()) : code(Code::bad_argument);
}
inline int dbf_skip(Table* t, long n) {
    return t ? code(t->skip(n)) : code(Code::bad_argument);
}
inline int dbf_go(Table* t, long record) {
    return t ? code(t->go(record)) : code(Code::bad_argument);
}
// An open table also answers 0 until it is first positioned, so 0 alone does not prove a null
// handle.
inline long dbf_rec_no(Table* t) {
    return t ? t->record_number() : 0;
}
inline long dbf_rec_count(Table* t) {
    return t ? t->record_count() : 0;
}

inline int dbf_append_start(Table* t) {
    return t ? code(t->append_start()) : code(Code::bad_argument);
}
inline void dbf_blank(Table* t) {
    if (t) t->blank();
}
inline int dbf_append(Table* t) {
    return t ? code(t->append()) : code(Code::bad_argument);
}
inline int dbf_delete(Table* t) {
    return t ? code(t->delete_record()) : code(Code::bad_argument);
}
inline int dbf_pack(Table* t) {
    return t ? code(t->pack()) : code(Code::bad_argument);
}
inline int dbf_reindex(Table* t) {
    return t ? code(t->reindex()) : code(Code::bad_argument);
}
inline int dbf_flush(Table* t) {
    return t ? code(t->flush()) : code(Code::bad_argument);
}

inline Field* dbf_field(Table* t, std::string_view name) {
    return t ? t->field(name) : nullptr;
}
// j counts from 1, so a loop runs from 1 up to and including dbf_num_fields.
inline Field* dbf_field_j(Table* t, int j) {
    return t ? t->field(j) : nullptr;
}
inline int dbf_num_fields(Table* t) {
    return t ? t->field_count() : 0;
}

inline int f4len(const Field* f) {
    return f ? f->width() : 0;
}
inline int f4assign(Field* f, std::string_view text) {
    return f ? code(f->assign(text)) : code(Code::bad_argument);
}
inline int f4assignLong(Field* f, long v) {
    return f ? code(f->assign_long(v)) : code(Code::bad_argument);
}
inline int f4assignInt(Field* f, int v) {
    return f ? code(f->assign_int(v)) : code(Code::bad_argument);
}
// Both pointers are tested because assign_field takes its source by reference, and a null one must
// not be dereferenced.
inline int f4assignField(Field* to, const Field* from) {
    return to && from ? code(to->assign_field(*from)) : code(Code::bad_argument);
}
// A blank field gives 0 as well, the same answer as a null one.
inline long f4long(const Field* f) {
    return f ? f->to_long() : 0;
}
inline int f4int(const Field* f) {
    return f ? f->to_int() : 0;
}
inline std::size_t f4ncpy(const Field* f, char* buf, std::size_t size) {
    if (!f) {
        // The caller still gets an ended, empty string; with size 0 there is no room even for the
        // terminator.
        if (buf && size) buf[0] = '\0';
        return 0;
    }
    return f->copy_text(buf, size);
}

}  // namespace dbase
