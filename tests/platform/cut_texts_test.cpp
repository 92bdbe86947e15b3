// Long texts where a keeper reads them: the reagent name takes the grid's room and shows whole,
// cut cells, tree items and labels show their whole text as a tool tip, trees say how wide their
// captions need them, amounts keep their leading digits, file dialogs show sizes and dates whole,
// and a window shown for an owner not yet on screen waits for it.
#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

#include "platform/banded_dialog.h"
#include "platform/cut_text_tips.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"

using platform::Grid;
using platform::Tree;

namespace {

const QString kLongName = QStringLiteral("乙型肝炎病毒表面抗原定量测定试剂盒（磁微粒子化学发光免疫法）");

// The tool tip the widget shows when the mouse rests at `at`; empty when none.
QString tip_at(QWidget* widget, const QPoint& at) {
  // A tip fades out: wait until the last one has gone.
  QToolTip::hideText();
  for (int waited = 0; QToolTip::isVisible() && waited < 2000; waited += 20) QTest::qWait(20);
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The texts a widget draws, in the order its paint event hands them to the paint engine.
class DrawnTexts : public QPaintDevice {
 public:
  explicit DrawnTexts(QWidget& widget) : size_(widget.size()) { widget.render(this); }
  QString joined() const { return engine_.texts.join(QString()); }
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return QPaintDevice::metric(metric);
    }
  }

 private:
  struct Engine : QPaintEngine {
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
  };
  mutable Engine engine_;
  QSize size_;
};

