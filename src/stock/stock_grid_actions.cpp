/*
 * Saves the stock grid's column widths at each change, under the key of the layout then shown.
 */
#include "stock/stock_grid_actions.h"

#include "core/page_helpers.h"
#include "core/program_values.h"
#include "platform/grid.h"

namespace stock {

QString stock_query_widths_key() {
  return core::program_values().query_grid_mode == kPerReagentGridMode ? kPerReagentWidthsKey : kStockRowWidthsKey;
}

void save_stock_query_widths(platform::Grid& grid) { core::save_column_widths(grid, stock_query_widths_key()); }

void attach_stock_grid_actions(platform::Grid& grid) {
  // The grid is also the context object, so the connection ends with the grid it refers to.
  QObject::connect(&grid, &platform::Grid::column_width_changed, &grid, [&grid] { save_stock_query_widths(grid); });
}

}  // namespace stock
