#pragma once
// The checks of the catalogue windows' add and modify actions, in the order the user meets
// them. Checks that need the database (duplicates, barcodes in use) follow in the data layer.
#include <QString>
#include <optional>

#include "core/refusal.h"

namespace catalogue {

// The reagent editor's fields as a save sees them.
struct ReagentFields {
  QString name;
  QString spec;
  bool unit_chosen = false;
  QString tests_text;
  bool group_chosen = false;
  bool maker_chosen = false;
  QString upper_limit_text;
  QString lower_limit_text;
};
enum class ReagentField { None, Unit, Group, Maker };
std::optional<core::Refusal<ReagentField>> validate_reagent_fields(const ReagentFields& fields);

// Adding a supplier or manufacturer, or modifying the selected one (0: none); `word` names the
// table ("供应商" / "生产厂家").
std::optional<core::Refusal<core::NoField>> validate_partner_add(const QString& name);
std::optional<core::Refusal<core::NoField>> validate_partner_modify(qint64 selected_id, const QString& name,
                                                                    const QString& word);

// Adding to the category chosen in the tree (0: none), or modifying the grid's current row
// (row 0 is the heading) of the listed category.
std::optional<core::Refusal<core::NoField>> validate_lookup_add(int category, const QString& text);
std::optional<core::Refusal<core::NoField>> validate_lookup_modify(int listed_category, int row, const QString& text,
                                                                   const QString& field_name);

}  // namespace catalogue
