#pragma once
// What the query page's stock grid does besides showing a view: it remembers its column widths
// per layout. The tree of stock views needs nothing here: platform::Tree keeps drawing its
// chosen item as chosen while another control has the focus. A double-click on a row does
// nothing: the per-reagent views list reagents, not stock rows, so there is no batch to delete.
#include <QString>

namespace platform {
class Grid;
}

namespace stock {

// core::ProgramValues::query_grid_mode while each layout is shown.
inline const QString kPerReagentGridMode = QStringLiteral("零库存模式");
inline const QString kStockRowGridMode = QStringLiteral("非零库存模式");

// Grid list keys of ljpz.ini for the widths of each layout.
inline const QString kStockRowWidthsKey = QStringLiteral("库存查询列表");
inline const QString kPerReagentWidthsKey = QStringLiteral("库存查询列表零库存");

// The key the widths of the layout now shown go under; the stock-row layout's also before any
// stock query.
QString stock_query_widths_key();

// The user changed a column width of the stock grid: the widths go under the shown layout's key.
void save_stock_query_widths(platform::Grid& grid);

// Wires the actions to the query page's stock grid.
void attach_stock_grid_actions(platform::Grid& grid);

}  // namespace stock
