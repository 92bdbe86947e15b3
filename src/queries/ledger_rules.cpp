/*
 * Turns ledger rows and sums already read from the database into the strings the ledgers show. For
 * the reagent ledger, ledger_balances walks the movements once, and the quantities and amounts it
 * yields fit the balance arguments of ledger_movement_cells and ledger_sums_cells. One index for
 * the kind of movement ties the sums, the kind words and the column positions together. The yearly
 * summary regroups month-and-department cells into one of three arrangements. Amounts stay in
 * millionths until a cell's text is made, and nothing but constant tables is kept between calls.
 */
#include "queries/ledger_rules.h"

#include <cmath>
#include <map>

#include "platform/texts.h"
#include "queries/movement_query_rules.h"
#include "schema/vocabulary.h"

namespace queries {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

const core::Right kGeneralLedger{19, core::CheckKind::RefusedOnZero, core::standard_wording(u("总账查询"))};

// The result indexes KindSums and kKindWords and places the kind's three ledger columns, so the
// numbers 0, 1 and 2 must change in all of them together. An unknown flag gives -1, which callers
// must test before indexing.
int kind_of(const QString& flag) {
  if (flag == schema::kFlagReceiving) return 0;
  if (flag == schema::kFlagIssuing) return 1;
  if (flag == schema::kFlagLoss) return 2;
  return -1;
}

const QString kKindWords[3] = {u("入库"), u("出库"), u("报损")};

QString n(double v) { return platform::number_text(v); }

}  // namespace

QString money_text(qint64 millionths) { return platform::amount_text(platform::from_millionths(millionths)); }

QString money_text(const platform::MillionthsTotal& amount) { return amount.amount_text(); }

QString line_amount_text(double quantity, double price) {
  // Within what the millionths hold, as the totals count it; past it, the product itself.
  const double yuan = quantity * price;
  // An infinite or NaN product fails this test too and is shown through amount_text without
  // passing through millionths.
  if (std::isfinite(yuan) && std::fabs(yuan) < platform::kCountableYuan)
    return money_text(platform::value_millionths(quantity, price));
  return platform::amount_text(yuan);
}

const core::Right& general_ledger_right() { return kGeneralLedger; }

// ---- reagent ledger ----

QStringList ledger_period_items() { return {u("建账以来"), u("本年台账"), u("本季台账"), u("本月台账")}; }

// Items other than 2 and 3, item 0 included, give 1 January of today's year.
LedgerPeriod ledger_period(int item, const QDate& today) {
  int month = 1;
  // Integer division drops the month to its quarter's first: August gives (8 - 1) / 3 = 2, then 2
  // * 3 + 1 = 7, so July.
  if (item == 2) month = (today.month() - 1) / 3 * 3 + 1;
  else if (item == 3) month = today.month();
  const QDate start(today.year(), month, 1);
  return {start, platform::chinese_date_text(start)};
}

QStringList ledger_header_row0() {
  QStringList h = {u("序号"), u("登记时间"), u("类型"), u("操作单号"), u("试剂名称"), u("供应商")};
  // Each group caption takes the first of three columns and leaves two empty, which makes 6 + 4 *
  // 3 + 1 = 19 cells, the same count as row 1 and kLedgerColumns.
  for (const char* group : {"入库信息", "出库信息", "报损信息", "库存信息"}) h << u(group) << QString() << QString();
  h << u("经办人员");
  return h;
}

QStringList ledger_header_row1() {
  QStringList h = {QString(), QString(), QString(), QString(), QString(), QString()};
  h << u("数量") << u("单价") << u("金额") << u("数量") << u("单价") << u("金额") << u("数量") << u("单价")
    << u("报金额") << u("数量") << u("均价") << u("金额") << QString();
  return h;
}

QString average_price_text(double quantity, const platform::MillionthsTotal& amount) {
  // Tested first, because an uncounted amount has no figure to divide.
  if (!amount.counted()) return amount.amount_text();
  const double yuan = platform::from_millionths(amount.millionths());
  // A zero quantity must be caught before the division. Otherwise 10 yuan over 3 units shows as
  // 3.33.
  if (platform::is_zero(quantity) || platform::is_zero(yuan)) return platform::amount_text(0);
  return platform::amount_text(yuan / quantity);
}

