#include "admin/totals_recount_data.h"

#include "admin/usage_log_data.h"
#include "core/operation_log.h"
#include "core/write_access.h"

namespace admin {

schema::TotalsRecount recount_movement_totals(platform::Database& db, const schema::RecountProgress& progress) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  schema::TotalsRecount recount = schema::recount_movement_totals(db, progress);
  if (!recount.done) return recount;
  // A log row that does not fit is lost; the recount stands.
  core::write_operation_log(db, kLogSettingsCategory, QStringLiteral("重算试剂变动金额合计"));
  recount.done = tx.commit();
  return recount;
}

}  // namespace admin
