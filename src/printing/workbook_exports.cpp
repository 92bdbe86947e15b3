/*
 * Writes the pages' grids to Excel workbooks and tells the user how it went. Slips and purchase
 * orders go through export_grid_to_excel, which announces a cancelled dialog and asks before
 * opening the file; ledgers, summaries and queries go through export_query_grid, which cancels
 * silently and opens the file at once. Both use the same dialog and the same writer, and share the
 * folder of the last workbook written. The slip, ledger, summary and query exports first check the
 * user's right and whether the grid holds data, then choose the names and the column count.
 */
#include "printing/workbook_exports.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <algorithm>

#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/session.h"
#include "platform/busy_cursor.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "platform/workbook.h"

namespace printing {
namespace {

const QString kWriteFailed = QStringLiteral("报表数据导出失败，文件无法写入，请检查保存位置是否可写！");

// The save dialog opens in the folder of the last workbook written.
QString& last_folder() {
  // Empty until the first successful write and kept until the program ends. It is returned by
  // reference so that write_grid can set it.
  static QString folder;
  return folder;
}

// The save dialog with the export's default name; empty when cancelled.
QString ask_workbook_path(const QString& default_file_name, QWidget* parent) {
  // Cleaned before the folder is put in front, because the cleaning removes the slashes a path
  // needs.
  QString suggested = clean_suggested_file_name(default_file_name);
  if (!last_folder().isEmpty()) suggested = last_folder() + QLatin1Char('/') + suggested;
  const QString chosen = platform::desktop().save_file_name(QString(), kWorkbookFilter, suggested, parent);
  // A cancelled dialog has to stay an empty string: adding the extension would turn it into
  // ".xlsx", and the callers would take that for a chosen file.
  return chosen.isEmpty() ? QString() : with_workbook_extension(chosen);
}

// Writes `columns` columns of every grid row under the title; a column the grid lacks is empty.
// A failure is said: a text longer than a cell holds by its cell, any other as a place that
// cannot be written.
bool write_grid(const QString& path, const platform::Grid& grid, int columns, int title_columns,
                const QString& sheet_name, const QString& title, QWidget* parent) {
  platform::BusyCursor busy;
  platform::WorkbookContent content;
  content.sheet_name = sheet_name;
  content.title = title;
  content.title_columns = title_columns;
  content.rows = grid.row_count();
  content.columns = columns;
  const int grid_columns = grid.column_count();
  // `columns` may be larger than the grid: with 18 asked of a 15-column grid, columns 15 to 17
  // come out empty. The grid is held by reference, which is enough as the writing is finished
  // before this function returns.
  content.cell = [&grid, grid_columns](int r, int k) { return k < grid_columns ? grid.cell_text(r, k) : QString(); };
  platform::WorkbookCell too_long;
  if (platform::write_workbook(path, content, &too_long)) {
    // Remembered only after a successful write, so a folder that could not be written is not
    // suggested next time.
    last_folder() = QFileInfo(path).absolutePath();
    return true;
  }
  // A row still negative means that no cell was to blame. Otherwise the column is named by its
  // heading, read from grid row 0.
  const QString text = too_long.row < 0
                           ? kWriteFailed
                           : QStringLiteral("报表数据导出失败，表格第") + QString::number(too_long.row) +
                                 QStringLiteral("行〖") + grid.cell_text(0, too_long.column) +
                                 QStringLiteral("〗列的内容超过") + QString::number(platform::kWorkbookCellCharacters) +
                                 QStringLiteral("个字符，Excel单元格无法容纳！");
  platform::desktop().message(text, platform::kIconWarning, core::kTipTitle, parent);
  return false;
}

// True means stop. The texts passed in start with the closing 〗, as they are only the tail of a
// message.
bool refused(int position, const QString& text_after_name, QWidget* parent) {
  return !core::check_permission_worded(position, core::CheckKind::RefusedOnZero, text_after_name, parent);
}

void show_tip(const QString& text, QWidget* parent) {
  platform::desktop().message(text, platform::kIconInformation, core::kTipTitleAscii, parent);
}

// Opens the written workbook; says where it is when the desktop has nothing to open it with.
void open_workbook(const QString& path, QWidget* parent) {
  // The message below is the fallback: the workbook is already saved at this point, so failing to
  // open it does not undo the export.
  if (platform::desktop().open_with_desktop(path)) return;
  platform::desktop().message(QStringLiteral("本机没有可以打开Excel文件的程序，报表已保存为“") +
                                  QDir::toNativeSeparators(path) + QStringLiteral("”。"),
                              platform::kIconInformation, core::kTipTitleAscii, parent);
}

// The query and ledger sequence: the dialog (its cancel silent), the workbook of `columns`
// columns, the success message and the opening of the file.
void export_query_grid(const platform::Grid& grid, int columns, const QString& sheet_name, const QString& title,
                       const QString& success, const QString& default_file_name, QWidget* parent) {
  // Nothing is said on cancel, unlike in export_grid_to_excel.
  const QString path = ask_workbook_path(default_file_name, parent);
  if (path.isEmpty()) return;
  // write_grid has already told the user why it failed. The title spans all the exported columns.
  if (!write_grid(path, grid, columns, columns, sheet_name, title, parent)) return;
  show_tip(success, parent);
  open_workbook(path, parent);
}

// What differs between the three slip exports. `title` ends in a dash because the slip number or
// the tree item's caption is added to it.
struct SlipExportTexts {
  int position;
  const char* refusal;
  const char* empty;
  const char* file_name;
  const char* title;
  const char* category;
  const char* item;
};

// The positions 23, 24 and 25 are the ones the slip prints check too, so one right governs both
// printing and exporting a slip. Loss takes the final return.
const SlipExportTexts& slip_texts(SlipExportKind kind) {
  static const SlipExportTexts inbound{23,
                                       "〗目前没有导出入库单的权限，如果要使用本功能请与管理员联系！",
                                       "表格中没可导出的数据!",
                                       "试剂入库报表.xlsx",
                                       "试剂入库报表－",
                                       "试剂入库",
                                       "导出入库报表"};
  static const SlipExportTexts outbound{24,
                                        "〗目前没有导出出库单的权限，如果要使用本功能请与管理员联系！",
                                        "出库表中没有可以导出的数据内容!",
                                        "试剂出库报表.xlsx",
                                        "试剂出库报表－",
                                        "试剂出库",
                                        "导出出库报表"};
  static const SlipExportTexts loss{25,
                                    "〗目前没有导出报损单的权限，如果要使用本功能请与管理员联系！",
                                    "报损表格中没有可导出的数据!",
                                    "试剂报损报表.xlsx",
                                    "试剂报损报表－",
                                    "试剂报损",
                                    "导出报损报表"};
  switch (kind) {
    case SlipExportKind::Inbound: return inbound;
    case SlipExportKind::Outbound: return outbound;
    case SlipExportKind::Loss: break;
  }
  return loss;
}

QString utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Slip and report names end up in file names, where a slash would read as a folder. Control
// characters and both slashes are dropped, not replaced: "a/b\c" becomes "abc". Other characters
// stay as they are.
QString clean_suggested_file_name(const QString& name) {
  QString out;
  for (const QChar c : name)
    if (c.category() != QChar::Other_Control && c != QLatin1Char('/') && c != QLatin1Char('\\')) out += c;
  return out;
}

// The comparison ignores case, so "a.XLSX" is kept, while "a.xls" becomes "a.xls.xlsx".
QString with_workbook_extension(const QString& path) {
  return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xlsx");
}

// Returns true once the workbook is written, whatever the user answers about opening it; false for
// a cancelled dialog or a failed write, both of which the user has been told about.
bool export_grid_to_excel(const platform::Grid& grid, const QString& sheet_text, const QString& title,
                          const QString& default_file_name, QWidget* parent) {
  const QString path = ask_workbook_path(default_file_name, parent);
  if (path.isEmpty()) {
    // Abandoned, not failed.
    platform::desktop().message(QStringLiteral("你已放弃了对表格数据的导出操作。"), platform::kIconInformation,
                                core::kTipTitleShort, parent);
    return false;
  }
  const int columns = grid.column_count();
  // All the grid's columns are written; only the title's span is held between 1 and 26, so a
  // 30-column grid has its title over the first 26.
  if (!write_grid(path, grid, columns, std::clamp(columns, 1, 26), sheet_text, title, parent)) return false;
  if (platform::desktop().message(QStringLiteral("报表数据导出成功，是否现在打开报表Excel文件？"),
                                  platform::kYesNo | platform::kIconInformation, core::kTipTitleAscii,
                                  parent) == platform::kAnswerYes)
    open_workbook(path, parent);
  return true;
}

SlipExportSource read_slip_export_source(const platform::Grid& grid, const QAbstractButton& panel_toggle,
                                         const platform::Tree& slip_tree, const QLineEdit& slip_number) {
  // The values are matched to the struct's fields by position, so this order has to follow the
  // order they are declared in.
  return {&grid, panel_toggle.text(), slip_tree.item_caption(slip_tree.current_item()), slip_number.text()};
}

// The sheet is named after what the page shows: the slip number box while the slip panel is
// closed, the tree's current item while it is open.
void export_slip(SlipExportKind kind, platform::Database& db, const SlipExportSource& source, QWidget* parent) {
  if (!source.grid) return;
  const SlipExportTexts& t = slip_texts(kind);
  if (refused(t.position, utf8(t.refusal), parent)) return;
  if (source.grid->row_count() <= 1) {
    show_tip(utf8(t.empty), parent);
    return;
  }
  // An optional, not an empty string, so that an empty slip number is still exported, while a
  // toggle caption that is neither of the two skips the export.
  std::optional<QString> sheet;
  if (source.toggle_caption == QStringLiteral(">>"))
    sheet = source.slip_number;
  else if (source.toggle_caption == QStringLiteral("<<"))
    sheet = source.tree_item;
  if (sheet) export_grid_to_excel(*source.grid, *sheet, utf8(t.title) + *sheet, utf8(t.file_name), parent);
  core::write_operation_log(db, utf8(t.category), utf8(t.item));
}

void export_purchase_order(platform::Database& db, const PurchaseExportSource& source, QWidget* parent) {
  if (!source.grid) return;
  const QString title = core::session().unit_short_name + QStringLiteral("采购报表");
  const QString file_name = QStringLiteral("试剂采购报表.xlsx");
  // The tab decides which list's selected item names the sheet; the title and the file name are
  // the same for both. With any other tab no workbook is written.
  if (source.tab == 1)
    export_grid_to_excel(*source.grid, source.history_item, title, file_name, parent);
  else if (source.tab == 0)
    export_grid_to_excel(*source.grid, source.generation_item, title, file_name, parent);
  core::write_operation_log(db, QStringLiteral("采购订单"), QStringLiteral("导出采购订单"));
}

void export_reagent_ledger(const platform::Grid& grid, const QString& reagent_caption, QWidget* parent) {
  if (refused(26, QStringLiteral("〗目前没有导出台账的权限，如果要使用本功能请与管理员联系！"), parent)) return;
  // The two header rows alone are no ledger.
  if (grid.row_count() <= 2) {
    show_tip(QStringLiteral("表格中没有可导出的库存查询数据!"), parent);
    return;
  }
  const QString name = QStringLiteral("〖") + reagent_caption + QStringLiteral("〗试剂台账报表");
  // The ledger is always written 18 columns wide, whatever the grid has: missing columns come out
  // empty and further ones are left out. The reagent's name serves as sheet name, title and start
  // of the success message.
  export_query_grid(grid, 18, name, name, name + QStringLiteral("导出成功!"), QStringLiteral("试剂台账报表.xlsx"),
                    parent);
}

void export_stock_query(const platform::Grid& grid, const QString& grid_mode, const QString& report_title,
                        QWidget* parent) {
  if (refused(26, QStringLiteral("〗目前没有导出查询报表的权限，如果要使用本功能请与管理员联系！"), parent)) return;
  if (grid.row_count() < 2) {
    show_tip(QStringLiteral("表格中没有可导出的库存查询数据!"), parent);
    return;
  }
  // The width follows the mode's text, not the grid, so these two strings have to match the page's
  // wording exactly; any other mode ends the export without a message.
  int columns = 0;
  if (grid_mode == QStringLiteral("非零库存模式"))
    columns = 14;
  else if (grid_mode == QStringLiteral("零库存模式"))
    columns = 8;
  else
    return;
  // The query's title is set in brackets after a fixed name. The sheet and the workbook title
  // begin differently but end in the same brackets.
  const QString bracketed = QStringLiteral("〖") + report_title + QStringLiteral("〗");
  const QString title = QStringLiteral("库存试剂查询报表") + bracketed;
  export_query_grid(grid, columns, QStringLiteral("库存试剂报表") + bracketed, title,
                    title + QStringLiteral("导出成功!"), QStringLiteral("库存试剂报表.xlsx"), parent);
}

// Shares a grid with the general ledger, and the column count tells which of the two it holds. The
// width is tested before the rows, so a ledger grid is passed over silently and not reported as
// empty.
void export_consumption_summary(const platform::Grid& grid, const QString& year, const QString& grouping,
                                const QString& selected_grouping, QWidget* parent) {
  if (refused(27, QStringLiteral("〗目前没有导出总账查询报表的权限，如果要使用本功能请与管理员联系！"), parent))
    return;
  // A grid of ten columns or more holds the general ledger.
  if (grid.column_count() >= 10) return;
  if (grid.row_count() <= 1) {
    show_tip(QStringLiteral("目前没有可导出的试剂总账信息,请查询后再执行本操作!"), parent);
    return;
  }
  // Before the first click on a mode button the grouping is the checked button's.
  const QString g = grouping.isEmpty() ? selected_grouping : grouping;
  // A grid of 5 or 6 columns is written as it stands. For another width the grouping decides: the
  // month and department detail takes 6 columns, a summary by one of the two takes 5, and an
  // unknown grouping ends the export.
  int columns = grid.column_count();
  if (columns != 5 && columns != 6) {
    if (g == QStringLiteral("按月份及部门明细汇总"))
      columns = 6;
    else if (g == QStringLiteral("按部门汇总") || g == QStringLiteral("按月汇总"))
      columns = 5;
    else
      return;
  }
  const QString head = QStringLiteral("试剂总账查询报表〖") + year + QStringLiteral("〗 ");
  const QString sheet = head + QStringLiteral("时间:") + g;
  export_query_grid(grid, columns, sheet, head + QStringLiteral("查询条件:") + g, sheet + QStringLiteral("导出成功!"),
                    QStringLiteral("试剂总账查询报表.xlsx"), parent);
}

// The counterpart of export_consumption_summary under the same right, position 27; a narrower grid
// is passed over without a message.
void export_general_ledger(const platform::Grid& grid, const QString& group, const QDate& from, const QDate& to,
                           QWidget* parent) {
  if (refused(27, QStringLiteral("〗目前没有导出总账查询报表的权限，如果要使用本功能请与管理员联系！"), parent))
    return;
  // A grid of ten columns or fewer holds a consumption summary.
  if (grid.column_count() <= 10) return;
  if (grid.row_count() <= 1) {
    show_tip(QStringLiteral("目前没有可导出的试剂总账信息,请查询后再执行本操作!"), parent);
    return;
  }
  // One text with the group and both dates serves as sheet name, title and start of the success
  // message.
  const QString name = QStringLiteral("试剂总账报表〖") + group + QStringLiteral("〗 时间:") +
                       platform::chinese_date_text(from) + QStringLiteral("－") + platform::chinese_date_text(to);
  export_query_grid(grid, 14, name, name, name + QStringLiteral("导出成功!"), QStringLiteral("试剂总账报表.xlsx"),
                    parent);
}

// `from` and `to` are read only for the custom period; the other periods are worked out from
// `today`. Without a checked period the text is empty.
QString export_period_text(ExportPeriod period, const QDate& today, const QDate& from, const QDate& to) {
  const auto year = [](int y) { return QString::number(y) + QStringLiteral("年"); };
  switch (period) {
    case ExportPeriod::LastMonth: {
      // The month before, as the query's own last-month condition reads it.
      const QDate last = QDate(today.year(), today.month(), 1).addMonths(-1);
      return year(last.year()) + QString::number(last.month()) + QStringLiteral("月");
    }
    case ExportPeriod::ThisMonth: return year(today.year()) + QString::number(today.month()) + QStringLiteral("月");
    case ExportPeriod::Today: return platform::chinese_date_text(today);
    case ExportPeriod::ThisYear: return year(today.year());
    case ExportPeriod::LastYear: return year(today.year() - 1);
    case ExportPeriod::Custom:
      return platform::chinese_date_text(from) + QStringLiteral("-") + platform::chinese_date_text(to);
    case ExportPeriod::AllTime: return QStringLiteral("不限时间");
    case ExportPeriod::None: break;
  }
  return {};
}

// The name is built from the unit, the kind of movement and the period, and then reused for the
// sheet, the title, the message and the file. The period is kept out of the file name.
void export_movement_query(const MovementExportSource& source, QWidget* parent) {
  if (!source.grid) return;
  if (refused(26, QStringLiteral("〗目前没有导出查询报表的权限，如果要使用本功能请与管理员联系！"), parent)) return;
  if (source.grid->row_count() <= 1) {
    platform::desktop().message(QStringLiteral("目前还没有可导出的试剂查询报表信息！"), platform::kIconWarning,
                                core::kTipTitle, parent);
    return;
  }
  QString report;
  // With no kind selected `report` stays empty, without even the unit's name; the sheet is then
  // just the bracketed period.
  if (source.kind) {
    report = core::session().unit_short_name;
    switch (*source.kind) {
      case movements::MovementKind::Receiving: report += QStringLiteral("试剂入库查询报表"); break;
      case movements::MovementKind::Issuing: report += QStringLiteral("试剂出库查询报表"); break;
      case movements::MovementKind::Loss: report += QStringLiteral("试剂报损查询报表"); break;
    }
  }
  // Worked out from the current date at export time. With no period checked the brackets are still
  // written, with nothing between them.
  const QString period = export_period_text(source.period, platform::desktop().now().date(), source.from, source.to);
  const QString bracketed = QStringLiteral("〖") + period + QStringLiteral("〗");
  // An empty report gives an empty suggestion, not a bare ".xlsx"; the extension is added to
  // whatever name the user then types.
  export_query_grid(*source.grid, 18, report + bracketed, report + QStringLiteral("—查询时段") + bracketed,
                    report + bracketed + QStringLiteral("试剂查询报表导出成功!"),
                    report.isEmpty() ? QString() : report + QStringLiteral(".xlsx"), parent);
}

}  // namespace printing
