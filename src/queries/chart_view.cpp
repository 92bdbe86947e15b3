/*
 * Shows the chart sub-page: a roll-up menu on the left, a strip of choices above, and three chart
 * controls sharing one place of which one is visible. Opening a group calls back to the owner, and
 * setup() then fits the page to the group that is open, filling its lists and picking the control.
 * Movement charts are drawn by the button from the choices in the strip, while a stock pie is
 * drawn as soon as its item is clicked. Each drawing checks the choices, reads the amounts, packs
 * them with titles and colours into a ChartContent and hands that to a control, which builds a new
 * chart from it.
 */
#include "queries/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFrame>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QValueAxis>
#include <algorithm>

#include "core/connection.h"
#include "core/main_frame.h"
#include "core/message_titles.h"
#include "core/read_failures.h"
#include "platform/busy_cursor.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "queries/chart_data.h"

namespace queries {

namespace {

constexpr int kMenuWidth = 180;
constexpr int kStripHeight = 30;
const QString kValueCaption = QStringLiteral("元");
const QString kCategoryCaption = QStringLiteral("月份");
constexpr qsizetype kMostLegendEntries = 60;

// The span's months of a series; an uncounted month is drawn as none and named in the legend.
ChartSeries span_series(const MonthlySeries& row, const QString& name, int colour, const MonthSpan& span,
                        std::optional<double>& largest) {
  // The name stays empty until the loop has found which months to list in it.
  ChartSeries s{QString(), colour, {}};
  std::vector<int> uncounted;
  for (int m = span.first; m < span.first + span.count; ++m) {
    const double v = row.amounts[size_t(m - 1)];
    if (row.uncounted[size_t(m - 1)]) uncounted.push_back(m);
    s.values.push_back(v);
    // `largest` is carried by the caller from series to series, so it ends as the maximum of the
    // whole chart. An uncounted month takes part with its stored 0.
    largest = std::max(largest.value_or(v), v);
  }
  s.name = series_name(name, uncounted);
  return s;
}

// An uncounted row passes on the uncounted marker; adding its amount of 0 would make it look like
// a slice worth nothing.
void add_slice(platform::MillionthsTotal& total, const PieRow& row) {
  if (row.counted)
    total.add(platform::to_millionths(row.amount));
  else
    total.add(platform::MillionthsTotal::uncounted());
}

}  // namespace

// ---------------------------------------------------------------- chart control

ChartControl::ChartControl(Kind kind, QWidget* parent) : QChartView(parent), kind_(kind) {
  setRenderHint(QPainter::Antialiasing);
}

// Each call builds a complete new chart, so nothing of the previous series, axes or legend has to
// be cleared.
void ChartControl::draw(const ChartContent& content) {
  content_ = content;
  auto* chart = new QChart;
  chart->setTitle(content.title);
  if (kind_ == Kind::Pie) {
    auto* pie = new QPieSeries;
    for (const ChartSlice& s : content.slices) {
      // The label holds name and amount together, and the legend shows it as the slice's entry.
      QPieSlice* slice = pie->append(slice_label(s, content.value_caption), s.value);
      // Edged in their own colour: white edges wash out hundreds of narrow slices.
      if (s.colour >= 0) {
        slice->setColor(platform::colour_from_bgr(s.colour));
        slice->setBorderColor(slice->color());
      }
    }
    chart->addSeries(pie);
  } else {
    auto* categories = new QBarCategoryAxis;
    categories->append(content.categories);
    categories->setTitleText(content.category_caption);
    auto* values = new QValueAxis;
    values->setRange(0, content.axis_maximum);
    // Ticks are counted with both ends, so 10 divisions need 11 ticks. With a maximum of 4000 they
    // stand 400 apart.
    values->setTickCount(content.divisions + 1);
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setTitleText(content.value_caption);
    // The axes go into the chart before any series is attached to them; a series likewise has to
    // be added to the chart before attachAxis.
    chart->addAxis(categories, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    if (kind_ == Kind::Bar) {
      auto* bars = new QBarSeries;
      for (const ChartSeries& s : content.series) {
        auto* set = new QBarSet(s.name);
        // Values are matched to categories by position, so a set needs one value for each month of
        // the span, uncounted months included.
        for (double v : s.values) set->append(v);
        if (s.colour >= 0) {
          set->setColor(platform::colour_from_bgr(s.colour));
          set->setBorderColor(set->color());
        }
        bars->append(set);
      }
      chart->addSeries(bars);
      bars->attachAxis(categories);
      bars->attachAxis(values);
    } else {
      for (const ChartSeries& s : content.series) {
        auto* line = new QLineSeries;
        line->setName(s.name);
        // The x value is the place in the category list, not the month number: for 第二季度, April is
        // 0 and June is 2.
        for (size_t i = 0; i < s.values.size(); ++i) line->append(double(i), s.values[i]);
        if (s.colour >= 0) line->setColor(platform::colour_from_bgr(s.colour));
        chart->addSeries(line);
        line->attachAxis(categories);
        line->attachAxis(values);
      }
    }
  }
  // Beside the chart a column of names fits; above it a row of a few dozen kept only the colours.
  chart->legend()->setAlignment(Qt::AlignRight);
  // No screen is tall enough for more entries: the rest would only be laid out and cut.
  const QList<QLegendMarker*> markers = chart->legend()->markers();
  // Markers exist only once the series are in the chart, so this runs last. The first 60 keep
  // their entries; the slices or bars of the others are still drawn.
  for (qsizetype i = kMostLegendEntries; i < markers.size(); ++i) markers[i]->setVisible(false);
  // setChart passes ownership of the new chart to the view and gives the previous one back to the
  // caller, so it is deleted here, after the view has let go of it.
  QChart* old = this->chart();
  setChart(chart);
  delete old;
}

// ---------------------------------------------------------------- menu

ChartMenu::ChartMenu(QWidget* parent) : QToolBox(parent) {
  connect(this, &QToolBox::currentChanged, this, &ChartMenu::group_changed);
}

// Groups must be added in ChartGroup order: the page index returned by addItem is the group number
// that item_clicked reports and that the sub-page casts to the enum.
void ChartMenu::add_group(const QString& caption, const QStringList& items) {
  auto* list = new QListWidget(this);
  list->addItems(items);
  const int group = addItem(list, caption);
  connect(list, &QListWidget::itemClicked, this,
          [this, list, group](QListWidgetItem* item) { emit item_clicked(group, list->row(item)); });
}

// Null when there is no such page, for example for -1 while the box is empty; the methods below
// test for it.
QListWidget* ChartMenu::group_list(int group) const { return qobject_cast<QListWidget*>(widget(group)); }

// -1 stands both for no open page and for a page with no row selected.
int ChartMenu::current_group_item() const {
  const QListWidget* list = group_list(current_group());
  return list ? list->currentRow() : -1;
}

// Selecting a row from code does not emit itemClicked, so a caller that needs the lists of that
// item has to fill them itself, as setup() does for the bar chart.
void ChartMenu::set_current_group_item(int item) {
  if (QListWidget* list = group_list(current_group())) list->setCurrentRow(item);
}

QString ChartMenu::item_caption(int group, int item) const {
  const QListWidget* list = group_list(group);
  const QListWidgetItem* i = list ? list->item(item) : nullptr;
  return i ? i->text() : QString();
}

// ---------------------------------------------------------------- the sub-page

ChartSubpage::ChartSubpage(core::MainFrame& frame, std::function<void()> group_opened, QWidget* parent)
    : QWidget(parent), frame_(frame), group_opened_(std::move(group_opened)) {
  setObjectName(QStringLiteral("ChartSubpage"));
  卷帘式菜单_图文报表 = platform::named(new ChartMenu(this), QStringLiteral("卷帘式菜单_图文报表"));
  const QStringList groups = chart_group_captions();
  // The page number is cast to ChartGroup, which relies on the captions being in enum order.
  for (int g = 0; g < groups.size(); ++g) 卷帘式菜单_图文报表->add_group(groups[g], chart_group_items(ChartGroup(g)));

  外形框_图文查询控制 = platform::make_frame(this, QStringLiteral("外形框_图文查询控制"));
  QFrame* strip = 外形框_图文查询控制;
  标签_编排方式 = platform::make_label(strip, QStringLiteral("标签_编排方式"), QStringLiteral("编排方式："), {6, 5, 64, 20});
  组合框_柱状图编排方式 =
      platform::named(new platform::ComboBox(strip), QStringLiteral("组合框_柱状图编排方式"), {70, 4, 220, 22});
  // With this policy the size hint follows the longest text in the list, which is what
  // fit_arrangement_box() measures.
  组合框_柱状图编排方式->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  标签_查询年度 = platform::make_label(strip, QStringLiteral("标签_查询年度"), QStringLiteral("查询年度:"), {302, 5, 64, 20});
  组合框_柱状图查询年度 =
      platform::named(new platform::ComboBox(strip), QStringLiteral("组合框_柱状图查询年度"), {366, 4, 80, 22});
  标签_查询月份 = platform::make_label(strip, QStringLiteral("标签_查询月份"), QStringLiteral("查询月份"), {458, 5, 60, 20});
  组合框_柱状图查询月份 =
      platform::named(new platform::ComboBox(strip), QStringLiteral("组合框_柱状图查询月份"), {518, 4, 100, 22});
  按钮_生成图表 = platform::make_button(strip, QStringLiteral("按钮_生成图表"), QStringLiteral("生成图表"), {630, 2, 90, 26});

  柱状图控件1 = platform::named(new ChartControl(ChartControl::Kind::Bar, this), QStringLiteral("柱状图控件1"));
  曲线图控件1 = platform::named(new ChartControl(ChartControl::Kind::Line, this), QStringLiteral("曲线图控件1"));
  饼形图控件1 = platform::named(new ChartControl(ChartControl::Kind::Pie, this), QStringLiteral("饼形图控件1"));

  // Connected after the groups were added: a tool box already reports a change of page when it
  // gets its first one, and the owner must not be called from inside this constructor.
  connect(卷帘式菜单_图文报表, &ChartMenu::group_changed, this, [this] {
    if (group_opened_) group_opened_();
  });
  connect(卷帘式菜单_图文报表, &ChartMenu::item_clicked, this, &ChartSubpage::chart_menu_item_clicked);
  connect(按钮_生成图表, &QPushButton::clicked, this, &ChartSubpage::generate_chart);
}

// Prepares the page for the group that is open now. The choices in the strip are filled anew, so
// the year returns to the latest one each time.
void ChartSubpage::setup(const QSize& area) {
  area_ = area;
  setGeometry(0, 0, area.width(), area.height());
  // Must come before lay_out(), which takes the place of the strip and the charts from the menu's
  // geometry.
  卷帘式菜单_图文报表->setGeometry(0, 0, kMenuWidth, area.height());

  platform::ComboBox& years = *组合框_柱状图查询年度;
  years.combo_clear();
  bool read = false;
  for (const int year : chart_years(frame_.database(), &read)) years.add_item(QString::number(year), year);
  // The years ascend, so the last is the latest. Without any year the index becomes -1, which the
  // bar and line charts refuse.
  years.set_current_index(years.count() - 1);

  switch (ChartGroup(卷帘式菜单_图文报表->current_group())) {
    case ChartGroup::Line: {
      卷帘式菜单_图文报表->set_current_group_item(0);
      // The line chart uses the arrangement box for suppliers. Each entry carries the supplier's
      // number as its value, and that number, not the name, goes into the query.
      show_chart(曲线图控件1);
      lay_out(kStripHeight);
      platform::ComboBox& suppliers = *组合框_柱状图编排方式;
      suppliers.combo_clear();
      bool suppliers_read = false;
      for (const QueryListItem& s : chart_suppliers(frame_.database(), &suppliers_read))
        suppliers.add_item(s.text, int(s.id));
      // Either failed read leads to the one report at the end.
      read = read && suppliers_read;
      suppliers.set_current_index(suppliers.count() > 0 ? 0 : -1);
      fill_month_spans(kWholeYearSpan);
      break;
    }
    case ChartGroup::Bar:
      卷帘式菜单_图文报表->set_current_group_item(0);
      // Filled by hand because the selection made above sends no click.
      fill_arrangements(0);
      show_chart(柱状图控件1);
      lay_out(kStripHeight);
      fill_month_spans(kFirstQuarterSpan);
      break;
    // The arrangements are not filled here; they come when one of the movement items is clicked.
    case ChartGroup::MovementPie:
      show_chart(饼形图控件1);
      lay_out(kStripHeight);
      fill_months();
      break;
    case ChartGroup::StockPie:
      show_chart(饼形图控件1);
      // Stock pies take no choices, so the strip gets no height and is hidden, and the chart moves
      // up into its place.
      lay_out(0);
      break;
  }
  // Needed here even where fill_arrangements() has already fitted the box: that ran before
  // lay_out() gave the strip its present width, and the supplier list has not been fitted at all.
  fit_arrangement_box();
  // Reported last, so that the page is filled and laid out before the message appears.
  if (!read) report_read_failure();
}

void ChartSubpage::fit_arrangement_box() {
  // Suppliers of one city differ at their ends: the box takes its longest text's width, as far as
  // the strip has room, and the controls after it move along.
  static constexpr int kBoxWidth = 220;  // as drawn
  static constexpr int kStripEnd = 726;  // the button's right edge and a margin, as drawn
  platform::ComboBox& box = *组合框_柱状图编排方式;
  // A strip 1100 wide leaves 1100 - 726 + 220 = 594 for the box. A strip 600 wide would leave only
  // 94, so the drawn width is the floor; it also keeps the upper bound of the clamp from falling
  // below the lower one.
  const int room = std::max(外形框_图文查询控制->width() - kStripEnd + kBoxWidth, kBoxWidth);
  const int width = std::clamp(box.sizeHint().width(), kBoxWidth, room);
  // Measured from the present width, not the drawn one, so repeated calls do not add up. When
  // shorter texts replace longer ones it is negative and the controls move back.
  const int moved = width - box.width();
  if (moved == 0) return;
  box.resize(width, box.height());
  for (QWidget* after : {static_cast<QWidget*>(标签_查询年度), static_cast<QWidget*>(组合框_柱状图查询年度),
                         static_cast<QWidget*>(标签_查询月份), static_cast<QWidget*>(组合框_柱状图查询月份),
                         static_cast<QWidget*>(按钮_生成图表)})
    after->move(after->x() + moved, after->y());
}

void ChartSubpage::show_chart(ChartControl* chart) {
  // The three controls lie on the same rectangle, so showing one has to hide the other two.
  for (ChartControl* c : {柱状图控件1, 曲线图控件1, 饼形图控件1}) c->setVisible(c == chart);
  chart->raise();
}

void ChartSubpage::lay_out(int strip_height) {
  const QRect menu = 卷帘式菜单_图文报表->geometry();
  QFrame* strip = 外形框_图文查询控制;
  // With an area of 1000 × 600 and a strip height of 30, the strip starts at x = 180 and is 820
  // wide. The charts then begin at (181, 31) and are 820 × 567.
  strip->setGeometry(menu.x() + menu.width(), 0, std::max(area_.width() - menu.width(), 0), strip_height);
  strip->setVisible(strip_height > 0);
  const QRect place(strip->x() + 1, strip->y() + strip_height + 1, strip->width(), std::max(menu.height() - 33, 0));
  // All three are placed, the hidden ones too, so switching between them needs no new layout.
  for (ChartControl* c : {柱状图控件1, 曲线图控件1, 饼形图控件1}) c->setGeometry(place);
}

// An item without arrangements leaves the list empty with index -1, which generate_chart() answers
// with a request to choose.
void ChartSubpage::fill_arrangements(int item) {
  platform::ComboBox& list = *组合框_柱状图编排方式;
  list.combo_clear();
  // The text alone is stored; the drawing methods turn it back into a column with
  // arrangement_column(), so it must stay exactly the text of the table.
  for (const Arrangement& a : arrangements(item)) list.add_item(a.text);
  list.set_current_index(list.count() > 0 ? 0 : -1);
  fit_arrangement_box();
}

void ChartSubpage::fill_month_spans(int selected) {
  platform::ComboBox& list = *组合框_柱状图查询月份;
  list.combo_clear();
  // Row i is month_spans()[i]; the drawing methods use the row directly as the index into that
  // table.
  for (const MonthSpan& span : month_spans()) list.add_item(span.text);
  list.set_current_index(selected);
}

void ChartSubpage::fill_months() {
  platform::ComboBox& list = *组合框_柱状图查询月份;
  list.combo_clear();
  // January to December take rows 0 to 11 with their month number as value. 全年 follows at row 12,
  // is given no value and is recognised by its row alone.
  for (int m = 1; m <= 12; ++m) list.add_item(month_text(m), m);
  list.add_item(QStringLiteral("全年"));
  list.set_current_index(kWholeYearMonthItem);
}

void ChartSubpage::chart_menu_item_clicked(int group, int item) {
  switch (ChartGroup(group)) {
    case ChartGroup::Bar:
    // A click only offers the arrangements that suit the item; the drawing waits for the button.
    case ChartGroup::MovementPie: fill_arrangements(item); return;
    case ChartGroup::StockPie:
      // The range is tested before the cast, so that only the four StockPie values reach the
      // drawing.
      if (item >= 0 && item <= 3) draw_stock_pie(StockPie(item));
      return;
    // The supplier list is the same for all three movement kinds, so a click changes nothing in
    // the strip.
    case ChartGroup::Line: return;
  }
}

void ChartSubpage::refuse(const QString& text) {
  platform::desktop().message(text, platform::kIconInformation, core::kTipTitleAscii, window());
}

void ChartSubpage::report_read_failure() { core::report_read_failure(frame_.database(), window()); }

void ChartSubpage::generate_chart() {
  if (卷帘式菜单_图文报表->current_group_item() < 0) {
    refuse(QStringLiteral("请在左侧选择查询方式!"));
    return;
  }
  switch (ChartGroup(卷帘式菜单_图文报表->current_group())) {
    case ChartGroup::Bar: draw_movement_bar_chart(); return;
    case ChartGroup::Line: draw_movement_line_chart(); return;
    case ChartGroup::MovementPie: draw_movement_pie_chart(); return;
    // Already drawn by the click on the item.
    case ChartGroup::StockPie: return;
  }
}

void ChartSubpage::draw_movement_bar_chart() {
  const platform::ComboBox& arrangement = *组合框_柱状图编排方式;
  const platform::ComboBox& years = *组合框_柱状图查询年度;
  const platform::ComboBox& months = *组合框_柱状图查询月份;
  const int item = 卷帘式菜单_图文报表->current_group_item();
  // The column is looked up under the item selected now, so a text left over from another item
  // gives no column and is refused rather than grouped wrongly.
  const std::optional<SeriesColumn> column = arrangement_column(item, arrangement.item_text(arrangement.current_index()));
  if (arrangement.current_index() < 0 || !column) return refuse(QStringLiteral("请选择查询编排方式!"));
  if (years.current_index() < 0) return refuse(QStringLiteral("请选择查询年份!"));
  const int span_item = months.current_index();
  // Tested against the table as well as against -1, since the row is used as an index on the next
  // line.
  if (span_item < 0 || span_item >= int(month_spans().size())) return refuse(QStringLiteral("请选择查询月份!"));
  const MonthSpan& span = month_spans()[size_t(span_item)];

  // Set only after the refusals, so that those messages do not appear under a busy cursor; it
  // lasts until the method ends.
  platform::BusyCursor busy;
  bool ok = false;
  // The statement sums only the months of the span, so the other months in each series stay 0 and
  // must not be read as real amounts.
  const std::vector<MonthlySeries> rows = bar_chart_series(frame_.database(), chart_item_flag(item), *column,
                                                           years.item_value(years.current_index()), span.first,
                                                           span.count, &ok);
  // Returning before draw() leaves the previous chart on the screen.
  if (!ok) return report_read_failure();
  ChartContent c;
  c.title = bar_chart_title(years.item_text(years.current_index()), span.text,
                            卷帘式菜单_图文报表->item_caption(int(ChartGroup::Bar), item),
                            arrangement.item_text(arrangement.current_index()));
  c.value_caption = kValueCaption;
  c.category_caption = kCategoryCaption;
  c.divisions = kScaleDivisions;
  c.categories = month_categories(span);
  std::optional<double> largest;
  // The colour goes by place, counted from 1, so a name can change its colour when the list of
  // series changes.
  for (size_t n = 0; n < rows.size(); ++n)
    c.series.push_back(span_series(rows[n], rows[n].name, bar_series_colour(int(n) + 1), span, largest));
  // Computed after the loop, since each series may still raise `largest`.
  c.axis_maximum = value_axis_maximum(largest);
  柱状图控件1->draw(c);
}

void ChartSubpage::draw_movement_line_chart() {
  const platform::ComboBox& suppliers = *组合框_柱状图编排方式;
  const platform::ComboBox& years = *组合框_柱状图查询年度;
  const platform::ComboBox& months = *组合框_柱状图查询月份;
  if (suppliers.current_index() < 0) return refuse(QStringLiteral("请在编排方式中选择供应商名称!"));
  if (years.current_index() < 0) return refuse(QStringLiteral("请在查询年度中选择查询年份!"));
  const int span_item = months.current_index();
  if (span_item < 0 || span_item >= int(month_spans().size())) return refuse(QStringLiteral("请在查询月份中选择查询月份!"));
  const MonthSpan& span = month_spans()[size_t(span_item)];
  const int item = 卷帘式菜单_图文报表->current_group_item();

  platform::BusyCursor busy;
  bool ok = false;
  // Unlike the bar chart this reads the whole year; span_series() then cuts out the chosen months.
  const MonthlySeries amounts =
      supplier_month_amounts(frame_.database(), chart_item_flag(item), suppliers.item_value(suppliers.current_index()),
                             years.item_value(years.current_index()), &ok);
  if (!ok) return report_read_failure();
  const QString year = years.item_text(years.current_index());
  ChartContent c;
  c.title = line_chart_title(year, 卷帘式菜单_图文报表->item_caption(int(ChartGroup::Line), item),
                             suppliers.item_text(suppliers.current_index()));
  c.value_caption = kValueCaption;
  c.category_caption = kCategoryCaption;
  c.divisions = kScaleDivisions;
  c.categories = month_categories(span);
  std::optional<double> largest;
  // The supplier is already in the title, so the single line is named by the year. Colour -1
  // leaves the chart's own colour.
  c.series.push_back(span_series(amounts, year, -1, span, largest));
  c.axis_maximum = value_axis_maximum(largest);
  曲线图控件1->draw(c);
}

void ChartSubpage::draw_movement_pie_chart() {
  const platform::ComboBox& arrangement = *组合框_柱状图编排方式;
  const platform::ComboBox& years = *组合框_柱状图查询年度;
  const platform::ComboBox& months = *组合框_柱状图查询月份;
  const int item = 卷帘式菜单_图文报表->current_group_item();
  // After another group the list may still hold that group's choices: they group nothing here.
  const std::optional<SeriesColumn> column = arrangement_column(item, arrangement.item_text(arrangement.current_index()));
  if (!column) return refuse(QStringLiteral("请选择查询编排方式!"));
  const int month_item = months.current_index();
  // Month 0 asks for the whole year. Row 2 carries the value 3 and asks for March.
  const int month = month_item == kWholeYearMonthItem ? 0 : months.item_value(month_item);

  platform::BusyCursor busy;
  std::vector<PieRow> rows;
  // With no year selected nothing is read, and the pie is drawn without slices instead of being
  // refused.
  if (years.current_index() >= 0) {
    bool ok = false;
    rows = movement_pie_rows(frame_.database(), chart_item_flag(item), *column, years.item_value(years.current_index()),
                             month, &ok);
    if (!ok) return report_read_failure();
  }
  ChartContent c;
  c.value_caption = kValueCaption;
  // The slices hold whole millionths: summed as such, the total is exact.
  platform::MillionthsTotal total;
  // Slices and total are built from the same rows in one pass, so the sum in the title covers
  // exactly the slices drawn.
  for (size_t n = 0; n < rows.size(); ++n) {
    c.slices.push_back({rows[n].name, rows[n].amount, movement_slice_colour(int(n) + 1), rows[n].counted});
    add_slice(total, rows[n]);
  }
  c.title = movement_pie_title(years.item_text(years.current_index()), months.item_text(month_item),
                               卷帘式菜单_图文报表->item_caption(int(ChartGroup::MovementPie), item), total.yuan(),
                               arrangement.item_text(arrangement.current_index()));
  饼形图控件1->draw(c);
}

// Called straight from the menu click, without generate_chart() and its checks, because the pie
// depends on nothing but its kind.
void ChartSubpage::draw_stock_pie(StockPie pie) {
  platform::BusyCursor busy;
  bool ok = false;
  const std::vector<PieRow> rows = stock_pie_rows(frame_.database(), pie, &ok);
  if (!ok) return report_read_failure();
  ChartContent c;
  c.value_caption = kValueCaption;
  platform::MillionthsTotal total;
  for (size_t n = 0; n < rows.size(); ++n) {
    // The colour rule takes the kind of pie as well as the place, since groups, places and the
    // other two kinds count their colours differently.
    c.slices.push_back({rows[n].name, rows[n].amount, stock_slice_colour(pie, int(n) + 1), rows[n].counted});
    add_slice(total, rows[n]);
  }
  c.title = stock_pie_title(pie, total.yuan());
  饼形图控件1->draw(c);
}

}  // namespace queries
