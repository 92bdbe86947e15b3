#pragma once
// What the add-lines window offers: its scope tree by mode, the reagents in use of a scope, and
// the search by name, pinyin code or barcode.
#include <QString>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "purchasing/order_generation_data.h"

namespace purchasing {

// The window's modes, named as the opener hands them over.
inline const QString kAddWholeStore = QStringLiteral("整库采购");
inline const QString kAddSupplier = QStringLiteral("供应商");
inline const QString kAddGroup = QStringLiteral("组别");
inline const QString kAddCustom = QStringLiteral("自定义");
inline const QString kAddHeadcount = QStringLiteral("按体检");

// The mode of a generation kind or order type 0-4; empty for any other.
QString add_mode_of_kind(int kind);

// The scope nodes of a mode: suppliers in use by name descending, reagent groups, templates of
// the kind; one unnamed node for the whole store; none for an unknown mode.
std::vector<RollUpItem> add_scope_items(const platform::Database& db, const QString& mode, bool* ok = nullptr);

struct Candidate {
  qint64 reagent_id = 0;
  qint64 maker_id = 0;
  QString tender_code, name, specification, unit, group, approval, maker_name, barcode;
};

// A chosen scope node: its stored number and caption.
struct ScopeNode {
  qint64 number = 0;
  QString caption;
};

// The reagents in use of a scope node, in pinyin order.
std::vector<Candidate> scope_candidates(const platform::Database& db, const QString& mode, const ScopeNode& node,
                                        bool* ok = nullptr);

enum class SearchedColumn { Name, Barcode, Pinyin };
// The typed text with its blanks removed and full-width letters and digits made half-width.
QString search_key(const QString& typed);
// Which column a cleaned key searches: a Chinese character the name, a digit the barcode, a
// Latin letter the pinyin code; nothing for anything else or an empty key.
std::optional<SearchedColumn> searched_column(const QString& key);

struct CandidateSearch {
  QString typed;
  bool within_scope = true;  // the box "only the current …" is ticked
  QString mode;
  std::optional<ScopeNode> node;  // none when no scope node is chosen
};
// The search: within a supplier or group scope, or over the whole catalogue. Other modes
// searched within their scope, and a text that searches no column, find nothing.
std::vector<Candidate> search_candidates(const platform::Database& db, const CandidateSearch& search,
                                         bool* ok = nullptr);

}  // namespace purchasing
