// Adding a reagent whose unit and group are among the lookup values, as a save requires (it
// refuses one deleted meanwhile).
#pragma once

#include <utility>

#include "catalogue/reagent_data.h"
#include "platform/database.h"
#include "schema/vocabulary.h"

namespace catalogue_test {

inline platform::WriteResult add_reagent_with_its_lookups(platform::Database& db, const catalogue::Reagent& r) {
  for (const auto& [category, text] : {std::pair{schema::kUnits, r.unit}, std::pair{schema::kReagentGroups, r.group}})
    if (!text.isEmpty() &&
        db.scalar("SELECT COUNT(*) FROM 试剂基础设置 WHERE FID = ? AND 内容 = ?", {QString::number(category), text})
                .toInt() == 0)
      db.exec("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES (?, ?, 99)", {QString::number(category), text});
  return catalogue::add_reagent(db, r);
}

}  // namespace catalogue_test
