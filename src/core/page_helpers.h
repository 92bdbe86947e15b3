#pragma once
// Routines the pages share for their grids: remembered column widths in ljpz.ini, the running
// number in column 0, and moving a line up or down.
#include <QString>

class QAction;
class QToolBar;

namespace platform {
class Grid;
class IniFile;
}  // namespace platform

namespace core {

// Applies the widths remembered under [list_key] 列宽, or the default list ("40,120,60") when
// nothing usable is remembered, and centres the header row.
void load_column_widths(platform::IniFile& ini, platform::Grid& grid, const QString& list_key,
                        const QString& default_list);
// Writes the grid's widths, first column to last, as [list_key] 列宽.
void save_column_widths(platform::IniFile& ini, platform::Grid& grid, const QString& list_key);

// The same on the workstation's ljpz.ini in the run directory.
void load_column_widths(platform::Grid& grid, const QString& list_key, const QString& default_list);
void save_column_widths(platform::Grid& grid, const QString& list_key);

// Writes 1, 2, ... into column 0 of the data rows.
// Hides the columns whose heading names a key the code reads (…ID, 转入库); their values stay.
// Called once the header row is written.
void hide_key_columns(platform::Grid& grid);
// Lets the columns a keeper tells reagents apart by show whole: the reagent name takes the room
// the grid has left (its width the least it gets), specifications, makers, approval numbers and
// initials codes keep theirs but are never cut; groups, suppliers and registration numbers are
// not cut either once the grid scrolls sideways anyway; batches show whole, and where a grid has
// them the name, specifications and makers share the room left beside them, cut to keep the
// batch, expiry and quantity in view (Grid::set_in_view_through). Called once the header row is
// written.
void mark_reagent_columns(platform::Grid& grid);

void renumber_grid_rows(platform::Grid& grid);
// Exchanges two data rows over columns 1 to the last but one: the running number (column 0) and
// the last column stay with their positions.
void swap_grid_rows(platform::Grid& grid, int first_row, int second_row);

// A button of a narrow tool bar (platform::make_narrow_tool_bar): its caption (tooltip and object
// name), the short caption shown under its picture, and the picture's name among the program's
// tool pictures. One without a caption is a gap.
struct ToolButton {
  const char* caption;
  const char* shown;
  const char* picture;
};
QAction* add_tool_button(QToolBar& bar, const ToolButton& button);

}  // namespace core
