/*
 * Drives the main window through real clicks, menu actions and events, and checks what the user
 * would see together with the page number and window state kept in the program values. Each test
 * starts from a freshly opened window on the receiving page, filling the work area. Modal dialogs
 * are answered by handlers that a test must queue in the fixture's desktop before it triggers the
 * opening, and message boxes are read back from the desktop's list. Session rights and the clock
 * are shared state, so tests set them just before the step that depends on them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_data.h"
#include "catalogue/lookup_field_window.h"
#include "platform/combo.h"
#include "shell/exit_window.h"
#include "shell/main_window.h"
#include "shell/placeholder_pages.h"
#include "shell/shell_test_fixture.h"
#include "support/day_clock.h"
#include "platform/barcode_control.h"
#include "queries/query_page.h"
#include "receiving/inbound_page.h"

using testing_support::MainWindowFixture;

class MainWindowTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Set before the window opens, because the opening test expects this name in the current-user
    // label without any later refresh.
    core::session().unit_name = "检验科";
    ASSERT_NO_FATAL_FAILURE(open_main_window());
  }

  QLabel* label(const char* name) { return window->findChild<QLabel*>(QString::fromUtf8(name)); }
  // Collects the object names of the labels whose dynamic property is true, at any depth below the
  // window. Comparing the result with a one-element list therefore also proves that no other label
  // is still marked.
  QStringList selected_labels() {
    QStringList names;
    for (QLabel* l : window->findChildren<QLabel*>())
      if (l->property("selected").toBool()) names << l->objectName();
    return names;
  }
  int tab() { return window->高级选择夹_界面->currentIndex(); }
  QString state() { return core::program_values().main_window_state; }
  // The rectangle starts at the origin and takes the full screen width, so only space reserved at
  // the bottom is left out. QRect's bottom() is the last row inside, hence the + 1: an available
  // area from row 0 with height 1040 has bottom 1039 and gives height 1040.
  QRect work_area() {
    QScreen* s = window->screen();
    return QRect(0, 0, s->geometry().width(), s->availableGeometry().bottom() + 1);
  }

};

TEST_F(MainWindowTest, OpensOnTheReceivingPageFillingTheWorkArea) {
  EXPECT_EQ(window->windowTitle(), "栎蕴5.0旗舰版");
  EXPECT_EQ(tab(), 0);
  EXPECT_EQ(window->高级选择夹_界面->count(), 8);
  EXPECT_FALSE(window->高级选择夹_界面->tabBar()->isVisible());
  EXPECT_EQ(window->高级选择夹_界面->widget(0), static_cast<QWidget*>(window->inbound_page()));
  EXPECT_EQ(selected_labels(), QStringList{"标签_试剂入库"});
  EXPECT_EQ(core::program_values().current_main_page, 1);
  EXPECT_EQ(state(), "最大化");
  EXPECT_EQ(window->geometry(), work_area());
  EXPECT_EQ(core::session().password_recheck_pending, 1);
  EXPECT_EQ(window->透明标签_当前用户->text(), " 当前用户：检验科[管理员]");
  EXPECT_EQ(window->透明标签_时间提示->text(), "2017年3月11日  星期六  版本：5.0dorid");
  EXPECT_EQ(window->透明标签_底部提示信息->toolTip(), "单击这里弹出试剂使用信息一览表");
  // The main barcode control sits in the barcode page's panel.
  platform::BarcodeControl* control = core::program_values().main_barcode_control;
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->parentWidget(), window->画板1);
  // The position is relative to the panel, since the panel is the control's parent widget.
  EXPECT_EQ(control->geometry(), QRect(3, 5, 210, 70));
}

// Left open past midnight, the status bar shows the new day at the clock's next look.
TEST_F(MainWindowTest, TheStatusBarsDateFollowsMidnight) {
  ASSERT_EQ(window->透明标签_时间提示->text(), "2017年3月11日  星期六  版本：5.0dorid");
  // Moving the clock alone is not the trigger; the following call makes the program look at it, so
  // the test need not wait for a timer.
  desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5));
  testing_support::look_at_the_day();
  EXPECT_EQ(window->透明标签_时间提示->text(), "2017年3月12日  星期日  版本：5.0dorid");
}

TEST_F(MainWindowTest, EachPageLabelSelectsItselfAndItsTab) {
  struct Case {
    const char* label;
    int tab;
    int page;
  };
  // Tab index and page number are separate numberings: the barcode label has 6 for both, but the
  // settings label is tab 5 and page 8. The receiving label comes last because its page is shown
  // at the start, so only a return from another page proves that its click works.
  const Case cases[] = {{"标签_试剂出库", 1, 2}, {"标签_试剂报损", 2, 3}, {"标签_试剂采购", 3, 4},
                        {"标签_报表查询", 4, 5}, {"标签_条码打印", 6, 6}, {"标签_温度湿度", 7, 7},
                        {"标签_软件设置", 5, 8}, {"标签_试剂入库", 0, 1}};
  for (const Case& c : cases) {
    QLabel* l = label(c.label);
    ASSERT_NE(l, nullptr) << c.label;
    QTest::mouseClick(l, Qt::LeftButton);
    EXPECT_EQ(tab(), c.tab) << c.label;
    EXPECT_EQ(core::program_values().current_main_page, c.page) << c.label;
    EXPECT_EQ(selected_labels(), QStringList{QString::fromUtf8(c.label)}) << c.label;
  }
  // The label's caption differs from its object name, so lookups must use the name and not the
  // shown text.
  EXPECT_EQ(label("标签_温度湿度")->text(), "温度记录");
}

TEST_F(MainWindowTest, SettingsLabelPopsTheSettingsMenuUpWithItsItems) {
  QTest::mouseClick(window->标签_软件设置, Qt::LeftButton);
  EXPECT_TRUE(window->settings_menu()->isVisible());
  for (const char* item : {"警示窗口", "试剂信息一览", "软件使用日志", "打开帮助文档", "软件选项", "用户管理",
                           "修改登陆密码", "软件常见问题解答", "软件版本信息", "供应商设置", "生产厂家设置",
                           "基础字段设置", "试剂信息库", "计算器", "记事本", "打开安装目录", "进入数据备份文件夹"})
    EXPECT_NE(window->settings_menu()->findChild<QAction*>(QString::fromUtf8(item)), nullptr) << item;
  // Closes the popup so that it does not stay open beyond the test.
  window->settings_menu()->hide();
}

TEST_F(MainWindowTest, SettingsItemsCheckTheirRightsFirst) {
  struct Case {
    const char* item;
    int position;
    const char* right;
  };
  // Positions count from 1 within the 33-character rights text, so position 20 clears the
  // character at index 19. The last column is the wording the refusal puts into its message, which
  // differs for user management.
  const Case cases[] = {{"基础字段设置", 1, "使用本功能"}, {"供应商设置", 2, "使用本功能"},
                        {"生产厂家设置", 3, "使用本功能"}, {"试剂信息库", 4, "使用本功能"},
                        {"用户管理", 20, "用户管理"}};
  for (const Case& c : cases) {
    desktop->messages.clear();
    QString rights(33, '1');
    rights[c.position - 1] = '0';
    core::session().current_permission_text = rights;
    window->settings_menu()->findChild<QAction*>(QString::fromUtf8(c.item))->trigger();
    // Fatal on purpose: the next check reads the first message, which must exist.
    ASSERT_EQ(desktop->messages.size(), 1u) << c.item;
    EXPECT_EQ(desktop->messages[0].text,
              QStringLiteral("用户〖管理员〗目前没有") + QString::fromUtf8(c.right) +
                  QStringLiteral("的权限，如果要使用本功能请与管理员联系！"));
    // The same item is triggered again with every right granted, which shows that the refusal came
    // from the one cleared position.
    core::session().current_permission_text = QString(33, '1');
    desktop->messages.clear();
    window->settings_menu()->findChild<QAction*>(QString::fromUtf8(c.item))->trigger();
    EXPECT_TRUE(desktop->messages.empty()) << c.item;
  }
}

TEST_F(MainWindowTest, ItemsAndButtonsOfWindowsNotBuiltYetAreDisabled) {
  struct Case {
    const char* item;
    bool enabled;
  };
  const Case items[] = {
      {"警示窗口", true},      {"试剂信息一览", true},   {"软件使用日志", true},        {"打开帮助文档", true},
      {"软件选项", true},      {"修改登陆密码", true},    {"软件常见问题解答", true},    {"软件版本信息", true},
      {"计算器", false},       {"记事本", false},         {"打开安装目录", true},        {"用户管理", true},
      {"供应商设置", true},    {"生产厂家设置", true},    {"基础字段设置", true},        {"试剂信息库", true},
      {"进入数据备份文件夹", true},
  };
  for (const Case& c : items) {
    const QAction* action = window->settings_menu()->findChild<QAction*>(QString::fromUtf8(c.item));
    ASSERT_NE(action, nullptr) << c.item;
    EXPECT_EQ(action->isEnabled(), c.enabled) << c.item;
  }
  const Case buttons[] = {
      {"超级按钮_修改入库", true},    {"超级按钮_撤消入库", true},  {"按钮_入库扩展收缩", true},
      {"超级按钮_打印入库单", true},  {"超级按钮_导出入库数据", true}, {"按钮_订单转入库", true},
      {"超级按钮_确定入库", true},    {"按钮_打开供应商", true},    {"按钮_打开试剂信息", true},
      {"按钮_打开存放地点", true},    {"按钮_入库新单号", true},
  };
  for (const Case& c : buttons) {
    // The search starts at the receiving page, so a button of the same name elsewhere in the
    // window would not satisfy it.
    const QPushButton* button = window->inbound_page()->findChild<QPushButton*>(QString::fromUtf8(c.item));
    ASSERT_NE(button, nullptr) << c.item;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.item;
  }
}

TEST_F(MainWindowTest, AdministrationItemsAndLabelsOpenTheirWindows) {
  QStringList shown;
  // Queues one handler, runs the opening action and compares the class names seen with a
  // one-element list, so a dialog that fails to open or has the wrong class is reported. Clearing
  // the handlers afterwards keeps an unused one from answering the next window.
  auto expect_window = [&](const std::function<void()>& open, const char* window_class) {
    shown.clear();
    desktop->modal_handlers.push_back([&](QDialog& d) { shown << d.metaObject()->className(); });
    open();
    EXPECT_EQ(shown, QStringList{window_class}) << window_class;
    desktop->modal_handlers.clear();
  };
  // Returns a closure instead of triggering at once, so that expect_window can queue its handler
  // first. The search covers the whole window, not just the settings menu.
  auto trigger = [&](const char* item) {
    return [this, item] { window->findChild<QAction*>(QString::fromUtf8(item))->trigger(); };
  };
  expect_window(trigger("软件使用日志"), "admin::UsageLogWindow");
  expect_window(trigger("用户管理"), "admin::UserWindow");
  expect_window(trigger("软件常见问题解答"), "admin::FaqWindow");
  expect_window(trigger("软件版本信息"), "admin::VersionInfoWindow");
  expect_window([this] { QTest::mouseClick(window->透明标签_时间提示, Qt::LeftButton); }, "admin::VersionInfoWindow");

  // The logo pops up the web menu; its certificate item shows the certificate.
  QEvent enter(QEvent::Enter);
  // sendEvent delivers the event before it returns, so the menu's visibility can be checked
  // straight away.
  QCoreApplication::sendEvent(window->透明标签_LOGO, &enter);
  QMenu* web = window->findChild<QMenu*>("网站菜单");
  ASSERT_NE(web, nullptr);
  EXPECT_TRUE(web->isVisible());
  web->hide();
  expect_window([web] { web->findChild<QAction*>("软件著作权证书")->trigger(); }, "admin::AboutCertificateWindow");
  // No address or command in install.ini: those items stay disabled.
  for (const char* item : {"打开官方网站", "QQ联系我们", "计算器", "记事本"})
    EXPECT_FALSE(window->findChild<QAction*>(QString::fromUtf8(item))->isEnabled()) << item;

  // The administrator changes his password in the users window.
  desktop->messages.clear();
  QTest::mouseClick(window->透明标签_当前用户, Qt::LeftButton);
  // The user label and the menu item are two routes to the same notice, which is why two identical
  // messages are expected.
  trigger("修改登陆密码")();
  ASSERT_EQ(desktop->messages.size(), 2u);
  for (const auto& m : desktop->messages) EXPECT_EQ(m.text, "你是管理员,请到软件设置中的用户管理中修改密码!");
}

TEST_F(MainWindowTest, BackupFolderItemOpensTheFolder) {
  window->settings_menu()->findChild<QAction*>("进入数据备份文件夹")->trigger();
  ASSERT_EQ(desktop->opened.size(), 1u);
  EXPECT_EQ(desktop->opened[0], backup_dir);
}

TEST_F(MainWindowTest, SizeToggleAlternatesBetweenTheWorkAreaAndTheOriginalFrame) {
  window->图形按钮_还原->click();
  EXPECT_EQ(state(), "原始");
  EXPECT_EQ(window->size(), QSize(1000, 640));
  // A 1000-pixel client: the labels run from 220 to 780, the page area fills the middle.
  EXPECT_EQ(window->标签_试剂入库->geometry(), QRect(220, 38, 70, 32));
  // QRect's right() is the last column inside, so the + 1 gives the edge. Eight labels of 70
  // pixels take 560, and 220 + 560 = 780, leaving 220 on either side.
  EXPECT_EQ(window->标签_软件设置->geometry().right() + 1, 780);
  // The frame leaves 9 pixels on each side, as 9 + 982 + 9 = 1000, and ends at 70 + 540 = 610,
  // where the 30-pixel bottom bar begins and fills up to 640.
  EXPECT_EQ(window->外形框_界面->geometry(), QRect(9, 70, 982, 540));
  EXPECT_EQ(window->page_area_size(), QSize(982, 540));
  EXPECT_EQ(window->外形框_窗口下->geometry(), QRect(0, 610, 1000, 30));
  EXPECT_EQ(window->图形按钮_关闭->geometry(), QRect(961, 0, 38, 23));
  EXPECT_EQ(window->透明标签->geometry(), QRect(0, 0, 910, 35));
  EXPECT_EQ(window->透明标签_底部提示信息->geometry(), QRect(330, 0, 360, 30));
  EXPECT_EQ(window->透明标签_时间提示->geometry(), QRect(695, 0, 305, 30));
  EXPECT_EQ(selected_labels(), QStringList{"标签_试剂入库"});  // the page was set up again

  // Two double clicks on the title area come back to the work area.
  QTest::mouseDClick(window->透明标签, Qt::LeftButton);
  EXPECT_EQ(state(), "最大化");
  // The first double click has already restored the work area, so this pair goes out to the
  // original frame and back again.
  QTest::mouseDClick(window->透明标签, Qt::LeftButton);
  QTest::mouseDClick(window->透明标签, Qt::LeftButton);
  EXPECT_EQ(state(), "最大化");
  EXPECT_EQ(window->geometry(), work_area());
}

TEST_F(MainWindowTest, SizeToggleSetsTheShownPageUpAgain) {
  QTest::mouseClick(window->标签_软件设置, Qt::LeftButton);
  // Hidden first, so that a visible menu after the toggle can only come from the page being set up
  // again.
  window->settings_menu()->hide();
  window->toggle_main_window_size();
  EXPECT_TRUE(window->settings_menu()->isVisible());
  window->settings_menu()->hide();

  QTest::mouseClick(window->标签_温度湿度, Qt::LeftButton);
  // Switches the tab without going through a label, so the shown tab and the recorded page
  // disagree. The toggle must restore tab 7, which shows that it follows the recorded page.
  window->高级选择夹_界面->setCurrentIndex(0);
  window->toggle_main_window_size();
  EXPECT_EQ(tab(), 7);
  EXPECT_EQ(selected_labels(), QStringList{"标签_温度湿度"});
}

TEST_F(MainWindowTest, QueryPageComesBackToItsLastSubPage) {
  QTest::mouseClick(window->标签_报表查询, Qt::LeftButton);
  window->query_page()->setup_stock_query_subpage();  // the user runs a stock query
  QTest::mouseClick(window->标签_试剂入库, Qt::LeftButton);
  QTest::mouseClick(window->标签_报表查询, Qt::LeftButton);
  EXPECT_EQ(core::program_values().last_query_kind, 2);
  EXPECT_EQ(core::program_values().current_query_page, 4);
  // A different sub-page from the one before, so the 5 expected after the toggle cannot be left
  // over from the stock query's 4.
  window->query_page()->setup_general_ledger_subpage();
  window->toggle_main_window_size();
  EXPECT_EQ(core::program_values().current_query_page, 5);
  EXPECT_EQ(tab(), 4);
}

TEST_F(MainWindowTest, TitleAreaMovesTheWindowOnlyOutsideTheWorkAreaSize) {
  const QPoint start = window->pos();
  QTest::mousePress(window->透明标签, Qt::LeftButton, {}, QPoint(100, 10));
  QTest::mouseMove(window->透明标签, QPoint(160, 40));
  QTest::mouseRelease(window->透明标签, Qt::LeftButton, {}, QPoint(160, 40));
  EXPECT_EQ(window->pos(), start);

  // The check above holds on every platform, but the real move is only verified where no window
  // system takes part.
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    GTEST_SKIP() << "the window system moves windows itself";
  window->toggle_main_window_size();
  const QPoint original = window->pos();
  QTest::mousePress(window->透明标签, Qt::LeftButton, {}, QPoint(100, 10));
  QTest::mouseMove(window->透明标签, QPoint(160, 40));
  QTest::mouseRelease(window->透明标签, Qt::LeftButton, {}, QPoint(160, 40));
  // The drag runs from (100, 10) to (160, 40), so the window must shift by 60 and 30.
  EXPECT_EQ(window->pos(), original + QPoint(60, 30));
}

TEST_F(MainWindowTest, MinimiseAndOpenFromTheTrayMenu) {
  window->图形按钮_最小化->click();
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());  // minimised, not hidden
  // The window filled the work area before it was minimised, yet opening it from the tray brings
  // it back in the original frame.
  window->tray_menu()->findChild<QAction*>("打开软件")->trigger();
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(window->isMaximized());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(state(), "原始");
  // The tray icon may be null, so its visibility is checked only when there is one.
  if (window->tray_icon()) {
    EXPECT_TRUE(window->tray_icon()->isVisible());
  }
}

TEST_F(MainWindowTest, CloseButtonTrayItemAndWindowCloseOpenTheExitDialog) {
  int dialogs = 0;
  auto go_back = [&](QDialog& dialog) {
    ++dialogs;
    // Casting to a reference throws if another kind of dialog opens, so the test cannot pass on
    // the wrong window.
    auto& exit = dynamic_cast<shell::ExitWindow&>(dialog);
    EXPECT_EQ(exit.透明标签1->text(), "  版本：5.0dorid");
    exit.图形按钮_返回->click();
  };
  for (int i = 0; i < 3; ++i) desktop->modal_handlers.push_back(go_back);
  window->图形按钮_关闭->click();
  window->tray_menu()->findChild<QAction*>("退出软件")->trigger();
  // close() returns false when the window refuses the close event, as it must once the user
  // chooses to go back.
  EXPECT_FALSE(window->close());  // the window system's close
  EXPECT_EQ(dialogs, 3);
  EXPECT_TRUE(window->isVisible());
  // Going back must leave no trace: no quit request and no row in the log.
  EXPECT_TRUE(quit_codes.empty());
  EXPECT_EQ(all_log_rows(), 0);
}

TEST_F(MainWindowTest, AStoragePlaceAddedFromTheMenuReachesTheReceivingPagesList) {
  core::session().current_permission_text = QString(33, '1');
  // Chooses the list the editor will open on; the handler confirms the field name before it adds
  // anything.
  catalogue::catalogue_values().lookup_category = catalogue::kStoragePlaces;
  desktop->modal_handlers.push_back([](QDialog& d) {
    auto& w = dynamic_cast<catalogue::LookupFieldWindow&>(d);
    ASSERT_EQ(w.lookup_field_name(), "存放地点");
    w.编辑框_信息操作框->setText("冷冻柜");
    w.按钮_添加记录->click();
  });
  window->settings_menu()->findChild<QAction*>("基础字段设置")->trigger();
  // An empty queue proves that the editor really opened and used the handler, as its checks would
  // otherwise never have run.
  EXPECT_TRUE(desktop->modal_handlers.empty());
  platform::ComboBox* places = window->inbound_page()->组合框_存放地点;
  EXPECT_GE(places->find_text("冷冻柜"), 0);
}
