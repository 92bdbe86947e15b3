#pragma once
// The printed receiving, issue and loss slips: each is built from what the page's slip grid
// shows, under the report's title and above its signature line, and opened in the preview.
#include <QDate>
#include <QString>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace platform {
class ComboBox;
class Database;
class Grid;
class PrintTable;
class Tree;
}  // namespace platform

namespace printing {

// What a slip print reads of its page: the slip grid and the state of the slip panel.
struct SlipSource {
  const platform::Grid* grid = nullptr;
  bool panel_open = false;  // the panel's toggle reads "<<"
  int tree_depth = 0;       // of the slip tree's current item: 1 root, 2 year, 3 month, 4 group; 0 none
  QString item_caption;
  QString parent_caption;  // the year of a month item
  int mode = 0;            // the organisation combo's current index
  QString slip_number;     // the text of the page's slip-number box
  // The listed lines' amounts summed exactly, as the page's caption gives it: the lines show
  // each amount rounded, the total is rounded once; nullopt when it could not be counted.
  std::optional<double> total = 0.0;
};

SlipSource read_slip_source(const platform::Grid& grid, const QAbstractButton& panel_toggle,
                            const platform::Tree& slip_tree, const platform::ComboBox& organisation,
                            const QLineEdit& slip_number, std::optional<double> total);

enum class SlipKind { CompactInbound, LandscapeInbound, Outbound, Loss };

// Row 2 of the slip: the time of the first line, the slip or group, and the print date; empty
// when the panel is open on the tree's root or on nothing.
QString slip_header_line(SlipKind kind, const SlipSource& source, const QDate& today);

// Fills the print table with the slip and gives it the slip's page settings.
void build_slip_print(SlipKind kind, platform::Database& db, platform::PrintTable& table, const SlipSource& source);
inline void build_compact_inbound_slip_print(platform::Database& db, platform::PrintTable& table, const SlipSource& s) {
  build_slip_print(SlipKind::CompactInbound, db, table, s);
}
inline void build_landscape_inbound_slip_print(platform::Database& db, platform::PrintTable& table, const SlipSource& s) {
  build_slip_print(SlipKind::LandscapeInbound, db, table, s);
}
inline void build_outbound_slip_print(platform::Database& db, platform::PrintTable& table, const SlipSource& s) {
  build_slip_print(SlipKind::Outbound, db, table, s);
}
inline void build_loss_slip_print(platform::Database& db, platform::PrintTable& table, const SlipSource& s) {
  build_slip_print(SlipKind::Loss, db, table, s);
}

// The print handler: the user's right, a grid with lines, the build, the preview and one
// operation-log row. True when the preview opened.
bool print_slip(SlipKind kind, platform::Database& db, platform::PrintTable& table, const SlipSource& source,
                QWidget* parent);

// The page settings a report asks for, written into the program-wide record (margins 0.1 mm).
void set_print_page_settings(int orientation, int paper, int margin_left, int margin_right, int margin_top,
                             int margin_bottom, int scale);

// What every report builder does last: takes the table's record, sets the report's values,
// page numbers bottom right, no row limit, no filled last page, and gives it back.
void apply_report_page_settings(platform::PrintTable& table, int orientation, int paper, int margin_left,
                                int margin_right, int margin_top, int margin_bottom, int scale);

}  // namespace printing
