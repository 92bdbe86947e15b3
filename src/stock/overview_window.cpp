/*
 * Builds the store's overview screen and fills it while the window is being constructed: first the
 * labels, then the connection, then the figures. A list pairs each figure label with a title and a
 * description of what it counts, so the event filter can take the same figure by group when its
 * balloon is due. The stock amounts and most warning counts share one read, and the other figures
 * are read one by one. Reads that fail leave blanks and lead to a single report at the end.
 */
#include "stock/overview_window.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "core/connection.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/texts.h"
#include "platform/window_drag.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "stock/warning_data.h"
#include "stock/warning_window.h"

namespace stock {

namespace {

// Two columns of blocks share the width: the first runs from 15 to 345, the second from 360 to
// 690, which is again 15 short of 705.
constexpr int kWidth = 705;
constexpr int kHeight = 512;
constexpr int kBlockWidth = 330;
constexpr int kBlockHeight = 140;
// Five rows must fit a block: they start 8 below its top, and 8 + 5 x 26 = 138 stays within 140.
constexpr int kRowHeight = 26;

const QString kFigureStyle = QStringLiteral("color: #1f5a96; font-weight: bold;");
const QString kWarningStyle = QStringLiteral("color: #c00000; font-weight: bold;");

bool left_press(QEvent* event) {
  return event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// Said in place of an amount past what a total can hold: never a sum saturated or cut short.
const QString kNotCounted = QStringLiteral("未统计");
// Over such a movement figure while the movements' totals are not counted.
const QString kNotCountedBalloon = QStringLiteral(
    "试剂变动的金额合计超出本软件能够记录的范围，未能统计。改正金额（数量×单价）超过上限的记录后重新启动软件，"
    "金额合计即重新统计。");

// A failed query leaves its caption empty. Amounts read with two decimals, counts whole.
void show_value(QLabel* label, std::optional<double> value, bool amount = false) {
  // The order matters: an empty value must not be dereferenced, and an uncountable one is
  // infinity, which must not reach the number formatting.
  if (!value)
    label->setText(QString());
  else if (is_uncountable(*value))
    label->setText(kNotCounted);
  else
    label->setText(amount ? platform::amount_text(*value) : platform::number_text(*value));
}

}  // namespace

OverviewWindow::OverviewWindow(QWidget* parent) : platform::BandedDialog(parent) {
  set_title(QStringLiteral("试剂信息一览表"));
  build_controls();
  resize(kWidth, kHeight);
  // Comes last because it writes through the label pointers without testing them, so
  // build_controls must have set them.
  overview_window_created();
}

void OverviewWindow::build_controls() {
  QWidget* area = 外形框_界面;
  // One block: a frame with a legend and a figure label per row; returns the figure labels.
  // A figure's legend is its name after "标签_" and a colon.
  auto block = [area](int x, int y, const QStringList& names) {
    platform::make_frame(area, QString(), QFrame::StyledPanel, {x, y, kBlockWidth, kBlockHeight});
    std::vector<QLabel*> figures;
    int top = y + 8;
    for (const QString& name : names) {
      // mid(3) drops the three characters of the prefix, so 标签_本年入库 reads 本年入库：. A name with a
      // longer or shorter prefix would be cut in the wrong place.
      platform::make_label(area, QString(), name.mid(3) + QStringLiteral("："), {x + 14, top, 100, 22});
      QLabel* figure = platform::make_label(area, name, QString(), {x + 116, top, 200, 22});
      figure->setStyleSheet(kFigureStyle);
      figures.push_back(figure);
      top += kRowHeight;
    }
    return figures;
  };
  // Returns the labels in the order of the periods listed here. The assignments below and the
  // periods array pick them by position, so all three must change together.
  auto movement_block = [&block](int x, int y, const QString& word) {
    QStringList names;
    for (const char* period : {"所有", "本年", "本季", "本月", "今日"})
      names << QStringLiteral("标签_") + QString::fromUtf8(period) + word;
    return block(x, y, names);
  };

  const auto received = movement_block(15, 10, QStringLiteral("入库"));
  标签_所有入库 = received[0], 标签_本年入库 = received[1], 标签_本季入库 = received[2], 标签_本月入库 = received[3],
  标签_今日入库 = received[4];
  const auto issued = movement_block(360, 10, QStringLiteral("出库"));
  标签_所有出库 = issued[0], 标签_本年出库 = issued[1], 标签_本季出库 = issued[2], 标签_本月出库 = issued[3],
  标签_今日出库 = issued[4];
  const auto lost = movement_block(15, 160, QStringLiteral("报损"));
  标签_所有报损 = lost[0], 标签_本年报损 = lost[1], 标签_本季报损 = lost[2], 标签_本月报损 = lost[3], 标签_今日报损 = lost[4];
  const auto stock = block(360, 160,
                           {QStringLiteral("标签_全部库存"), QStringLiteral("标签_失效库存"), QStringLiteral("标签_近效库存"),
                            QStringLiteral("标签_超上限库存"), QStringLiteral("标签_超下限库存")});
  标签_全部库存 = stock[0], 标签_失效库存 = stock[1], 标签_近效库存 = stock[2], 标签_超上限库存 = stock[3],
  标签_超下限库存 = stock[4];
  const auto counts = block(15, 310,
                            {QStringLiteral("标签_全部试剂品种"), QStringLiteral("标签_停用试剂品种"),
                             QStringLiteral("标签_在用试剂品种")});
  标签_全部试剂品种 = counts[0], 标签_停用试剂品种 = counts[1], 标签_在用试剂品种 = counts[2];

  // The warning counts: five rows of 20 pixels under one transparent label that takes the click.
  constexpr int wx = 360, wy = 310;
  platform::make_frame(area, QString(), QFrame::StyledPanel, {wx, wy, kBlockWidth, kBlockHeight});
  std::vector<QLabel*> warnings;
  int top = wy + 20;
  // The order of these words decides which label each pointer gets below: 超高 comes before 超低.
  for (const char* word : {"已过期", "将过期", "超高", "超低", "零库存"}) {
    const QString legend = QString::fromUtf8(word);
    platform::make_label(area, QString(), legend, {wx + 24, top, 60, 20});
    QLabel* figure = platform::make_label(area, QStringLiteral("透明标签_") + legend, QString(), {wx + 86, top, 100, 20});
    figure->setStyleSheet(kWarningStyle);
    warnings.push_back(figure);
    top += 20;
  }
  透明标签_已过期 = warnings[0], 透明标签_将过期 = warnings[1], 透明标签_超高 = warnings[2], 透明标签_超低 = warnings[3],
  透明标签_零库存 = warnings[4];
  // Covers the five rows with a small margin: they run from 20 to 120 below the block's top, the
  // label from 18 to 122.
  透明标签_警示总标签 = platform::make_label(area, QStringLiteral("透明标签_警示总标签"), QString(), {wx + 20, wy + 18, 168, 104});
  透明标签_警示总标签->setCursor(Qt::PointingHandCursor);
  // A press goes to the topmost widget under the mouse. Beneath the count labels, this one would
  // miss presses that land on a figure.
  透明标签_警示总标签->raise();
  透明标签_警示总标签->installEventFilter(this);

  // Over the title band: a strip that moves the window and a spot that closes it.
  透明标签2 = platform::make_label(this, QStringLiteral("透明标签2"), QString(), {0, 0, 672, 32});
  new platform::WindowDrag(*this, *透明标签2);
  // Starts at 705 - 20 = 685, beyond the strip's end at 672, so the two do not overlap.
  透明标签1 = platform::make_label(this, QStringLiteral("透明标签1"), QString(), {kWidth - 20, 0, 20, 20});
  透明标签1->installEventFilter(this);

  const QString received_title = QStringLiteral("试剂入库按组别统计金额:");
  const QString issued_title = QStringLiteral("试剂出库按组别统计金额:");
  const QString lost_title = QStringLiteral("试剂报损按组别统计金额:");
  const QString stock_title = QStringLiteral("库存试剂按组别统计金额:");
  const QString counts_title = QStringLiteral("按组别统计试剂使用情况:");
  const Period periods[] = {Period::All, Period::Year, Period::Quarter, Period::Month, Period::Today};
  // The rows refer to local lists and titles, which last until this function ends. What goes into
  // balloons_ is copied, since Balloon holds its title and figure by value.
  const struct {
    const std::vector<QLabel*>& labels;
    const QString& kind;
    const QString& title;
  } movement_blocks[] = {{received, schema::kFlagReceiving, received_title},
                         {issued, schema::kFlagIssuing, issued_title},
                         {lost, schema::kFlagLoss, lost_title}};
  // Label i goes with period i: for receipts, i = 1 gives 标签_本年入库 and Period::Year. The pairing
  // must agree with show_movement_amounts, or a balloon would break down another figure than the
  // one displayed.
  for (const auto& b : movement_blocks)
    for (int i = 0; i < 5; ++i) balloons_.push_back({b.labels[size_t(i)], b.title, OverviewFigure::movements(b.kind, periods[i])});
  // In the order of the names given to the stock block: index 3 is 标签_超上限库存 and AboveLimit.
  const StockSlice slices[] = {StockSlice::All, StockSlice::Expired, StockSlice::NearExpiry, StockSlice::AboveLimit,
                               StockSlice::BelowLimit};
  for (int i = 0; i < 5; ++i) balloons_.push_back({stock[size_t(i)], stock_title, OverviewFigure::of_stock(slices[i])});
  balloons_.push_back({标签_全部试剂品种, counts_title, OverviewFigure::of_reagents(ReagentSlice::All)});
  balloons_.push_back({标签_停用试剂品种, counts_title, OverviewFigure::of_reagents(ReagentSlice::Disabled)});
  balloons_.push_back({标签_在用试剂品种, counts_title, OverviewFigure::of_reagents(ReagentSlice::InUse)});
  for (const Balloon& b : balloons_) b.label->installEventFilter(this);
}

void OverviewWindow::overview_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  // The labels stay blank, and open_overview_window does not run a window that is not connected.
  if (!connected_) return;
  // Read once, so the balloons go by this answer for as long as the window is open.
  totals_counted_ = schema::movement_totals_counted(外部数据库1);
  show_movement_amounts(schema::kFlagReceiving, 标签_所有入库, 标签_本年入库, 标签_本季入库, 标签_本月入库,
                        标签_今日入库);
  show_movement_amounts(schema::kFlagIssuing, 标签_所有出库, 标签_本年出库, 标签_本季出库, 标签_本月出库,
                        标签_今日出库);
  show_movement_amounts(schema::kFlagLoss, 标签_所有报损, 标签_本年报损, 标签_本季报损, 标签_本月报损, 标签_今日报损);
  // One result serves both the stock amounts and the warning counts, so the batches are not read
  // again for the second block.
  const StockFigures stock = stock_figures(外部数据库1, warning_today(), core::session().near_expiry_days);
  show_stock_amounts(stock);
  show_reagent_counts();
  show_warning_counts(stock);
  // A figure that could not be read stays blank, which is no zero: one warning says why.
  const bool stock_read = stock.all && stock.expired && stock.near_expiry && stock.above_limit && stock.below_limit &&
                          stock.expired_batches && stock.near_expiry_batches && stock.below_limit_reagents &&
                          stock.above_limit_reagents;
  // figure_unread_ covers show_figure and the zero-stock count; the fields of the shared read do
  // not set it and are tested above. A figure of 0 or an uncountable amount is a value and raises
  // no report.
  if (figure_unread_ || !stock_read) core::report_read_failure(外部数据库1, this);
}

void OverviewWindow::layout_band() {
  platform::BandedDialog::layout_band();
  layout_overview_window();
}

// A layout that comes before build_controls finds no close spot and does nothing; the spot is then
// created at its place for the initial width.
void OverviewWindow::layout_overview_window() {
  // The band follows the width; the figures keep their places.
  if (透明标签1) 透明标签1->move(width() - 透明标签1->width(), 0);
}

// The flag is only ever set, so one failed read among many is still known when all the figures
// have been shown.
void OverviewWindow::show_figure(QLabel* label, const OverviewFigure& figure) {
  const std::optional<double> value =
      overview_figure(外部数据库1, figure, warning_today(), core::session().near_expiry_days);
  if (!value) figure_unread_ = true;
  show_value(label, value, figure.is_amount());
}

// The five labels have the same type, so the compiler does not notice two that are swapped: they
// must come in the order all, year, quarter, month, today.
void OverviewWindow::show_movement_amounts(const QString& kind, QLabel* all, QLabel* year, QLabel* quarter,
                                           QLabel* month, QLabel* today) {
  show_figure(all, OverviewFigure::movements(kind, Period::All));
  show_figure(year, OverviewFigure::movements(kind, Period::Year));
  show_figure(quarter, OverviewFigure::movements(kind, Period::Quarter));
  show_figure(month, OverviewFigure::movements(kind, Period::Month));
  show_figure(today, OverviewFigure::movements(kind, Period::Today));
}

void OverviewWindow::show_stock_amounts(const StockFigures& f) {
  show_value(标签_全部库存, f.all, true);
  show_value(标签_失效库存, f.expired, true);
  show_value(标签_近效库存, f.near_expiry, true);
  show_value(标签_超上限库存, f.above_limit, true);
  show_value(标签_超下限库存, f.below_limit, true);
}

void OverviewWindow::show_reagent_counts() {
  show_figure(标签_全部试剂品种, OverviewFigure::of_reagents(ReagentSlice::All));
  show_figure(标签_在用试剂品种, OverviewFigure::of_reagents(ReagentSlice::InUse));
  show_figure(标签_停用试剂品种, OverviewFigure::of_reagents(ReagentSlice::Disabled));
}

void OverviewWindow::show_warning_counts(const StockFigures& f) {
  // Carries an empty count over as an empty value, so that a failed read stays blank instead of
  // showing 0.
  const auto show_count = [](QLabel* label, const std::optional<qint64>& n) {
    show_value(label, n ? std::optional<double>(double(*n)) : std::nullopt);
  };
  show_count(透明标签_已过期, f.expired_batches);
  show_count(透明标签_将过期, f.near_expiry_batches);
  show_count(透明标签_超低, f.below_limit_reagents);
  show_count(透明标签_超高, f.above_limit_reagents);
  // The shared read has no zero-stock count, so it takes its own query and records its own
  // failure. This must happen before the caller tests the flag.
  const std::optional<qint64> zero_stock =
      count_rows(外部数据库1, warning_rows(WarningClass::ZeroStock, warning_today(), core::session().near_expiry_days));
  if (!zero_stock) figure_unread_ = true;
  show_count(透明标签_零库存, zero_stock);
}

// Finds the figure by its label; a label that is not in the list, such as the one over the warning
// counts, keeps its balloon unchanged.
void OverviewWindow::show_group_balloon(QLabel* label) {
  for (const Balloon& b : balloons_) {
    if (b.label != label) continue;
    // All three conditions are needed: while the totals are not counted, a movement figure that
    // does show an amount still gets its breakdown by group.
    if (!totals_counted_ && b.figure.source == OverviewFigure::Source::Movements && label->text() == kNotCounted) {
      label->setToolTip(kNotCountedBalloon);
      return;
    }
    bool ok = false;
    const std::vector<GroupFigure> groups = overview_figure_by_group(外部数据库1, b.figure, warning_today(),
                                                                     core::session().near_expiry_days, &ok);
    // A failed query shows no balloon rather than a breakdown with no groups.
    label->setToolTip(ok ? group_balloon_text(b.title, groups, b.figure.is_amount()) : QString());
    return;
  }
}

bool OverviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // The breakdown is read when the balloon is about to show, so it is never stale and a mouse
  // passing over the figures costs nothing.
  if (event->type() == QEvent::ToolTip) {
    if (auto* label = qobject_cast<QLabel*>(watched)) show_group_balloon(label);
    // The event is not consumed: the label handles it next and shows the text just set. Returning
    // true would suppress the balloon.
    return false;
  }
  if (left_press(event)) {
    if (watched == 透明标签1) {
      close();
      return true;
    }
    if (watched == 透明标签_警示总标签) {
      open_warning_window(nullptr);
      return true;
    }
  }
  return platform::BandedDialog::eventFilter(watched, event);
}

// The constructor has already read the figures when the modal run starts. The window is a local
// object, so it and its connection member are gone once this returns.
void open_overview_window(QWidget* owner) {
  OverviewWindow window(owner ? owner->window() : nullptr);
  if (window.connected()) platform::desktop().run_modal(window);
}

}  // namespace stock