// The width a cell needs to draw `text` whole.
int cell_width(const Grid& grid, const QString& text) {
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  return grid.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

int columns_width(const Grid& grid) {
  int used = 0;
  for (int c = 0; c < grid.column_count(); ++c) used += grid.column_width(c);
  return used;
}

// 序号, 试剂名称, 规格, 批号, 数量 at the widths a page gives them; the name and the
// specification marked as a page marks them.
void set_up_reagent_grid(Grid& grid, const QString& name) {
  grid.set_column_count(5);
  const QStringList headings = {"序号", "试剂名称", "规格", "批号", "数量"};
  const int widths[] = {40, 60, 60, 90, 40};
  for (int c = 0; c < 5; ++c) {
    grid.put_cell(0, c, headings[c]);
    grid.set_column_width(c, widths[c]);
  }
  grid.append_rows({{"1", name, "100人份/盒（含校准品）", "BG2024-117", "3"}});
  grid.set_whole_columns({2});
  grid.set_stretch_column(1);
}

TEST(NameColumn, TakesTheRoomTheGridHasLeftAndOthersKeepTheirs) {
  Grid grid;
  grid.resize(700, 200);
  set_up_reagent_grid(grid, QStringLiteral("血糖试剂"));
  grid.show();
  QApplication::processEvents();
  EXPECT_EQ(columns_width(grid), grid.viewport()->width());
  EXPECT_EQ(grid.column_width(0), 40);
  EXPECT_EQ(grid.column_width(3), 90);
  EXPECT_GE(grid.column_width(2), cell_width(grid, "100人份/盒（含校准品）")) << "a specification shows whole";
  EXPECT_GT(grid.column_width(1), 60);
  // What the widths remember is the name column's own width, not the room it took.
  EXPECT_EQ(grid.base_column_width(1), 60);

  // The user widens the batch: the name gives the room back.
  const int name_was = grid.column_width(1);
  grid.horizontalHeader()->resizeSection(3, 150);
  QApplication::processEvents();
  EXPECT_EQ(grid.column_width(3), 150);
  EXPECT_EQ(grid.column_width(1), name_was - 60);
  EXPECT_EQ(columns_width(grid), grid.viewport()->width());

  // The grid grows: so does the name.
  grid.resize(900, 200);
  QApplication::processEvents();
  EXPECT_EQ(columns_width(grid), grid.viewport()->width());
}

TEST(NameColumn, ShowsALongNameWholeAndTheGridScrollsSideways) {
  Grid grid;
  grid.resize(400, 200);
  set_up_reagent_grid(grid, kLongName);
  grid.show();
  QApplication::processEvents();
  EXPECT_GE(grid.column_width(1), cell_width(grid, kLongName));
  EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(grid.base_column_width(1), 60);
  // Unmarked, the same name only widens into spare room, and is cut.
  grid.set_stretch_column(-1);
  QApplication::processEvents();
  EXPECT_LT(grid.column_width(1), cell_width(grid, kLongName));
}

TEST(CutTexts, ShowWholeAsToolTipsWhereCutOnly) {
  Grid grid;
  grid.resize(300, 200);
  grid.set_column_count(2);
  grid.put_cell(0, 0, "试剂名称");
  grid.put_cell(0, 1, "单位");
  grid.set_user_column_width(0, 80);  // the user's width stays, whatever it cuts
  grid.set_user_column_width(1, 60);
  grid.append_rows({{kLongName, "盒"}, {"血糖", "瓶"}});
  grid.show();
  QApplication::processEvents();
  auto centre = [&](int row, int column) { return grid.visualRect(grid.model()->index(row - 1, column)).center(); };
  EXPECT_EQ(tip_at(grid.viewport(), centre(1, 0)), kLongName);
  EXPECT_EQ(tip_at(grid.viewport(), centre(2, 0)), "");
  EXPECT_EQ(tip_at(grid.viewport(), centre(1, 1)), "");

  Tree tree;
  tree.resize(150, 200);
  tree.append_item(-1, "所有试剂");
  tree.append_item(0, kLongName);
  tree.append_item(0, "血糖");
  tree.expandAll();
  tree.show();
  QApplication::processEvents();
  EXPECT_EQ(tip_at(tree.viewport(), tree.visualItemRect(tree.item_at(1)).center()), kLongName);
  EXPECT_EQ(tip_at(tree.viewport(), tree.visualItemRect(tree.item_at(2)).center()), "");
}

TEST(TreeWidth, CoversTheOpenBranchesAndIsAnnouncedWhenItChanges) {
  Tree tree;
  tree.resize(150, 300);
  int announced = 0;
  QObject::connect(&tree, &Tree::wanted_width_changed, [&] { ++announced; });
  const int root = tree.append_item(-1, "整库采购订单");
  const int month = tree.append_item(root, "3月");
  const QString order = QStringLiteral("[生成整库试剂]2017-03-10 09:30:15");
  tree.append_item(month, order);
  tree.show();
  QApplication::processEvents();
  EXPECT_EQ(announced, 1);
  const int closed = tree.wanted_width();
  // Opening both levels shows the order: the tree wants room for it, once.
  tree.open_item(root);
  tree.open_item(month);
  QApplication::processEvents();
  EXPECT_EQ(announced, 2);
  EXPECT_GT(tree.wanted_width(), closed);
  tree.resize(tree.wanted_width(), 300);
  QApplication::processEvents();
  const QRect shown = tree.visualItemRect(tree.item_at(2));
  EXPECT_LE(shown.left() + tree.fontMetrics().horizontalAdvance(order), tree.viewport()->width());
  EXPECT_EQ(tip_at(tree.viewport(), shown.center()), "") << "nothing is cut";
}

// A page that reads the width while the tree is rebuilt hears of it again once the rebuilt tree's
// branches are open as before.
TEST(TreeWidth, IsAnnouncedAgainAfterAPageReadItDuringARebuild) {
  Tree tree;
  tree.resize(150, 300);
  int announced = 0;
  QObject::connect(&tree, &Tree::wanted_width_changed, [&] { ++announced; });
  auto fill = [&tree] {
    tree.remove_all();
    tree.open_item(tree.append_item(-1, "按出库单号组织查询"));
    tree.append_item(tree.append_item(0, "2026年"), "[出]20261103-0012");
  };
  fill();
  tree.open_item(1);
  tree.show();
  QApplication::processEvents();
  const int open = tree.wanted_width();
  fill();
  const int read_while_closed = tree.wanted_width();
  ASSERT_LT(read_while_closed, open);
  tree.open_item(1);
  announced = 0;
  QApplication::processEvents();
  EXPECT_EQ(tree.wanted_width(), open);
  EXPECT_EQ(announced, 1);
}

// A tree that cannot widen enough keeps its column to its width: the long caption is shortened
// (both its name's start and its time show, no sideways scrolling) with the whole caption as its
// tip; given the room, it shows whole again.
TEST(TreeWidth, ATreeThatMayElideShortensWhatItCannotHold) {
  Tree tree;
  tree.elide_when_narrow();
  tree.resize(200, 300);
  const QString order = QStringLiteral("[江北市第二人民医院医学检验科临床检验中心]2026-11-03 09:30:15");
  tree.open_item(tree.append_item(-1, "整库采购订单"));
  tree.append_item(0, order);
  tree.show();
  QApplication::processEvents();
  const QRect shown = tree.visualItemRect(tree.item_at(1));
  EXPECT_EQ(tree.horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(shown.right(), tree.viewport()->width());
  EXPECT_EQ(tip_at(tree.viewport(), shown.center()), order);

  tree.resize(tree.wanted_width(), 300);
  QApplication::processEvents();
  const QRect whole = tree.visualItemRect(tree.item_at(1));
  EXPECT_LE(whole.left() + tree.fontMetrics().horizontalAdvance(order), tree.viewport()->width());
  EXPECT_EQ(tip_at(tree.viewport(), whole.center()), "");
}

// Shortened, a caption keeps whole what tells it apart: an order's time after its name, a slip's
// number, also deep in a tree barely too narrow for it.
TEST(TreeWidth, AShortenedCaptionKeepsItsTimeOrNumberWhole) {
  const struct {
    QString caption, kept, start;
    int depth, width;  // no width: a few pixels less than the tree wants
  } cases[] = {
      {QStringLiteral("[江北市第二人民医院医学检验科临床检验中心]2026-11-03 09:30:15"),
       QStringLiteral("2026-11-03 09:30:15"), QStringLiteral("[江北"), 2, 260},
      {QStringLiteral("[出]20261103-0012"), QStringLiteral("20261103-0012"), QString(), 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    Tree tree;
    tree.elide_when_narrow();
    int parent = -1;
    for (int depth = 1; depth < c.depth; ++depth) {
      parent = tree.append_item(parent, QStringLiteral("%1月").arg(depth));
      tree.open_item(parent);
    }
    const int item = tree.append_item(parent, c.caption);
    tree.resize(c.width > 0 ? c.width : 200, 300);
    tree.show();
    QApplication::processEvents();
    // The slip's tree lacks a few pixels (its wanted width holds a vertical scroll bar this tree
    // does not show).
    if (c.width == 0) tree.resize(tree.wanted_width() - tree.verticalScrollBar()->sizeHint().width() - 8, 300);
    QApplication::processEvents();
    ASSERT_EQ(tip_at(tree.viewport(), tree.visualItemRect(tree.item_at(item)).center()), c.caption);
    const QString drawn = DrawnTexts(*tree.viewport()).joined();
    EXPECT_TRUE(drawn.contains(c.kept)) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
    if (!c.start.isEmpty()) {
      EXPECT_TRUE(drawn.contains(c.start)) << drawn.toStdString();
    }
  }
}

TEST(TreeWidth, AFixedWindowsTreeTakesRoomFromTheGridBesideIt) {
  QWidget window;
  window.resize(700, 300);
  Tree tree(&window);
  tree.setGeometry(0, 0, 120, 300);
  QWidget bar(&window), grid(&window);
  bar.setGeometry(120, 0, 30, 300);
  grid.setGeometry(150, 0, 550, 300);
  platform::let_tree_grow(tree, 260, {&bar}, {&grid});
  tree.append_item(-1, "[生成整库试剂]2017-03-10 09:30:15");
  window.show();
  QApplication::processEvents();
  const int grown = std::min(tree.wanted_width(), 260) - 120;
  ASSERT_GT(grown, 0);
  EXPECT_EQ(tree.width(), 120 + grown);
  EXPECT_EQ(bar.geometry(), QRect(120 + grown, 0, 30, 300));
  EXPECT_EQ(grid.geometry(), QRect(150 + grown, 0, 550 - grown, 300));
}

TEST(ElidedLabel, ShowsTheWholeTextAsItsTipWhenItCannotHoldIt) {
  QLabel label;
  label.resize(120, 22);
  platform::elide_label_text(label);
  label.setText(QStringLiteral("试剂名称：") + kLongName);
  label.show();
  QApplication::processEvents();
  EXPECT_EQ(label.text(), QStringLiteral("试剂名称：") + kLongName);
  EXPECT_EQ(tip_at(&label, {10, 10}), label.text());
  // Drawn shortened with "…": the label's picture differs from one drawn plainly, cut.
  QLabel plain;
  plain.resize(120, 22);
  plain.setText(label.text());
  EXPECT_NE(label.grab().toImage(), plain.grab().toImage());
  label.setText(QStringLiteral("启用时间"));
  EXPECT_EQ(tip_at(&label, {10, 10}), "");
}

TEST(AmountBox, ShowsATenDigitAmountWholeInSmallerType) {
  QLineEdit box;
  box.resize(98, 22);
  const QFont normal = box.font();
  platform::show_amount_whole(box);
  box.show();
  const QString amount = QStringLiteral("￥1,234,567,890.55");
  box.setText(amount);
  const int room = box.contentsRect().width() - 4 - 2 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  EXPECT_LE(box.fontMetrics().horizontalAdvance(amount), room);
  EXPECT_LT(box.font().pointSizeF(), normal.pointSizeF());
  EXPECT_EQ(box.cursorPosition(), 0) << "the leading digits in view";
  EXPECT_EQ(box.toolTip(), amount);
  EXPECT_TRUE(box.alignment() & Qt::AlignRight);
  box.setText(QStringLiteral("￥12.50"));
  EXPECT_EQ(box.font().pointSizeF(), normal.pointSizeF());
}

TEST(FileDialog, ShowsSizesInKilobytesAndItsColumnsWhole) {
  QTemporaryDir dir;
  QFile file(dir.filePath("试剂出库报表.xlsx"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(12 * 1024 + 300, 'x'));
  file.close();
  QFileDialog dialog(nullptr, QString(), dir.path());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  platform::tidy_file_dialog(dialog);
  dialog.show();
  auto* list = dialog.findChild<QTreeView*>("treeView");
  ASSERT_NE(list, nullptr);
  QModelIndex row;
  for (int waited = 0; waited < 5000 && !row.isValid(); waited += 20) {
    QTest::qWait(20);
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r)
      if (list->model()->index(r, 0, root).data().toString() == "试剂出库报表.xlsx")
        row = list->model()->index(r, 0, root);
  }
  ASSERT_TRUE(row.isValid()) << list->model()->rowCount(list->rootIndex());
  EXPECT_EQ(row.siblingAtColumn(1).data().toString(), "13 KB");
  QApplication::processEvents();
  for (int c : {1, 3}) {
    const QString text = row.siblingAtColumn(c).data().toString();
    EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(text)) << text.toStdString();
  }
}

TEST(ShowOverOwner, WaitsForTheOwnerToBeShown) {
  QWidget owner;
  platform::BandedDialog window(&owner);
  window.show_over_owner();
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible()) << "shown before its owner, it would end up below it";
  owner.show();
  EXPECT_FALSE(window.isVisible());
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  // An owner on screen already: at once.
  platform::BandedDialog second(&owner);
  second.show_over_owner();
  EXPECT_TRUE(second.isVisible());
}

}  // namespace
