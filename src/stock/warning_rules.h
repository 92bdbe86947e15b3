#pragma once
// The warning row sets live with the movements, so that the query page lists by the same rules;
// the stock subsystem keeps its names for them.
#include "movements/warning_rules.h"

namespace stock {

using movements::department_rows;
using movements::DepartmentClass;
using movements::document_kind;
using movements::document_kinds;
using movements::document_right;
using movements::DocumentKind;
using movements::expired_documents;
using movements::kDepartmentNearExpiryDays;
using movements::kStartupNearExpiryDays;
using movements::RowSet;
using movements::warning_rows;
using movements::WarningClass;

}  // namespace stock
