#pragma once
// What the query page's stock grid does besides showing a view: it remembers its column widths
// per layout. The tree of stock views needs nothing here: platform::Tree keeps drawing its
// chosen item as chosen while another control has the focus. A double-click on a row does
// nothing: the per-reagent views list reagents, not stock rows, so there is no batch to delete.
#include <QString>

#include "core/program_values.h"

namespace platform {
class Grid;
}

namespace stock {

// core::ProgramValues::query_grid_mode while each layout is shown, and the grid list keys of
// ljpz.ini for the widths of each layout.
using core::kPerReagentGridMode;
using core::kPerReagentWidthsKey;
using core::kStockRowGridMode;
using core::kStockRowWidthsKey;

// The key the widths of the layout now shown go under; the stock-row layout's also before any
// stock query.
QString stock_query_widths_key();

// The user changed a column width of the stock grid: the widths go under the shown layout's key.
void save_stock_query_widths(platform::Grid& grid);

// Wires the actions to the query page's stock grid.
void attach_stock_grid_actions(platform::Grid& grid);

}  // namespace stock
