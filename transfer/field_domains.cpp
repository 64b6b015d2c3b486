#include "transfer/field_domains.h"

#include <span>

#include "adaptive/tables.h"
#include "transfer/type_values.h"
#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/record.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"

namespace {

std::string stored_as(const FieldDef& f) {
    std::string out = std::string(1, f.type) + " " + std::to_string(f.length);
    if (f.factor != 1) out += (f.multiply ? ", held × 1/" : ", held / ") + std::to_string(f.factor);
    return out;
}

std::string absent(const FieldDef& f) {
    if (!f.read || (!f.member && !f.read_hook)) return "not read";
    if (f.type == 'C') return "empty";
    if (f.missing.kind == Fallback::Kind::held) return "the table's preset";
    return std::to_string(f.missing.value);
}

// A Markdown table cell: a bar would end it.
std::string cell(std::string text) {
    for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
        text.replace(at, 1, "\\|");
    return text;
}

}  // namespace

std::vector<const RefTableInfo*> type_table_infos() {
    return {&setup_table_info(),    &curve_table_info(),    &fave_table_info(),
            &s_ave_table_info(),    &ph_setup_table_info(), &ph_curve_table_info(),
            &ai_setup_table_info(), &ai_curve_table_info()};
}

std::string field_domains_document() {
    std::string out =
        "# Field domains\n\n"
        "Generated from the field arrays of the type's tables (typedb, adaptive); the test\n"
        "FieldDomains.TheDocumentIsCurrent fails when this file is stale, and rewrites it when "
        "run\n"
        "with Z950_WRITE_FIELD_DOMAINS=1.\n\n"
        "Every way a value comes in (the table reads of Run, Setup and Utility, the media sets "
        "both\n"
        "ways, the type text and .tai import, the setup editor's fields) judges it by its field's\n"
        "domain. Values are in stored units. Characters that are no whole number (\"5abc\", "
        "\"1O0\",\n"
        "\" 1e3\", \"0x10\", \"1,5\", and the asterisks a writer leaves where a number did not "
        "fit)\n"
        "refuse the type; blanks read as 0. A value outside the domain refuses the type, naming\n"
        "file or table, type, field, value and domain, or is read as the repair says, with a\n"
        "change-log line naming the value the file holds. The type text's line of a field, where\n"
        "it has one, carries its number in the unit written there.\n";
    for (const RefTableInfo* table : type_table_infos()) {
        out += "\n## " + std::string(table->name) + "\n\n";
        out +=
            "| Field | Stored | Domain | Unit | Outside the domain | Absent field | "
            "Type text line |\n";
        out += "|---|---|---|---|---|---|---|\n";
        for (const FieldDef& f : table->fields) {
            const TextNumber* line = text_number(table->name, f.name);
            out += "| " + std::string(f.name) + " | " + stored_as(f) + " | " +
                   cell(f.type == 'N' ? describe_domain(f) : "text") + " | " +
                   cell(f.unit ? f.unit : "") + " | " +
                   cell(f.type == 'N' ? describe_repair(f) : "") + " | " + absent(f) + " | " +
                   (line ? cell("\"" + std::string(line->label) + "\"") : "") + " |\n";
        }
    }
    return out;
}
