/*
 * Matches type names against patterns with '?' and '*' and finds the first table record whose TYPE
 * field fits. Both searches walk their table from the top through find_first_match, which reads
 * keys with record_key and tests them with match_type_name.
 */
#include "transfer/patterns.h"

#include <cstring>

#include "transfer/media_set.h"
#include "typedb/typedb_state.h"

namespace {

// Blanks and terminators at the end become terminators.
void strip_trailing(char* buf) {
    for (int i = 12; i >= 0; --i) {
        if (buf[i] != ' ' && buf[i] != '\0') break;
        buf[i] = '\0';
    }
}

// Gives 1 for a table that is missing or empty, 2 when no record matches, and 0 with the table
// left on the matching record.
int find_first_match(dbase::Table* table, const char* pattern) {
    if (!table || table->record_count() < 1) return 1;
    char buf[16];
    for (dbase::Code c = table->top(); !dbase::failed(c) && !table->eof(); c = table->skip(1)) {
        if (match_type_name(pattern, record_key(table, 12, buf)) == 0) return 0;
    }
    return 2;
}

}  // namespace

// Returns 0 on a match, case-sensitively. "AB*" fits "AB" and "ABC", while "A?" does not fit "A";
// whatever follows a '*' is ignored.
int match_type_name(const char* pattern, const char* name) {
    char p[14] = {};
    char n[14] = {};
    std::strncpy(p, pattern, 13);
    std::strncpy(n, name, 13);
    strip_trailing(p);
    strip_trailing(n);
    if (p[0] == '*') return n[0] != '\0' ? 0 : 1;
    for (int i = 0; i <= 12; ++i) {
        const char pc = p[i];
        const char nc = n[i];
        if (pc != nc && pc != '?' && pc != '*') return 1;
        if (pc == '\0' && nc != '\0') return 1;
        if (nc == '\0' && pc != '\0' && pc != '*') return 1;
        if (pc == '\0' || nc == '\0' || pc == '*') return 0;
    }
    return 0;
}

const char* record_key(dbase::Table* table, int width, char* buf) {
    buf[0] = '\0';
    if (!table) return buf;
    dbase::Field* f = table->field("TYPE");
    if (f) f->copy_text(buf, static_cast<std::size_t>(width) + 1);
    return buf;
}

int find_first_setup_match(const char* pattern) {
    return find_first_match(g_typedb.tables.setup.table, pattern);
}
int find_first_media_match(const char* pattern) {
    return find_first_match(media_table(MEDIA_DBS), pattern);
}
