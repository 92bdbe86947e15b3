// The department window's frame: its two size states and how the pages follow them, the page
// labels and the settings label, the tray icon.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/program_values.h"
#include "department/department_stock_page.h"
#include "department/requisition_page.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "shell/department_main_window.h"
#include "shell/login_window.h"
#include "shell/shell_test_fixture.h"

namespace {

using namespace testing_support;

// Logs a department leader in through the real login window and follows the department window
// through its size states, page labels and tray icon. Each test acts on the widgets, then compares
// two views of the result: the state and page number kept in core::program_values(), and what the
// window shows. SetUp must seed the store and the user before the login window is created. The
// seeded issue slip gives the requisition page one line, whose disappearance reveals that the page
// was set up again.
class DepartmentFrameTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ASSERT_TRUE(core::store_user_password(db(), 1, "admin-pw"));
    seed_store(db());
    add_user("组长", "部门组长", "leader-pw", 7, "生化室");
    StoreSeed seed(db());
    const qint64 b = seed.receive({.reagent = kGlucose, .supplier = kSupplierJia, .batch = "B1", .quantity = 10}).movement;
    // The issue goes to department 7, the leader's own, so that the slip appears in the
    // requisition tree.
    seed.issue({.batch = b, .slip = kSlip, .department = "生化室", .department_id = 7});
    log_out();
    login = std::make_unique<shell::LoginWindow>();
    ASSERT_TRUE(login->login_window_created());
    login->show();
    login->组合框_用户名称->set_current_index(login->组合框_用户名称->findText("组长"));
    login->编辑框_登陆密码->setText("leader-pw");
    login->图形按钮_登陆软件->click();
    window = login->department_window();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // The login window goes before the fixture is torn down; window came from it and must not be
    // used afterwards.
    login.reset();
    ShellFixture::TearDown();
  }

  QString state() const { return core::program_values().department_window_state; }
  int page() const { return core::program_values().department_page; }
  int tab() const { return window->高级选择夹_界面->currentIndex(); }
  QRect work_area() const {
    QScreen* s = window->screen();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: an available area
    // ending at row 1039 gives a height of 1040.
    return QRect(0, 0, s->geometry().width(), s->availableGeometry().bottom() + 1);
  }
  // Returns every selected label, so comparing with a one-name list also proves that no other
  // label stayed selected.
  QStringList selected_labels() const {
    QStringList names;
    for (QLabel* l : window->findChildren<QLabel*>())
      if (l->property("selected").toBool()) names << l->objectName();
    return names;
  }
  // Shows the slip's lines on the requisition page.
  void show_slip() {
    platform::Tree& tree = *window->requisition_page()->树型框_申领入库;
    // The count is read again on each pass, since opening an item can bring its children into the
    // list. If the slip is not found nothing is selected, which the caller notices by the row
    // count.
    for (int i = 0; i < tree.count_items(); ++i) {
      tree.open_item(i);
      if (tree.item_caption(i) == kSlip) tree.set_current_item(i);
    }
  }
  // The header counts as a row: 2 means the slip's single line is shown, 1 means the grid is
  // empty.
  int requisition_rows() const { return window->requisition_page()->高级表格_申领入库->row_count(); }

  static inline const QString kSlip = QStringLiteral("[出]20170311-001");
  std::unique_ptr<shell::LoginWindow> login;
  shell::DepartmentMainWindow* window = nullptr;
};

