#include "core/page_helpers.h"

#include <QStringList>

#include "core/installation.h"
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
  if (remembered.isEmpty() || parts.size() != grid.column_count())
    parts = default_list.split(QLatin1Char(','));
  for (int i = 0; i < parts.size() && i < grid.column_count(); ++i)
    grid.set_column_width(i, width_from_text(parts[i]));
  grid.range_alignment(0, 0, 0, grid.column_count() - 1, 2);
}

void save_column_widths(platform::IniFile& ini, platform::Grid& grid, const QString& list_key) {
  QStringList widths;
  for (int c = 0; c < grid.column_count(); ++c) widths << QString::number(grid.column_width(c));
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

}  // namespace core