// Each balance is the opening plus receipts, less issues and losses, taken from the sums so far.
// With an opening quantity of 10, a receipt of 5 and an issue of 3 leave 15 and then 12. The rows
// must already be in ledger order, since each balance covers the rows above it.
LedgerBalances ledger_balances(const platform::TextTable& t, const KindSums& opening) {
  LedgerBalances b;
  b.opening_quantity = opening.quantity[0] - opening.quantity[1] - opening.quantity[2];
  b.opening_amount = opening.amount[0] - opening.amount[1] - opening.amount[2];
  b.quantity.reserve(size_t(t.size()));
  b.amount.reserve(size_t(t.size()));
  for (int i = 0; i < t.size(); ++i) {
    const int k = kind_of(t.text(i, kLedgerFlag));
    // A row of unknown kind adds nothing but still gets a balance below, equal to the one before
    // it, so both vectors keep one entry per table row.
    if (k >= 0) {
      const double q = t.number(i, kLedgerQuantity);
      b.period.quantity[k] += q;
      b.period.amount[k].add_value(q, t.number(i, kLedgerPrice));
    }
    b.quantity.push_back(b.opening_quantity + b.period.quantity[0] - b.period.quantity[1] - b.period.quantity[2]);
    b.amount.push_back(b.opening_amount + b.period.amount[0] - b.period.amount[1] - b.period.amount[2]);
  }
  // Without movements the closing balance is the opening one; back() on an empty vector would be
  // undefined.
  b.closing_quantity = b.quantity.empty() ? b.opening_quantity : b.quantity.back();
  b.closing_amount = b.amount.empty() ? b.opening_amount : b.amount.back();
  return b;
}

// The row's number and its balance come from the caller; the balance should be the one
// ledger_balances holds at the same row. Cells of the other two kinds stay empty.
QStringList ledger_movement_cells(const platform::TextTable& t, int row, int number, double quantity,
                                  const platform::MillionthsTotal& amount) {
  QStringList c;
  c.reserve(kLedgerColumns);
  for (int i = 0; i < kLedgerColumns; ++i) c << QString();
  c[0] = QString::number(number);
  c[1] = date_cell(t.text(row, kLedgerDate));
  c[3] = t.text(row, kLedgerSlip);
  c[4] = t.text(row, kLedgerName);
  c[5] = t.text(row, kLedgerSupplier);
  const int k = kind_of(t.text(row, kLedgerFlag));
  if (k >= 0) {
    const double q = t.number(row, kLedgerQuantity);
    const double p = t.number(row, kLedgerPrice);
    c[2] = kKindWords[k];
    // Each kind owns three columns from 6 on: receipts 6 to 8, issues 9 to 11, losses 12 to 14.
    // The balance follows at 15.
    c[6 + 3 * k] = n(q);
    c[7 + 3 * k] = platform::amount_text(p);
    c[8 + 3 * k] = line_amount_text(q, p);
  }
  c[15] = n(quantity);
  c[16] = average_price_text(quantity, amount);
  c[17] = money_text(amount);
  c[18] = t.text(row, kLedgerPerson);
  return c;
}

// Uses the same column positions as a movement row but fills all three kinds, zero sums included.
// The row number, slip, names and person stay empty.
QStringList ledger_sums_cells(const QString& caption, const KindSums& sums, double quantity,
                              const platform::MillionthsTotal& amount) {
  QStringList c;
  c.reserve(kLedgerColumns);
  for (int i = 0; i < kLedgerColumns; ++i) c << QString();
  c[1] = caption;
  for (int k = 0; k < 3; ++k) {
    c[6 + 3 * k] = n(sums.quantity[k]);
    c[7 + 3 * k] = average_price_text(sums.quantity[k], sums.amount[k]);
    c[8 + 3 * k] = money_text(sums.amount[k]);
  }
  c[15] = n(quantity);
  c[16] = average_price_text(quantity, amount);
  c[17] = money_text(amount);
  return c;
}

QString ledger_opening_caption(const QString& start_text) { return u("承历史数据〖") + start_text + u("〗前"); }

QString ledger_tree_text(const LedgerReagent& reagent) {
  return reagent.in_use == schema::kReagentInUse ? reagent.name : reagent.name + u("(已停用)");
}

QString ledger_state_text(const QString& in_use) {
  return in_use == schema::kReagentDisabled ? u("已停用") : u("使用中");
}

// ---- general ledger ----

QStringList general_ledger_headers() {
  return {u("序号"), u("试剂名称"), u("试剂规格"), u("生产厂家"), u("试剂组别"), u("入库量"), u("出库量"),
          u("报损量"), u("库存量"), u("单位"), u("入库金额"), u("出库金额"), u("报损金额"), u("库存金额")};
}

// The order must match general_ledger_headers cell for cell: the four quantities and the unit come
// before the four amounts.
QStringList general_ledger_cells(const GeneralLedgerRow& r, int number) {
  return {QString::number(number),
          r.name,
          r.spec,
          r.maker,
          r.group,
          n(r.moved.quantity[0]),
          n(r.moved.quantity[1]),
          n(r.moved.quantity[2]),
          n(r.stock_quantity),
          r.unit,
          money_text(r.moved.amount[0]),
          money_text(r.moved.amount[1]),
          money_text(r.moved.amount[2]),
          money_text(r.stock_amount)};
}

QString general_ledger_caption(const QDate& from, const QDate& to, const QString& group_item) {
  return QStringLiteral("  ") + platform::chinese_date_text(from) + u("至") + platform::chinese_date_text(to) +
         u("试剂出入库及库存情况表〖") + group_item + u("〗");
}

// ---- yearly consumption summary ----

QString summary_grouping(SummaryArrangement a) {
  switch (a) {
    case SummaryArrangement::ByMonth: return u("按月汇总");
    case SummaryArrangement::ByDepartment: return u("按部门汇总");
    case SummaryArrangement::ByMonthAndDepartment: return u("按月份及部门明细汇总");
  }
  return {};
}

