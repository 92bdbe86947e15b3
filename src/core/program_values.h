#pragma once
// Values that live for the whole run and that windows hand each other.
#include <QPointer>
#include <QString>
#include <array>
#include <vector>

#include "platform/print_table.h"

namespace platform {
class BarcodeControl;
}

namespace core {

struct ProgramValues {
  // The purchase page's hover test.
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
  } hover_rect;
  struct Point {
    int x = 0, y = 0;
  } hover_point;
  // The page settings record the report builders start from: replaced by the print table's own
  // record, changed, and given back to the table.
  platform::PrintSettings page_settings;
  std::vector<int> generated_reagent_ids;
  // The two barcode controls: the main window's (barcode page) and the reagent editor's. A window
  // that shows one gives it back (setParent(nullptr)) before it is destroyed.
  QPointer<platform::BarcodeControl> main_barcode_control;
  QPointer<platform::BarcodeControl> editor_barcode_control;

  // The main window's frame.
  int current_main_page = 1;                       // 1-8
  QString main_window_state = QStringLiteral("最大化");  // or "原始"
  int current_query_page = 0;                      // 1-7 once a query sub-page was shown
  // The department window's frame: the page last chosen (1-5 the pages, 6 the settings label)
  // and its size state.
  int department_page = 1;
  QString department_window_state = QStringLiteral("最大化");  // or "原始"
  int last_query_kind = 1;                         // 1-5
  // The warning window's list layout last shown ("失效模式" or "高低库存"), under whose key its
  // column widths are stored; empty before the first list.
  QString warning_mode;
  // The query page's result grid layout last shown: "零库存模式" (one row per reagent) or
  // "非零库存模式" (one row per stock row) of the stock grid, "1" the general ledger, "2" the yearly
  // consumption summary; empty before the first.
  QString query_grid_mode;
  // The stock view the query page's stock grid shows (such as "全部库存试剂[明细]"), for the
  // headings of its print and workbook.
  QString stock_report_title;
  // The arrangement of the yearly consumption summary last drawn ("按月汇总", "按部门汇总" or
  // "按月份及部门明细汇总"), for its print and workbook; the radio's first choice before any.
  QString ledger_grouping = QStringLiteral("按月汇总");
};

// query_grid_mode while each layout of the stock grid is shown, and the ljpz.ini grid list keys
// of each layout's widths.
inline const QString kPerReagentGridMode = QStringLiteral("零库存模式");
inline const QString kStockRowGridMode = QStringLiteral("非零库存模式");
inline const QString kStockRowWidthsKey = QStringLiteral("库存查询列表");
inline const QString kPerReagentWidthsKey = QStringLiteral("库存查询列表零库存");

ProgramValues& program_values();

// Makes the program-wide values afresh (the barcode controls unbound to any window).
void init_globals();
// Destroys the two barcode controls; run when the program ends.
void release_globals();
// The windows' pictures (Qt resources of this library).
void load_app_resources();

}  // namespace core
