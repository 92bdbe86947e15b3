/*
 * Decides whether an order, a regrouped order or one edited cell may be stored, and prepares texts
 * for the purchase page. Each validator stops at the first rule that fails and returns a refusal
 * for its caller to show; an empty result means the input passed. The save, regroup and cell
 * checks share one limit on quantity times price, so a line is held to the same ceiling on all
 * three paths. The regroup check is also a conversion: it parses the cell texts into the order
 * lines to be saved.
 */
#include "purchasing/purchase_checks.h"

#include <cmath>

#include "core/permissions.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/texts.h"

namespace purchasing {

namespace {

// Drops the ideographic space U+3000 as well as the ordinary one, so a supplier name made only of
// full-width blanks counts as empty.
QString without_blanks(QString text) {
  text.remove(QLatin1Char(' '));
  text.remove(QChar(0x3000));
  return text;
}

double rounded(double v, int decimals) { return platform::rounded(v, decimals); }

// A quotient whose divisor is zero shows 0.
double share(double numerator, double divisor) { return divisor == 0 ? 0 : numerator / divisor; }

}  // namespace

std::optional<PurchaseRefusal> validate_order_save(const OrderSaveEntry& e) {
  if (e.lines.empty())
    return PurchaseRefusal{QStringLiteral("目前还没有可保存的试剂采购订单信息！"), platform::kIconWarning, core::kTipTitle};
  if (!e.may_save)
    return PurchaseRefusal{QStringLiteral("用户〖") + e.user_name + core::rights::kPurchaseOrders.wording,
                           platform::kIconInformation, core::kTipTitle};
  const int error = platform::kIconError;
  // Key and name must both be present; a name typed without a linked key is refused just like a
  // blank one.
  for (const GridLine& l : e.lines)
    if (platform::is_zero(platform::to_number(l.supplier_id)) || without_blanks(l.supplier_name).isEmpty())
      return PurchaseRefusal{QStringLiteral("检测到列表中有未关联供应商试剂，可能是该试剂还未有过出入库记录，不能保存订单，"
                                            "请双击供应商列手动关联！"),
                             error, core::kTipTitle};
  // A line ordering nothing, or at no price, is no order line; each is named for what it lacks.
  for (const GridLine& l : e.lines)
    if (platform::to_number(l.quantity) < platform::kTolerance)
      return PurchaseRefusal{QStringLiteral("检验测到采购数量为0的试剂信息，请检查采购数量！"), error, core::kTipTitle};
  // Comparing with the tolerance instead of zero also refuses negative prices and tiny positive
  // remainders of floating-point arithmetic.
  for (const GridLine& l : e.lines)
    if (platform::to_number(l.price) < platform::kTolerance)
      return PurchaseRefusal{QStringLiteral("检验测到试剂单价为0的试剂信息，请检查试剂单价！"), error, core::kTipTitle};
  // Runs last, so the product is only tested on lines whose quantity and price have already passed
  // as positive.
  for (const GridLine& l : e.lines)
    if (auto refusal = amount_refusal(platform::to_number(l.quantity), platform::to_number(l.price))) return refusal;
  return std::nullopt;
}

std::optional<PurchaseRefusal> amount_refusal(double quantity, double price) {
  if (schema::amount_fits(quantity, price)) return std::nullopt;
  return PurchaseRefusal{core::amount_limit_text(), platform::kIconError, core::kTipTitle};
}

// Rows are appended to `lines` as they pass, so after a refusal at row 3 it already holds rows 1
// and 2. Use it only when the result is empty.
std::optional<PurchaseRefusal> validate_regrouped_rows(const std::vector<RegroupedGridRow>& rows,
                                                       std::vector<OrderLine>& lines) {
  lines.clear();
  if (rows.empty())
    return PurchaseRefusal{QStringLiteral("重组订单表格中没有可保存的试剂信息，请双击上表添加试剂信息！"),
                           platform::kIconInformation, core::kTipTitle};
  for (const RegroupedGridRow& r : rows)
    if (r.quantity.trimmed().isEmpty() || platform::is_zero(platform::to_number(r.quantity)))
      return PurchaseRefusal{QStringLiteral("检验测到采购数量为0的试剂信息，请检查采购数量！"), platform::kIconError,
                             core::kTipTitle};
  // A cell that is no number cannot become a line: the row is named before anything is written.
  for (int i = 0; i < int(rows.size()); ++i) {
    const RegroupedGridRow& r = rows[size_t(i)];
    OrderLine line;
    // The flags, `headers` and `values` below run in parallel by index: supplier key, reagent key,
    // stock, quantity, price. A new cell must be added to all of them in the same place, or the
    // refusal names the wrong column.
    bool ok[5] = {};
    line.supplier_id = r.supplier_id.trimmed().toLongLong(&ok[0]);
    line.reagent_id = r.reagent_id.trimmed().toLongLong(&ok[1]);
    line.stock = r.stock.trimmed().toDouble(&ok[2]);
    line.quantity = r.quantity.trimmed().toDouble(&ok[3]);
    line.price = r.price.trimmed().toDouble(&ok[4]);
    static const char* const headers[] = {"供ID", "试剂ID", "库存", "拟购", "单价"};
    const double values[] = {double(line.supplier_id), double(line.reagent_id), line.stock, line.quantity, line.price};
    for (int c = 0; c < 5; ++c)
      if (!ok[c] || !std::isfinite(values[c]) || (c < 2 && values[c] <= 0))
        return PurchaseRefusal{QStringLiteral("重组订单表第") + QString::number(i + 1) + QStringLiteral("行试剂[") + r.name +
                                   QStringLiteral("]的[") + QString::fromUtf8(headers[c]) +
                                   QStringLiteral("]为空或无效，不能保存重组订单，请删除该行后重试！"),
                               platform::kIconError, core::kTipTitle};
    if (!schema::amount_fits(line.quantity, line.price))
      return PurchaseRefusal{QStringLiteral("重组订单表第") + QString::number(i + 1) + QStringLiteral("行试剂[") +
                                 r.name + QStringLiteral("]的") + core::amount_limit_text(),
                             platform::kIconError, core::kTipTitle};
    line.reagent_name = r.name;
    line.supplier_name = r.supplier;
    lines.push_back(line);
  }
  return std::nullopt;
}

std::optional<double> headcount_of(const QString& text) {
  bool ok = false;
  const double h = text.trimmed().toDouble(&ok);
  // "12.5" is accepted as 12.5, while "", "abc", "0", "-3" and "inf" give no headcount.
  if (!ok || !std::isfinite(h) || h <= 0) return std::nullopt;
  return h;
}

std::optional<PurchaseRefusal> validate_cell_edit(EditedCell cell, const QString& quantity, const QString& price) {
  // A quantity or price below zero is no order either.
  const QString& text = cell == EditedCell::Quantity ? quantity : price;
  // Written as a negated "greater than" so that a value that is not a number is refused too, since
  // each comparison with it is false.
  if (text.isEmpty() || !(platform::to_number(text) > platform::kTolerance))
    return PurchaseRefusal{cell == EditedCell::Quantity ? QStringLiteral("采购数量不能为零或空，请重新输入！")
                                                        : QStringLiteral("试剂单价不能为零或空，请重新输入！"),
                           platform::kIconWarning, core::kTipTitle};
  return amount_refusal(platform::to_number(quantity), platform::to_number(price));
}

QStringList purchase_tip_texts(const QString& reagent_name, const UsageFigures& f) {
  const QDateTime first = platform::date_time_from_sql(f.first_use);
  const QDateTime last = platform::date_time_from_sql(f.last_use);
  // Whole days from the first use to the last.
  double days = 0;
  // Counts elapsed time, not calendar dates: from 1 March 08:00 to 11 March 07:00 is 10 days less
  // one hour, 9.96, cut to 9. Less than a full day gives 0, and share() then turns the monthly
  // figures into 0.
  if (first.isValid() && last.isValid())
    days = std::trunc((double(first.date().daysTo(last.date())) * 86400.0 +
                       (last.time().msecsSinceStartOfDay() - first.time().msecsSinceStartOfDay()) / 1000.0) /
                      86400.0);
  // Never issued nor lost: no date to show.
  const QString first_text = first.isValid() ? platform::chinese_date_time_text(first) : QString();
  const double monthly = rounded(share(f.total, days) * 30, 1);
  const double average = rounded(share(f.amount, f.total), 2);
  // Worked out from the unrounded figures, so it can differ from the product of the two shown
  // above. With total 100, amount 1000 and 7 days, usage shows 428.6 and the average 10, but this
  // gives 4285.71, not 4286.
  const double monthly_amount = rounded(share(f.amount, f.total) * share(f.total, days) * 30, 2);
  return {QStringLiteral("试剂名称：") + reagent_name,
          QStringLiteral("启用时间：") + first_text,
          QStringLiteral("使用总量：") + platform::number_text(f.total) + f.unit + QStringLiteral("[出库与报损]"),
          QStringLiteral("金额总计：￥") + platform::total_text(f.amount),
          QStringLiteral("月均用量：") + platform::number_text(monthly) + f.unit,
          QStringLiteral("试剂均价：") + platform::amount_text(average) + QStringLiteral("/") + f.unit,
          QStringLiteral("月需金额：￥") + platform::amount_text(monthly_amount),
          QStringLiteral("库存情况：") + platform::number_text(f.stock) + f.unit,
          QStringLiteral("库存测试：") + platform::number_text(f.stock * f.tests) + QStringLiteral("人次")};
}

// The position of each text is its grid column, and fill_proposal in the generation tab builds its
// rows in the same sixteen-column order. Changing the order here means changing it there.
QStringList history_line_texts(int number, const HistoryLine& l) {
  return {QString::number(number),
          l.tender_code,
          l.name,
          l.specification,
          l.maker_name,
          l.supplier_name,
          l.group,
          platform::number_text(l.stock),
          platform::number_text(l.quantity),
          platform::amount_text(l.price),
          l.unit,
          platform::amount_text(l.price * l.quantity),
          QString::number(l.reagent_id),
          l.supplier_id > 0 ? QString::number(l.supplier_id) : QString(),
          QString::number(l.id),
          QString::number(l.sequence)};
}

}  // namespace purchasing
