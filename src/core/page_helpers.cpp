#include "core/page_helpers.h"

#include <QIcon>
#include <QStringList>
#include <QToolBar>
#include <set>

#include "core/installation.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/ini_file.h"

namespace core {

namespace {
const QString kWidthKey = QStringLiteral("列宽");

int width_from_text(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok && value > 0 ? int(value) : 0;
}
}  // namespace

void load_column_widths(platform::IniFile& ini, platform::Grid& grid, const QString& list_key,
                        const QString& default_list) {
  const QString remembered = ini.read(list_key, kWidthKey);
  QStringList parts = remembered.split(QLatin1Char(','));
  // An empty value is no list at all; taken as one part it would hide a one-column grid.
  const bool users = !remembered.isEmpty() && parts.size() == grid.column_count();
  if (!users) parts = default_list.split(QLatin1Char(','));
  for (int i = 0; i < parts.size() && i < grid.column_count(); ++i) {
    if (users)
      grid.set_user_column_width(i, width_from_text(parts[i]));
    else
      grid.set_column_width(i, width_from_text(parts[i]));
  }
  grid.range_alignment(0, 0, 0, grid.column_count() - 1, 2);
}

void save_column_widths(platform::IniFile& ini, platform::Grid& grid, const QString& list_key) {
  QStringList widths;
  for (int c = 0; c < grid.column_count(); ++c) widths << QString::number(grid.base_column_width(c));
  ini.write(list_key, kWidthKey, widths.join(QLatin1Char(',')));  // a failed write only loses the widths
}

void load_column_widths(platform::Grid& grid, const QString& list_key, const QString& default_list) {
  platform::IniFile ini(settings_ini_path());
  load_column_widths(ini, grid, list_key, default_list);
}

void save_column_widths(platform::Grid& grid, const QString& list_key) {
  platform::IniFile ini(settings_ini_path());
  save_column_widths(ini, grid, list_key);
}

void hide_key_columns(platform::Grid& grid) {
  std::set<int> keys;
  for (int c = 0; c < grid.column_count(); ++c) {
    const QString heading = grid.cell_text(0, c);
    if (heading.endsWith(QLatin1String("ID")) || heading == QStringLiteral("转入库")) keys.insert(c);
  }
  grid.set_key_columns(keys);
}

void mark_reagent_columns(platform::Grid& grid) {
  static const QStringList whole = {QStringLiteral("规格"), QStringLiteral("试剂规格"), QStringLiteral("生产厂家"),
                                    QStringLiteral("厂商"), QStringLiteral("批准文号"), QStringLiteral("拼音代码")};
  // Suppliers of one city or groups of one kind differ only after their common start.
  static const QStringList whole_when_scrolling = {QStringLiteral("组别"), QStringLiteral("试剂组别"),
                                                   QStringLiteral("供应商"), QStringLiteral("注册证号")};
  std::set<int> wholes;
  std::set<int> wholes_when_scrolling;
  std::set<int> batches;
  int name = -1;
  for (int c = 0; c < grid.column_count(); ++c) {
    const QString heading = grid.cell_text(0, c).remove(QLatin1Char(' '));
    if (heading == QStringLiteral("试剂名称") && name < 0)
      name = c;
    else if (heading == QStringLiteral("批号") || heading == QStringLiteral("试剂批号"))
      batches.insert(c);
    else if (whole.contains(heading))
      wholes.insert(c);
    else if (whole_when_scrolling.contains(heading))
      wholes_when_scrolling.insert(c);
  }
  grid.set_whole_columns(wholes);
  grid.set_whole_when_scrolling_columns(wholes_when_scrolling);
  // A batch is what the keeper looks for on the shelf: it stays whole, and rows of one reagent
  // are told apart by it with their expiry and quantity, so a long name, specification or maker
  // is cut before it pushes them out of view.
  grid.set_read_by_columns(batches);
  grid.set_stretch_column(name);
  static const QStringList read_with_batch = {QStringLiteral("有效期"), QStringLiteral("数量"), QStringLiteral("库存"),
                                              QStringLiteral("试剂数量")};
  int through = -1;
  if (name >= 0 && !batches.empty() && *batches.begin() > name) {
    through = *batches.rbegin();
    for (int c = through + 1; c < grid.column_count(); ++c)
      if (read_with_batch.contains(grid.cell_text(0, c).remove(QLatin1Char(' ')))) through = c;
  }
  grid.set_in_view_through(through);
}

void renumber_grid_rows(platform::Grid& grid) {
  platform::GridBatch batch(grid);
  for (int r = 1; r < grid.row_count(); ++r) grid.put_cell(r, 0, QString::number(r));
}

void swap_grid_rows(platform::Grid& grid, int first_row, int second_row) {
  const int rows = grid.row_count();
  if (first_row < 1 || second_row < 1 || first_row >= rows || second_row >= rows || first_row == second_row)
    return;
  for (int c = 1; c <= grid.column_count() - 2; ++c) {
    const QString first = grid.cell_text(first_row, c);
    grid.put_cell(first_row, c, grid.cell_text(second_row, c));
    grid.put_cell(second_row, c, first);
  }
}

QAction* add_tool_button(QToolBar& bar, const ToolButton& button) {
  // A button without caption only keeps the others in their places: a gap takes less height.
  if (!*button.caption) return bar.addSeparator();
  const QString picture = QString::fromUtf8(button.picture);
  const QIcon icon = picture.isEmpty() ? QIcon() : QIcon(QStringLiteral(":/app/resources/icons/%1.png").arg(picture));
  return platform::add_tool_button(bar, QString::fromUtf8(button.caption), QString::fromUtf8(button.shown), icon);
}

}  // namespace core
