#pragma once
// The store on one screen: the value of receipts, issues and losses of all time, this year,
// quarter, month and today; the value of the stock by state; the number of reagents; the warning
// counts. Resting the mouse on a figure shows it by reagent group; a click on the warning counts
// opens the warning window.
#include <QString>
#include <vector>

#include "platform/banded_dialog.h"
#include "platform/database.h"
#include "stock/overview_data.h"

class QLabel;

namespace stock {

class OverviewWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  explicit OverviewWindow(QWidget* parent = nullptr);

  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  void overview_window_created();
  void layout_overview_window();
  // Fills one movement block: the kind's value of all time (read beforehand for every kind at
  // once), this year, quarter, month and today.
  void show_movement_amounts(const QString& kind, QLabel* all, QLabel* year, QLabel* quarter, QLabel* month,
                             QLabel* today);
  void show_stock_amounts(const StockFigures& figures);
  void show_reagent_counts();
  void show_warning_counts(const StockFigures& figures);
  // Reads the label's figure by reagent group afresh and makes it the label's balloon.
  void show_group_balloon(QLabel* label);

  QLabel* 透明标签2 = nullptr;
  QLabel* 透明标签1 = nullptr;

  QLabel* 标签_所有入库 = nullptr;
  QLabel* 标签_本年入库 = nullptr;
  QLabel* 标签_本季入库 = nullptr;
  QLabel* 标签_本月入库 = nullptr;
  QLabel* 标签_今日入库 = nullptr;
  QLabel* 标签_所有出库 = nullptr;
  QLabel* 标签_本年出库 = nullptr;
  QLabel* 标签_本季出库 = nullptr;
  QLabel* 标签_本月出库 = nullptr;
  QLabel* 标签_今日出库 = nullptr;
  QLabel* 标签_所有报损 = nullptr;
  QLabel* 标签_本年报损 = nullptr;
  QLabel* 标签_本季报损 = nullptr;
  QLabel* 标签_本月报损 = nullptr;
  QLabel* 标签_今日报损 = nullptr;
  QLabel* 标签_全部库存 = nullptr;
  QLabel* 标签_失效库存 = nullptr;
  QLabel* 标签_近效库存 = nullptr;
  QLabel* 标签_超上限库存 = nullptr;
  QLabel* 标签_超下限库存 = nullptr;
  QLabel* 标签_全部试剂品种 = nullptr;
  QLabel* 标签_停用试剂品种 = nullptr;
  QLabel* 标签_在用试剂品种 = nullptr;
  QLabel* 透明标签_已过期 = nullptr;
  QLabel* 透明标签_将过期 = nullptr;
  QLabel* 透明标签_超高 = nullptr;
  QLabel* 透明标签_超低 = nullptr;
  QLabel* 透明标签_零库存 = nullptr;
  QLabel* 透明标签_警示总标签 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Balloon {
    QLabel* label;
    QString title;
    OverviewFigure figure;
  };
  void build_controls();
  void show_figure(QLabel* label, const OverviewFigure& figure);
  bool figure_unread_ = false;  // a figure shown blank because its read failed

  std::vector<Balloon> balloons_;
  // False while the movements' totals are marked as not counted: a movement figure past what a
  // total holds then says why.
  bool totals_counted_ = true;
  bool connected_ = false;
};

// Opens the window modally over owner (none: without an owner); returns when it closes.
void open_overview_window(QWidget* owner);

}  // namespace stock