const SummaryLayout& summary_layout(SummaryArrangement a) {
  // Indexed by the enum's value, so the entries must keep the order of SummaryArrangement. Each
  // header count must also equal the cells consumption_summary puts in a row: five, five and six.
  static const SummaryLayout layouts[] = {
      {{u("序号"), u("月   份"), u("出库金额"), u("报损金额"), u("合计金额")}, {60, 130, 150, 150, 150}},
      {{u("序号"), u("认领部门"), u("出库金额"), u("报损金额"), u("合计金额")}, {60, 130, 150, 150, 150}},
      {{u("月  份"), u("领取部门"), u("出库金额"), u("报损金额"), u("部门合计"), u("月份合计")},
       {80, 100, 100, 100, 100, 100}},
  };
  return layouts[int(a)];
}

QString summary_caption(SummaryArrangement a, int year) {
  static const char* const tails[] = {"〖按月份汇总〗", "〖按领取部门汇总〗", "〖按月份及部门明细汇总〗"};
  return QStringLiteral("  ") + QString::number(year) + u("年试剂出库及报损情况汇总表") + u(tails[int(a)]);
}

// Departments are shown in the order given, and in the two arrangements by department only those
// in the list reach the rows and the totals. A cell naming another department counts only in the
// arrangement by month.
SummaryTable consumption_summary(SummaryArrangement a, int year, const std::vector<ConsumptionCell>& cells,
                                 const std::vector<QString>& departments) {
  // Sums by month (0 for the whole year) and department (empty key for all departments).
  struct Amounts {
    platform::MillionthsTotal issued, lost;
  };
  std::map<std::pair<int, QString>, Amounts> by;
  for (const ConsumptionCell& c : cells) {
    // Each cell is added under three keys: March for department A goes to (3, A), (3, all) and (0,
    // A). The key for all departments is a string holding one null character, which keeps it apart
    // from the empty department, a real entry of its own.
    for (const auto& key : {std::pair{c.month, c.department}, std::pair{c.month, QString(QChar(0))},
                            std::pair{0, c.department}}) {
      by[key].issued.add(c.issued);
      by[key].lost.add(c.lost);
    }
  }
  const QString all_departments(QChar(0));
  // Exact sums, each rounded once where it is shown: by month and by department the year's
  // totals are the same figure.
  platform::MillionthsTotal totals[3];
  // Appends issued, lost and combined amounts to the row and also adds them to the totals, so it
  // must run exactly once per shown row. A month or department without cells gives zeros. The
  // combined amount is returned for the month's total.
  auto amount_cells = [&](int month, const QString& department, QStringList& row) {
    const auto it = by.find({month, department});
    const Amounts a = it == by.end() ? Amounts{} : it->second;
    const platform::MillionthsTotal sums[3] = {a.issued, a.lost, a.issued + a.lost};
    for (int i = 0; i < 3; ++i) {
      totals[i].add(sums[i]);
      row << money_text(sums[i]);
    }
    return sums[2];
  };
  auto month_text = [year](int m) { return QString::number(year) + u("年") + QString::number(m) + u("月"); };

  SummaryTable table;
  switch (a) {
    case SummaryArrangement::ByMonth:
      for (int m = 1; m <= 12; ++m) {
        QStringList row = {QString::number(m), month_text(m)};
        amount_cells(m, all_departments, row);
        table.rows.push_back(row);
      }
      break;
    case SummaryArrangement::ByDepartment:
      for (size_t d = 0; d < departments.size(); ++d) {
        QStringList row = {QString::number(d + 1), departments[d]};
        amount_cells(0, departments[d], row);
        table.rows.push_back(row);
      }
      break;
    case SummaryArrangement::ByMonthAndDepartment:
      // Every month has a row for each department, even without amounts, so blocks are equally
      // long: with 4 departments, March starts at row index 8.
      table.block_rows = int(departments.size());
      for (int m = 1; m <= 12; ++m) {
        const size_t first = table.rows.size();
        platform::MillionthsTotal month_total;
        for (const QString& department : departments) {
          QStringList row = {month_text(m), department};
          month_total.add(amount_cells(m, department, row));
          // Holds the place of the month's total, which is known only after the block's last
          // department.
          row << QString();
          table.rows.push_back(row);
        }
        // The total goes in the block's first row. With no departments the block has no rows, and
        // the test prevents indexing past the end.
        if (first < table.rows.size()) table.rows[first][5] = money_text(month_total);
      }
      break;
  }
  QStringList totals_row = {QString(), a == SummaryArrangement::ByDepartment ? u("部门合计:") : u("金额合计:")};
  for (const platform::MillionthsTotal& t : totals) totals_row << money_text(t);
  // The sixth column needs a cell here too, so that the totals row is as wide as the rows above
  // it.
  if (a == SummaryArrangement::ByMonthAndDepartment) totals_row << QString();
  table.rows.push_back(totals_row);
  return table;
}

}  // namespace queries
