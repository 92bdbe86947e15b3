/*
 * Supplies the loss page with batches chosen by expiry and writes a write-off to the database. The
 * two kinds of list differ only in the expiry condition built here, which the stock_expiring
 * functions run, either as plain lines or in the form the page's grid takes. A write-off becomes
 * one row of column values plus what the shared draw needs, and movements::write_draw_movement
 * writes it and reports the outcome.
 */
#include "issuing/loss_data.h"

#include "movements/warning_rules.h"
#include "platform/database.h"

namespace issuing {

namespace {

// Matched by position with the values in write_off_stock, fifteen of each. A column added or moved
// here has to be added or moved there as well.
const QStringList kLossColumns = {
    QStringLiteral("变动标志"), QStringLiteral("单号"),     QStringLiteral("登记日期"), QStringLiteral("试剂ID"),
    QStringLiteral("批号"),     QStringLiteral("有效期"),   QStringLiteral("数量"),     QStringLiteral("单价"),
    QStringLiteral("认领部门"), QStringLiteral("认领人"),   QStringLiteral("供应商ID"), QStringLiteral("操作者ID"),
    QStringLiteral("报损原因"), QStringLiteral("入库ID"),   QStringLiteral("厂家ID")};

}  // namespace

namespace {
// The condition names the expiry column through the alias s, so the query that takes it must use
// that alias.
movements::ExpiryCondition expired(const QDate& today) {
  return movements::expiry_condition(movements::ExpiryState::Expired, QStringLiteral("s.有效期"), today, 0);
}
// The list ends where the warnings' near-expiry list does, however many days are stored.
movements::ExpiryCondition near_expiry(const QDate& today, int days) {
  return movements::expiry_condition(movements::ExpiryState::NearExpiry, QStringLiteral("s.有效期"), today, days);
}
}  // namespace

std::vector<StockLine> expired_stock(const platform::Database& db, const QDate& today, bool* ok) {
  return stock_expiring(db, expired(today), ok);
}

FoundStock expired_found_stock(const platform::Database& db, const QDate& today, bool* ok) {
  return stock_expiring_found(db, expired(today), ok);
}

std::vector<StockLine> near_expiry_stock(const platform::Database& db, const QDate& today, int days, bool* ok) {
  return stock_expiring(db, near_expiry(today, days), ok);
}

FoundStock near_expiry_found_stock(const platform::Database& db, const QDate& today, int days, bool* ok) {
  return stock_expiring_found(db, near_expiry(today, days), ok);
}

LossResult write_off_stock(platform::Database& db, const LossLine& line, const std::optional<QString>& log_event) {
  // An empty expiry or maker id goes in as a null value; without the test an empty maker id would
  // be converted to 0.
  const QVariantList values = {
      movements::movement_flag(movements::MovementKind::Loss),
      line.slip_number,
      platform::sql_date(line.loss_date),
      line.reagent_id,
      line.batch,
      line.expiry.isEmpty() ? QVariant() : QVariant(line.expiry),
      line.quantity,
      line.price,
      line.department,
      line.person,
      line.supplier_id,
      line.operator_id,
      line.reason,
      line.inbound_id,
      line.maker_id.isEmpty() ? QVariant() : QVariant(line.maker_id.toLongLong())};
  // Batch id and quantity are passed again beside the values because the draw on the stock needs
  // them by themselves. Department and person are stored as texts, so the text serves as both key
  // and name, while the maker has an id and a separate name.
  return movements::write_draw_movement(db, {kLossColumns,
                                             values,
                                             line.inbound_id,
                                             line.quantity,
                                             QStringLiteral("试剂报损"),
                                             log_event,
                                             {{schema::Target::Department, line.department, line.department},
                                              {schema::Target::Person, line.person, line.person},
                                              {schema::Target::Maker, line.maker_id.toLongLong(), line.maker_name}},
                                             QStringLiteral("报损")});
}

}  // namespace issuing
