#pragma once
// The engine side of the reference tables: the record adapter, the two
// context set-ups, the files of a table and the steps every table shares.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbase/dbase.h"
#include "typedb/record.h"

// The record a table stands on, seen through field names.
class TableRecord : public RecordIn, public RecordOut {
  public:
    explicit TableRecord(dbase::Table* table) : table_(table) {}
    std::optional<long> number(std::string_view name, bool report_missing = true) const override;
    std::optional<std::string> text(std::string_view name,
                                    bool report_missing = true) const override;
    std::string where() const override;
    bool has(std::string_view name) const override;
    void set_number(std::string_view name, long value) override;
    void set_text(std::string_view name, std::string_view value) override;
    void set_blank(std::string_view name) override;

  private:
    dbase::Field* lookup(std::string_view name, bool report) const;
    dbase::Table* table_;
};

// One table in an engine context of its own: a reference table in the
// reference folder or its LOG copy in the LOG folder.
struct TableSlot {
    dbase::Context* context;
    dbase::Table** table;
    dbase::Index** index;
};
struct RefTable;
TableSlot slot_of(RefTable& table);

std::vector<dbase::FieldInfo> field_infos(std::span<const FieldDef> fields);
// The one index tag of every reference table.
std::vector<dbase::TagInfo> type_tag_list();

// Context set-ups: the open-or-create step reports no failed open (it asks
// or creates instead); the open for use reports every failure.
void start_prepare_context(dbase::Context& context);
void start_use_context(dbase::Context& context);
// Closes every file of the context and releases it: 0, or 1 when either fails.
std::int16_t close_context(dbase::Context& context);

// Whether the table has every one of the fields (looked up without reports).
bool has_fields(dbase::Table* table, std::initializer_list<const char*> names);
// The layout test of the curve tables: DATA6..DATA10 exist.
bool has_ten_data_fields(dbase::Table* table);
// A field's width, 0 when the table lacks it.
int field_width(dbase::Table* table, const char* name);

// Seeks the key through the selected tag: true when found exactly.
bool seek_key(dbase::Table* table, std::string_view key);
// Positions on a type's record: false when the table is not open, is empty,
// or holds no such type.
bool seek_type(dbase::Table* table, std::string_view type_name);

// The index is rebuilt when the table and its index were modified more than
// 2 s apart, or when either's time cannot be read.
bool index_is_stale(const std::string& dbf_path, const std::string& mdx_path);

// The folders of the tables: the reference folder and the LOG folder under
// the program folder, both ending in a backslash (or empty: the current
// directory).
std::string ref_folder();
std::string log_folder();
std::string home_folder();

// Station values the readers need.
int max_frequency();
bool system_select_per_type();
int phase_delay_base();
int active_system_slot();
