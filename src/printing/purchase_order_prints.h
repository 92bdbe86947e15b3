#pragma once
// The printed purchase request form: the purchase page's order grid with or without prices,
// under the title and above the footer of its report row.
#include <QDate>
#include <optional>

class QWidget;

namespace platform {
class Database;
class Grid;
class PrintTable;
}  // namespace platform

namespace printing {

void build_purchase_order_print_plain(platform::Database& db, platform::PrintTable& table, const platform::Grid& grid,
                                      const QDate& today);
// `total` is the page's caption's: the lines' exact amounts rounded once (nullopt: not counted).
void build_purchase_order_print_priced(platform::Database& db, platform::PrintTable& table, const platform::Grid& grid,
                                       std::optional<double> total, const QDate& today);

// The menu handler: the user's right, a grid with lines, the build (plain when `without_prices`),
// the preview and one operation-log row. True when the preview opened.
bool print_purchase_order(platform::Database& db, platform::PrintTable& table, const platform::Grid& grid,
                          std::optional<double> total, bool without_prices, QWidget* parent);

}  // namespace printing