TEST_F(DepartmentFrameTest, TheRestoreButtonAndTheTitleSwitchSizesAndTheRequisitionPageFollows) {
  EXPECT_EQ(state(), "最大化");
  EXPECT_EQ(window->geometry(), work_area());
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(selected_labels(), QStringList{"标签_申领入库"});
  show_slip();
  ASSERT_EQ(requisition_rows(), 2);

  window->图形按钮_还原->click();
  EXPECT_EQ(state(), "原始");
  EXPECT_EQ(window->size(), QSize(1000, 640));
  // Six labels of 90 pixels in the middle of a 1000-pixel band.
  EXPECT_EQ(window->标签_申领入库->geometry(), QRect(230, 35, 90, 35));
  // The sixth label: 230 + 5 * 90 = 680.
  EXPECT_EQ(window->标签_软件设置->geometry(), QRect(680, 35, 90, 35));
  EXPECT_EQ(window->图形按钮_还原->geometry(), QRect(938, -1, 23, 23));
  // Starts where the labels end, 35 + 35 = 70, and leaves 9 pixels on each side: 9 + 982 + 9 =
  // 1000.
  EXPECT_EQ(window->外形框_界面->geometry(), QRect(9, 70, 982, 540));
  // Every size change sets the shown requisition page up again.
  EXPECT_EQ(requisition_rows(), 1);

  window->图形按钮_还原->click();
  EXPECT_EQ(state(), "最大化");
  const QRect screen = window->screen()->geometry();
  // The button maximises to the screen height less 30, whatever the available area is; a double
  // click on the title, below, uses the work area instead.
  EXPECT_EQ(window->geometry(), QRect(0, 0, screen.width(), screen.height() - 30));

  QTest::mouseDClick(window->透明标签, Qt::LeftButton);
  EXPECT_EQ(state(), "原始");
  EXPECT_EQ(window->size(), QSize(1000, 640));
  QTest::mouseDClick(window->透明标签, Qt::LeftButton);
  EXPECT_EQ(state(), "最大化");
  EXPECT_EQ(window->geometry(), work_area());
}

TEST_F(DepartmentFrameTest, TheTitleSetsUpTheShownStockPageAgainButNotTheTemperaturePageOrTheMenu) {
  QTest::mouseClick(window->标签_库存查询, Qt::LeftButton);
  EXPECT_EQ(page(), 3);
  // Page numbers count from 1 and tabs from 0, so page 3 is tab 2.
  EXPECT_EQ(tab(), 2);
  EXPECT_EQ(selected_labels(), QStringList{"标签_库存查询"});
  department::DepartmentStockPage& stock = *window->stock_page();
  // A selection is made only so that its loss, -1 below, shows the rebuild.
  stock.树型框_部门库存->set_current_item(1);
  ASSERT_EQ(stock.树型框_部门库存->current_item(), 1);
  window->toggle_department_window_size();
  EXPECT_EQ(stock.树型框_部门库存->current_item(), -1);  // the tree was rebuilt

  QTest::mouseClick(window->标签_温度记录, Qt::LeftButton);
  EXPECT_EQ(page(), 5);
  EXPECT_EQ(tab(), 4);
  QTest::mouseClick(window->标签_软件设置, Qt::LeftButton);
  EXPECT_EQ(page(), 6);
  EXPECT_EQ(tab(), 4);  // the page on show stays
  EXPECT_EQ(selected_labels(), QStringList{"标签_软件设置"});
  EXPECT_TRUE(window->软件菜单->isVisible());
  window->软件菜单->hide();
  // The current page number is now 6 while tab 4 is on show; resizing must neither change the tab
  // nor move the selection off the settings label.
  window->toggle_department_window_size();
  EXPECT_EQ(tab(), 4);
  EXPECT_EQ(selected_labels(), QStringList{"标签_软件设置"});

  // The pages still to come show their own tab.
  for (const auto& [label, number, shown] : {std::tuple{window->标签_耗损出库, 2, 1}, {window->标签_采购订单, 4, 3}}) {
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(page(), number);
    EXPECT_EQ(tab(), shown);
    EXPECT_EQ(selected_labels(), QStringList{label->objectName()});
  }
}

TEST_F(DepartmentFrameTest, MinimisingLeavesATrayIconWhoseClickBringsTheWindowBack) {
  window->图形按钮_最小化->click();
  EXPECT_TRUE(window->isMinimized());
  ASSERT_NE(window->tray_icon(), nullptr);
  EXPECT_EQ(window->tray_icon()->toolTip(), "禾檀栎蕴5.0");
  // The signal is emitted directly, in place of a real click in the system tray; Trigger is the
  // reason Qt gives for a single click.
  emit window->tray_icon()->activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
