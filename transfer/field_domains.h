#pragma once
// Every table a type is kept in, with its field array, and the document of
// their fields' domains (docs/field-domains.md), generated from the arrays.

#include <string>
#include <vector>

struct RefTableInfo;

// V7SETUP, V7CURVE, V7F_AVE, V7S_AVE, PH_SETUP, PH_CURVE, AI_SETUP, AI_CURVE.
std::vector<const RefTableInfo*> type_table_infos();

// The domain of every field of those tables, as one Markdown document.
std::string field_domains_document();
