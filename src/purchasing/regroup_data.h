#pragma once
// Regrouping orders and registering what arrived: the order tree of every display mode, the
// lines of a chosen order, the saving of a regrouped order, and the arrived quantities of an
// order's lines.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/database.h"
#include "purchasing/order_data.h"
#include "purchasing/order_history_data.h"

namespace purchasing {

// The order tree's display modes 0-6: modes 0-5 show the orders of that kind, mode 1 with a
// supplier level; mode 6 shows every order.
constexpr int kRegroupSupplierMode = 1;
constexpr int kRegroupAllOrdersMode = 6;
constexpr int kRegroupModeCount = 7;
// Regrouped orders' kind, and the caption their numbers start with ("[重组]…").
constexpr int kRegroupedOrderKind = 5;
inline const QString kRegroupedCaption = QStringLiteral("重组");

// Every kind.
constexpr int kAnyOrderKind = -1;
// The kind a display mode filters on: kAnyOrderKind for mode 6.
int order_kind_of_mode(int mode);

// Years, months and order numbers of the lines of a kind (or of every kind).
std::vector<int> regroup_years(const platform::Database& db, int kind, bool* ok = nullptr);
std::vector<int> regroup_months(const platform::Database& db, int kind, int year, bool* ok = nullptr);
// With a supplier: only orders that have lines of that supplier.
QStringList regroup_orders(const platform::Database& db, int kind, int year, int month, qint64 supplier_id = 0,
                           bool* ok = nullptr);
// The suppliers of the month's lines of kind 1, in pinyin order; suppliers gone from the table are
// left out.
std::vector<SupplierRef> regroup_suppliers(const platform::Database& db, int year, int month, bool* ok = nullptr);

// The lines of one order in 序号 order, of the kind (or any) and of the supplier (0: any).
std::vector<HistoryLine> regroup_source_lines(const platform::Database& db, const QString& order_number, int kind,
                                              qint64 supplier_id, bool* ok = nullptr);

// Writes the lines as a new order "[重组]<time>" of kind 5 and its log row, together.
SaveResult save_regrouped_order(platform::Database& db, const std::vector<OrderLine>& lines,
                                const QString& user_name, const QDateTime& time);

// ---- arrivals ----

struct ShortageLine {
  qint64 id = 0;
  QString name, specification, maker_name, supplier_name, group, unit;
  double quantity = 0;
  bool arrived_known = false;  // 到货数量 was ever written
  double arrived = 0;
  double price = 0;
};
// Every line of the order, of any kind, in 序号 order.
std::vector<ShortageLine> shortage_lines(const platform::Database& db, const QString& order_number,
                                         bool* ok = nullptr);

// An arrived quantity as typed: a number of at least 0.
std::optional<double> arrival_quantity_of(const QString& text);
// Stores the line's 到货数量 with its log row, together.
platform::WriteResult register_arrival(platform::Database& db, qint64 line_id, double arrived,
                                       const QString& log_text);

}  // namespace purchasing
