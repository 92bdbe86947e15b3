/*
 * Drives the goods-in page as a storekeeper would, through key presses, clicks and date changes,
 * and compares the outcome with what is shown, said and stored. The fixture seeds the database
 * first and then builds a main window with the page in it, because the page reads its lists while
 * it is being set up. Tests fill the entry fields, press the save button and read the result from
 * the recorded desktop messages, the focused widget and the tables behind db(). The permission
 * text in the session, the desktop clock and the settings file are shared state that the page
 * reads, so tests change them before the step that depends on them. Anything that reopens the page
 * replaces its widgets, and popups have to be closed before their window goes.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "catalogue/catalogue_events.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_data.h"
#include "catalogue/partner_data.h"
#include "catalogue/reagent_data.h"
#include "core/installation.h"
#include "core/session.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "receiving/inbound_page.h"
#include "support/catalogue.h"
#include "support/day_clock.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using receiving::InboundPage;
using namespace receiving_test;

namespace {

// Title expected on most of the message boxes here. It ends in a full-width colon; the message for
// an expiry that is no date ends in an ASCII colon, so that test spells its title out, as does the
// one for an unused slip number.
const QString kTitle = "禾檀软件友情提示：";

// Each test starts with one page on a freshly seeded store. The window owns the page through Qt's
// parent relation, so page is valid just as long as frame_ holds that window.
class InboundPageTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    // The base comes first because seeding needs its database, and seeding comes before the page
    // because the supplier and place lists are filled when the page is set up.
    AppFixture::SetUp();
    seed_store(db());
    open_page();
  }

  void TearDown() override {
    close_popups();
    // The window and its page go while the fixture beneath them still stands; the page was built
    // on db() and on the frame.
    frame_.reset();
    AppFixture::TearDown();
  }

  // A fresh main window around the page, as after a start of the program.
  void open_page() {
    close_popups();
    // Assigning the new frame directly would build it while the old window still existed.
    // Resetting first means two main windows are never alive together. The old page dies here, so
    // a test must not keep widget pointers across open_page().
    frame_.reset();
    frame_ = std::make_unique<testing_support::FakeFrame>(db());
    // The window is the parent and deletes the page; nothing here deletes it.
    page = new InboundPage(*frame_, &frame_->window());
    // The geometry tests calculate from this size: 275 + 707 = 982 across, and the lower grid ends
    // at 304 + 236 = 540.
    page->setGeometry(0, 0, 982, 540);
    // Hooked up before the setup below, so the slip number written by the setup is recorded too.
    // The list is not emptied by reopening the page; a test that counts entries clears it itself.
    page->show_slip_lines = [this] { shown_slips << page->编辑框_入库单号->text(); };
    frame_->window().show();
    QApplication::setActiveWindow(&frame_->window());
    // QApplication::focusWidget() answers for the active window, so the focus checks need this
    // window active. A failed ASSERT leaves just this function, and the page is then not set up.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_->window()));
    page->inbound_page_setup();
  }

  // Popups can be stacked: closing the top one makes the one beneath it the active popup, so the
  // loop runs until none is left.
  static void close_popups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  // Lets deferred work run and closes drop-down lists; a closed list on the offscreen platform
  // can leave no window active, so the page's window is made active again.
  void settle() {
    // The first pass lets a queued action open its list, so that the close below finds it; the
    // second pass handles what the closing itself queued.
    QApplication::processEvents();
    close_popups();
    QApplication::processEvents();
    if (QApplication::activeWindow() != &frame_->window()) {
      QApplication::setActiveWindow(&frame_->window());
      ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_->window()));
    }
  }

  // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
  // sent by hand. The index is the position in the list as it stands, which shifts when suppliers
  // are added or removed.
  void choose_supplier(int index) {
    page->组合框_供应商->setCurrentIndex(index);
    emit page->组合框_供应商->activated(index);
  }

  void key(QWidget* w, int k) { QTest::keyClick(w, Qt::Key(k)); }

  // Typing: Latin letters and digits as keys, Chinese characters as an input method commits them.
  static void type(QWidget* w, const QString& text) {
    // Characters go in one at a time, so the box changes after each and search-as-you-type runs as
    // it does for a user. The loop walks UTF-16 units, so a character outside the basic plane
    // would be split in two.
    for (const QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(w, c.toLatin1());
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(w, &commit);
      }
    }
  }

  int count(const QString& sql) { return db().scalar(sql).toInt(); }

  // A line that passes every check: 乙肝表面抗原 from 甲公司 into 冷藏柜.
  void prepare_valid_line() {
    // A table case before this one may have left a text that is no date in this box, with the
    // focus still in it.
    page->编辑框_有效期->setText("2018-03-11");  // first, before any focus moves
    // Restores the rights as well, since a case before may have cut them down. The highest
    // position tested here is 29, so 33 ones cover it.
    core::session().current_permission_text = QString(33, '1');
    page->选择框_必输批号->setChecked(false);
    page->选择框_限定过期入库->setChecked(true);
    // The order from here on matters. Choosing a supplier writes a proposed invoice number, so
    // INV1 has to follow it; picking the reagent proposes a price and a place, so those are set
    // after the pick.
    choose_supplier(0);
    page->编辑框_发票号->setText("INV1");
    // Setting a text equal to the present one emits no change signal. Emptying the box first makes
    // the search run again when the code is still there from the line before.
    page->编辑框_试剂名称拼音->clear();
    page->编辑框_试剂名称拼音->setText("YGBMKY");  // a unique exact code picks the reagent
    page->编辑框_试剂批号->setText("B1");
    page->编辑框_数量->setText("3");
    page->编辑框_单价->setText("12.5");
    // Position 2 is 冷藏柜 in the seeded list of three places. A test that adds or removes places
    // must reckon with the shift.
    page->组合框_存放地点->setCurrentIndex(2);
    settle();
  }

  std::unique_ptr<testing_support::FakeFrame> frame_;
  InboundPage* page = nullptr;
  // Slip numbers in the order in which the page asked for their lines to be shown.
  QStringList shown_slips;
};

// Looks at the page just as SetUp leaves it, with the clock on 2017-03-11.
TEST_F(InboundPageTest, SetUpFillsTheListsAndStartsTodaysSlip) {
  EXPECT_EQ(frame_->selected_label, "标签_试剂入库");
  EXPECT_EQ(frame_->shown_tab, 0);
  ASSERT_EQ(page->组合框_供应商->count(), 2);
  EXPECT_EQ(page->组合框_供应商->item_text(0), "甲公司");
  EXPECT_EQ(page->组合框_供应商->item_value(0), kSupplierJia);
  EXPECT_EQ(page->组合框_供应商->item_text(1), "乙公司");
  // Neither the supplier nor the storage place is preselected. Both are required for a receipt, so
  // the user has to choose them or take the proposal that comes with a reagent.
  EXPECT_EQ(page->组合框_供应商->current_index(), -1);
  ASSERT_EQ(page->组合框_存放地点->count(), 3);
  EXPECT_EQ(page->组合框_存放地点->item_text(0), "常温柜");
  EXPECT_EQ(page->组合框_存放地点->current_index(), -1);
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-001");
  EXPECT_EQ(shown_slips.value(0), "[入]20170311-001");  // writing the number lists its slip
  // The proposed expiry is one year after the day of the clock, and the date box beneath the text
  // has to agree with it.
  EXPECT_EQ(page->编辑框_有效期->text(), "2018-03-11");
  EXPECT_EQ(page->日期框_有效期->date(), QDate(2018, 3, 11));
  EXPECT_FALSE(page->选择框_限定->isChecked());
  EXPECT_EQ(page->组合框_外包装->currentText(), "完好");
  EXPECT_EQ(page->组合框_内包装->currentText(), "完好");
  EXPECT_EQ(page->组合框_验收情况->currentText(), "合格");
  EXPECT_EQ(page->编辑框_最低温->text(), "2.5");
  EXPECT_EQ(page->编辑框_最高温->text(), "6.5");
  EXPECT_FALSE(page->外形框_入库金额显示->isVisible());
  EXPECT_EQ(page->标签_试剂信息->text(),
            " 试剂入库准备就绪，选择相应供应商后在试剂名称中输入代码，软件将为你智能检索入库信息。");
  // Geometry of the page area 982 x 540.
  EXPECT_EQ(page->外形框_入库->geometry(), QRect(0, 0, 275, 279));
  // The two upper panels share a row: the right one starts at 275, where the left one ends, and
  // both are 279 high.
  EXPECT_EQ(page->外形框_入库试剂检索->geometry(), QRect(275, 0, 707, 279));
  // Relative to the panel: below a strip of 30, the grid fills the rest, 30 + 249 = 279.
  EXPECT_EQ(page->高级表格_检索->geometry(), QRect(1, 30, 705, 249));
  EXPECT_EQ(page->高级表格_入库信息->geometry(), QRect(0, 304, 982, 236));
  // findChild matches type and object name, so these two checks fail if a widget loses its name or
  // gets another's.
  EXPECT_EQ(page->findChild<QLineEdit*>("编辑框_入库单号"), page->编辑框_入库单号);
  EXPECT_EQ(page->findChild<platform::Grid*>("高级表格_检索"), page->高级表格_检索);
}

TEST_F(InboundPageTest, SetUpReadsTheRestrictionAndLeavesTheReceivingDate) {
  platform::IniFile(core::settings_ini_path()).write("供应商限制", "开启", "真");
  // Set to a day other than today to show that the setup leaves the box alone. The slip number
  // expected below is still the one for today, not one for 1 February.
  page->日期框_入库时间->set_date(QDate(2017, 2, 1));
  page->inbound_page_setup();
  EXPECT_TRUE(page->选择框_限定->isChecked());
  EXPECT_EQ(page->日期框_入库时间->date(), QDate(2017, 2, 1));
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-001");

  page->选择框_限定->click();  // the user unticks it: remembered for the next start
  EXPECT_EQ(platform::IniFile(core::settings_ini_path()).read("供应商限制", "开启"), "假");
  // Just 真 switches the restriction on. A different word, even one that reads like a yes, leaves
  // the box unticked.
  platform::IniFile(core::settings_ini_path()).write("供应商限制", "开启", "是");
  page->inbound_page_setup();
  EXPECT_FALSE(page->选择框_限定->isChecked());
}

// Two entry points are compared on the same choices: laying the page out again has to keep them,
// while setting it up has to put the defaults back.
TEST_F(InboundPageTest, SizeToggleKeepsWhatTheUserChoseEnteringThePageResetsIt) {
  choose_supplier(1);
  page->组合框_存放地点->setCurrentIndex(1);
  page->组合框_验收情况->setCurrentIndex(1);
  page->组合框_外包装->setCurrentIndex(1);
  // A number the setup would not propose, so that keeping it and resetting it can be told apart.
  page->编辑框_入库单号->setText("[入]20170311-007");
  page->选择框_验收情况->click();
  // The window grows but the page does not, so the figures below still follow from its 982 x 540
  // area.
  frame_->window().resize(1400, 900);

  page->lay_out_inbound_page();
  EXPECT_EQ(page->组合框_供应商->current_index(), 1);
  EXPECT_EQ(page->组合框_存放地点->current_index(), 1);
  EXPECT_EQ(page->组合框_验收情况->currentText(), "不合格");
  EXPECT_EQ(page->组合框_外包装->currentText(), "破损");
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-007");
  // With the acceptance panel shown the grid gives it its lowest 30 pixels.
  EXPECT_EQ(page->高级表格_检索->height(), 219);
  // The panel begins where the shortened grid ends: 30 + 219 = 249, and 249 + 30 reaches the old
  // lower edge at 279.
  EXPECT_EQ(page->外形框_入库验收->geometry(), QRect(1, 249, 705, 30));

  page->inbound_page_setup();
  EXPECT_EQ(page->组合框_供应商->current_index(), -1);
  EXPECT_EQ(page->组合框_存放地点->current_index(), -1);
  EXPECT_EQ(page->组合框_验收情况->currentText(), "合格");
  EXPECT_EQ(page->组合框_外包装->currentText(), "完好");
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-001");
}

// Each case starts from a valid line, breaks one thing and presses save. Exactly one message may
// appear, so a check that fails has to end the attempt before the next check speaks.
TEST_F(InboundPageTest, EveryBrokenCheckNamesItsFieldAndWritesNothing) {
  const int info = platform::kIconInformation;
  const int warning = platform::kIconWarning;
  // Gets the focus before each save. Where a case names it as the expected focus, the refusal must
  // not have moved the cursor.
  QWidget* unchanged = page->编辑框_入库单号;
  // One broken input and the refusal it must cause. If dropped_down is set, focus has to be a
  // combo box, since the loop casts it to one.
  struct Case {
    const char* what;
    std::function<void()> breaks;
    QString message;
    int flags;
    QWidget* focus;
    bool dropped_down;
  };
  // The expected days of expiry follow from a batch counting as expired from midnight at the start
  // of its expiry date, with a part of a day counted as a whole one. At some time on 11 March,
  // 2017-03-11 is a few hours past and gives 1 day; 2017-03-01 is ten days and some hours past and
  // gives 11. The first case puts its single 0 in the fifth place, which is the right to receive.
  const std::vector<Case> cases = {
      {"1 right to receive", [&] { core::session().current_permission_text = "1111011111"; },
       "用户〖管理员〗目前没有试剂入库的权限，如果要使用本功能请与管理员联系！", info, unchanged, false},
      {"2 no reagent row", [&] { page->高级表格_检索->clear_current_cell(); },
       "请在检索列表中选择入库试剂后方可进行〖试剂入库操作〗！", info, unchanged, false},
      {"3 supplier", [&] { page->组合框_供应商->set_current_index(-1); },
       "供应商不能为空，请选择供应商后再进行〖试剂入库操作〗！", info, page->组合框_供应商, true},
      {"4 invoice", [&] { page->编辑框_发票号->clear(); }, "发票号不能为空，请填写试剂后再进行〖试剂入库操作〗！", info,
       page->编辑框_发票号, false},
      {"5 reagent name", [&] { page->编辑框_试剂名称->clear(); },
       "试剂名称不能为空，请填写试剂后再进行〖试剂入库操作〗！", info, page->编辑框_试剂名称拼音, false},
      {"6 batch required",
       [&] {
         // The valid line has this option off, so an empty batch alone would be accepted; both
         // changes are needed to reach the check.
         page->选择框_必输批号->setChecked(true);
         page->编辑框_试剂批号->clear();
       },
       "你已设定试剂批号为空不能入库，若要执行批号为空入库，请取消〖必输批号〗！", info, page->编辑框_试剂批号, false},
      {"7 expired this morning", [&] { page->编辑框_有效期->setText("20170311"); },
       "试剂名称[乙肝表面抗原]已过期[ 1 ]天,你已设定过期试剂无法入库，若要执行本次入库，请取消〖限定效期〗！", warning,
       page->编辑框_有效期, false},
      {"7 expired ten days and a morning ago", [&] { page->编辑框_有效期->setText("2017.03.01"); },
       "试剂名称[乙肝表面抗原]已过期[ 11 ]天,你已设定过期试剂无法入库，若要执行本次入库，请取消〖限定效期〗！", warning,
       page->编辑框_有效期, false},
      {"8 expiry no date (before the expiry rule)", [&] { page->编辑框_有效期->setText("abc"); },
       "你所输入的试剂有效期非法,请重新输入,输入格式如：20161218；或 2016-12-18 或 2016.12.18！", warning,
       page->编辑框_有效期, false},
      {"9 unit", [&] { page->编辑框_包装单位->clear(); },
       "包装单位称不能为空，请填写包装单位后再进行〖试剂入库操作〗！", info, unchanged, false},
      {"10 storage place", [&] { page->组合框_存放地点->set_current_index(-1); },
       "存放地点不能为空，请选择存放地点后再进行〖试剂入库操作〗！", info, page->组合框_存放地点, true},
      {"10 a typed place that is not in the list", [&] { page->组合框_存放地点->setEditText("走廊"); },
       "存放地点不能为空，请选择存放地点后再进行〖试剂入库操作〗！", info, page->组合框_存放地点, true},
      {"11 quantity no number", [&] { page->编辑框_数量->setText("abc"); },
       "试剂〖入库数量〗必需大于零，请修改后再进行试剂入库操作！", warning, page->编辑框_数量, false},
      {"12 price zero", [&] { page->编辑框_单价->setText("0"); },
       "试剂〖入库单价〗必需大于零，请修改后再进行试剂入库操作！", warning, page->编辑框_单价, false},
      {"13 worth more than ten million yuan",
       [&] {
         // These are the largest numbers the two boxes accept when typed. Their product is near 10
         // to the power of 18, far above the limit of 10 million.
         page->编辑框_数量->setText("999999999.9999");
         page->编辑框_单价->setText("999999999.9999");
       },
       "金额（数量×单价）不能超过1000万元，请核对数量和单价！", warning, page->编辑框_数量, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare_valid_line();
    // Guards the setup: if the pick had failed, the case would be refused for the missing reagent
    // and would say nothing about its own check.
    ASSERT_EQ(page->编辑框_试剂名称->text(), "乙肝表面抗原");
    c.breaks();
    unchanged->setFocus();
    settle();
    // Cleared as late as possible, so that messages raised while the line was prepared or the
    // focus moved are not counted against the save.
    desktop->messages.clear();

    page->超级按钮_确定入库->click();
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, c.message);
    EXPECT_EQ(desktop->messages[0].title, kTitle);
    EXPECT_EQ(desktop->messages[0].flags, c.flags);
    if (c.dropped_down) {
      auto* combo = static_cast<QComboBox*>(c.focus);
      EXPECT_TRUE(combo->view()->isVisible());
      // Closed before the focus is read, so that the next check sees the box itself and not its
      // open list.
      combo->hidePopup();
    }
    EXPECT_EQ(QApplication::focusWidget(), c.focus);
    // No case may store a row, so the count stays at zero through the whole table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动"), 0);
    settle();
  }
  // The expiry rule lets a batch that expires tomorrow, or any batch with the option off, pass.
  prepare_valid_line();
  page->编辑框_有效期->setText("2017-03-12");
  page->超级按钮_确定入库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 乙肝表面抗原 〗已成功入库！");
  prepare_valid_line();
  page->选择框_限定过期入库->setChecked(false);
  page->编辑框_有效期->setText("2017-01-01");
  page->超级按钮_确定入库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 乙肝表面抗原 〗已成功入库！");
  // Only a "0" refuses the right to receive: an older permission text too short to hold it saves.
  prepare_valid_line();
  core::session().current_permission_text = "1111";
  page->超级按钮_确定入库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 乙肝表面抗原 〗已成功入库！");
  // One row for each of the three accepted saves above; the refused ones added none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动"), 3);
}

// Follows a whole slip from the first key to the stored rows, then across a restart and into the
// next day. The three lines enter their reagent in different ways, and the later ones rely on what
// the earlier ones left in the fields.
TEST_F(InboundPageTest, ThreeLinesOnOneSlipOneOfThemScanned) {
  // 乙肝 was received before: its price and place are proposed.
  add_receipt(db(), "[入]20170201-001", QDate(2017, 2, 1), kHepatitisB, kSupplierYi, 11.5, "冷藏柜");
  choose_supplier(0);
  // The proposal begins with the day, 20170311, followed by 101 for the first supplier; the search
  // test sees 201 for the second.
  EXPECT_EQ(page->编辑框_发票号->text(), "20170311101");
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_发票号);

  // Line 1: typed by pinyin code, walked through with Enter.
  key(page->编辑框_发票号, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_试剂名称拼音);
  QTest::keyClicks(page->编辑框_试剂名称拼音, "YGBMKY");
  EXPECT_EQ(page->编辑框_试剂名称->text(), "乙肝表面抗原");
  EXPECT_EQ(page->编辑框_包装单位->text(), "盒");
  // The earlier receipt came from the other supplier, so the proposed price does not depend on who
  // is chosen now.
  EXPECT_EQ(page->编辑框_单价->text(), "11.5");
  EXPECT_EQ(page->组合框_存放地点->currentText(), "冷藏柜");  // the equal item, not 冷藏柜2
  // The pick moved the focus on by itself; no Enter was pressed after the code.
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_试剂批号);
  QTest::keyClicks(page->编辑框_试剂批号, "B01");
  key(page->编辑框_试剂批号, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_有效期);
  QTest::keyClicks(page->编辑框_有效期, "20180311");
  key(page->编辑框_有效期, Qt::Key_Return);
  EXPECT_EQ(page->编辑框_有效期->text(), "2018-03-11");
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_数量);
  // The grid's own geometry is relative to its panel, while the amount panel is placed on the
  // page. The grid is mapped to page coordinates, from (1, 30) to (276, 30), so that the two
  // rectangles can be compared.
  const auto search_grid_on_page = [this] {
    return QRect(page->高级表格_检索->mapTo(page, QPoint()), page->高级表格_检索->size());
  };
  // Taken before the amount appears, so that the height after the save can be held against it.
  const int grid_height = page->高级表格_检索->height();
  QTest::keyClicks(page->编辑框_数量, "3");
  EXPECT_TRUE(page->外形框_入库金额显示->isVisible());
  // The amount follows the proposed price as soon as a quantity is typed: 3 x 11.5 = 34.50. With
  // the price changed to 12.5 it becomes 37.50.
  EXPECT_EQ(page->标签_入库金额->text(), "￥34.50");
  // The amount lies below the search grid's rows, not over them.
  EXPECT_FALSE(page->外形框_入库金额显示->geometry().intersects(search_grid_on_page()));
  EXPECT_GT(page->高级表格_检索->height(), 0);
  key(page->编辑框_数量, Qt::Key_Return);
  QTest::keyClicks(page->编辑框_单价, "12.5");  // the proposed price is selected and replaced
  EXPECT_EQ(page->编辑框_价格显示->text(), "￥37.50");
  key(page->编辑框_单价, Qt::Key_Return);
  EXPECT_TRUE(page->组合框_存放地点->view()->isVisible());
  // Enter is meant for the box here. Enter pressed while the list is open has a test of its own
  // further down.
  page->组合框_存放地点->hidePopup();
  key(page->组合框_存放地点, Qt::Key_Return);  // Enter in the last field saves
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 乙肝表面抗原 〗已成功入库！");
  EXPECT_EQ(desktop->messages.back().title, kTitle);
  // Cleared for the next batch; the rest stays.
  EXPECT_EQ(page->编辑框_试剂名称->text(), "");
  EXPECT_EQ(page->编辑框_数量->text(), "");
  EXPECT_EQ(page->编辑框_单价->text(), "");
  EXPECT_EQ(page->编辑框_试剂批号->text(), "");
  EXPECT_EQ(page->编辑框_试剂名称拼音->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_试剂名称拼音);
  EXPECT_FALSE(page->外形框_入库金额显示->isVisible());
  EXPECT_EQ(page->高级表格_检索->height(), grid_height);  // the room comes back
  EXPECT_EQ(page->编辑框_发票号->text(), "20170311101");
  EXPECT_EQ(page->编辑框_有效期->text(), "2018-03-11");
  EXPECT_EQ(page->组合框_供应商->current_index(), 0);
  EXPECT_EQ(shown_slips.back(), "[入]20170311-001");

  // Line 2: a scanned barcode is picked on its last digit; the scanner's Enter moves on.
  shown_slips.clear();
  QTest::keyClicks(page->编辑框_试剂名称拼音, "9625168000028");
  EXPECT_EQ(page->编辑框_试剂名称->text(), "丙肝抗体");
  EXPECT_EQ(page->编辑框_单价->text(), "");                   // never received
  EXPECT_EQ(page->组合框_存放地点->currentText(), "冷藏柜");  // kept from the line before
  // The pick has already moved the focus to the batch box, so this is where the scanner's closing
  // Enter lands. The batch stays empty, which is accepted because a batch is not demanded here.
  key(page->编辑框_试剂批号, Qt::Key_Return);
  key(page->编辑框_有效期, Qt::Key_Return);
  QTest::keyClicks(page->编辑框_数量, "2");
  key(page->编辑框_数量, Qt::Key_Return);
  QTest::keyClicks(page->编辑框_单价, "30");
  page->超级按钮_确定入库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 丙肝抗体 〗已成功入库！");
  EXPECT_EQ(shown_slips, QStringList{"[入]20170311-001"});

  // Line 3: by name, into another place, with the goods found damaged.
  type(page->编辑框_试剂名称拼音, "血糖试剂");
  EXPECT_EQ(page->编辑框_试剂名称->text(), "血糖试剂");
  page->编辑框_数量->setText("1");
  page->编辑框_单价->setText("45");
  page->组合框_存放地点->setCurrentIndex(0);
  // Goods that fail acceptance are still received: the save goes through and the verdict is stored
  // with the line.
  page->组合框_验收情况->setCurrentIndex(1);
  page->超级按钮_确定入库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 血糖试剂 〗已成功入库！");

  // Filtering by slip leaves out the February receipt added at the start, and ordering by the ID
  // gives the lines in the order they were saved.
  const auto m = db().query(
      "SELECT 变动ID, 变动标志, 单号, 发票号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 供应商ID, 操作者ID, 存放地点, "
      "厂家ID, 外包装, 内包装, 验收, 最高温, 最低温, 记录仪文件 FROM 试剂变动 WHERE 单号 = '[入]20170311-001' "
      "ORDER BY 变动ID");
  ASSERT_EQ(m.size(), 3);
  const int reagents[] = {kHepatitisB, kHepatitisC, kGlucose};
  const double quantities[] = {3, 2, 1};
  const char* places[] = {"冷藏柜", "冷藏柜", "常温柜"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.text(i, "变动标志"), "1");
    // The box shows the bare number; the prefix is added for storage.
    EXPECT_EQ(m.text(i, "发票号"), "NO:20170311101");
    EXPECT_EQ(m.text(i, "登记日期"), "2017-03-11 00:00:00");
    EXPECT_EQ(m.integer(i, "试剂ID"), reagents[i]);
    EXPECT_EQ(m.text(i, "有效期"), "2018-03-11 00:00:00");
    EXPECT_DOUBLE_EQ(m.number(i, "数量"), quantities[i]);
    EXPECT_EQ(m.integer(i, "供应商ID"), kSupplierJia);
    EXPECT_EQ(m.integer(i, "操作者ID"), 1);
    EXPECT_EQ(m.text(i, "存放地点"), places[i]);
    EXPECT_EQ(m.integer(i, "厂家ID"), 1);
    EXPECT_EQ(m.text(i, "外包装"), "完好");
    EXPECT_EQ(m.text(i, "内包装"), "完好");
    EXPECT_EQ(m.text(i, "验收"), i == 2 ? "不合格" : "合格");
    EXPECT_EQ(m.text(i, "最高温"), "6.5");
    EXPECT_EQ(m.text(i, "最低温"), "2.5");
    EXPECT_EQ(m.text(i, "记录仪文件"), "");
    // Each receipt line has its own stock row, tied to it by the ID of the movement. Looking it up
    // that way also shows that values were not mixed up between lines.
    const auto s = db().query("SELECT 试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID FROM 库存表 WHERE 入库ID = ?",
                              {m.value(i, "变动ID")});
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.integer(0, "试剂ID"), reagents[i]);
    EXPECT_EQ(s.text(0, "批号"), m.text(i, "批号"));
    EXPECT_EQ(s.text(0, "有效期"), "2018-03-11 00:00:00");
    EXPECT_DOUBLE_EQ(s.number(0, "数量"), quantities[i]);
    EXPECT_DOUBLE_EQ(s.number(0, "单价"), m.number(i, "单价"));
    EXPECT_EQ(s.text(0, "存放地点"), places[i]);
    EXPECT_EQ(s.integer(0, "供应商ID"), kSupplierJia);
  }
  EXPECT_EQ(m.text(0, "批号"), "B01");
  EXPECT_DOUBLE_EQ(m.number(0, "单价"), 12.5);
  EXPECT_EQ(m.text(2, "批号"), "");
  // Three in total, so the February receipt, which was added directly, has no stock row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 库存表"), 3);
  const auto log = db().query("SELECT 操作类别, 操作事项, 用户名, 计算机名 FROM 用户操作信息 ORDER BY ID");
  ASSERT_EQ(log.size(), 3);
  // Columns are read by their position in the SELECT. The entry joins name, quantity and unit,
  // with a whole quantity written without decimals.
  EXPECT_EQ(log.text(0, 1), "入库[乙肝表面抗原]3盒");
  EXPECT_EQ(log.text(1, 1), "入库[丙肝抗体]2盒");
  EXPECT_EQ(log.text(2, 1), "入库[血糖试剂]1瓶");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log.text(i, 0), "试剂入库");
    EXPECT_EQ(log.text(i, 2), "管理员");
    EXPECT_EQ(log.text(i, 3), "LAB-PC");
  }

  // After a restart the day's slip continues; the new-number button moves to the next one.
  open_page();
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-001");
  // The slip -001 holds lines by now, so the button may move on to -002.
  page->按钮_入库新单号->click();
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-002");
  desktop->messages.clear();
  page->按钮_入库新单号->click();  // -002 is not used yet: it is kept
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-002");
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "目前没有〖[入]20170311-002〗试剂入库单,建议你使用本单号作为入库单号！");
  EXPECT_EQ(desktop->messages[0].title, "信息：");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);

  // The next morning a new day's slip starts; choosing the earlier date in the date box
  // continues that day's slip.
  desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(7, 30));
  open_page();
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170312-001");
  // Changing the date through the inner editor stands for the user's own choice in the box. No
  // line was ever saved under -002, so that day goes on with -001.
  page->日期框_入库时间->editor()->setDateTime(QDateTime(QDate(2017, 3, 11), QTime(9, 0)));
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-001");
  page->按钮_转今日->click();
  EXPECT_EQ(page->日期框_入库时间->date(), QDate(2017, 3, 12));
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170312-001");
}

// Left open past midnight, the page proposes the new day and its slip, and a receipt booked then is
// dated that day; a date the keeper chose stays.
TEST_F(InboundPageTest, TheProposedReceivingDateFollowsMidnight) {
  // The starting point has to be the old day, otherwise the move to the new one would prove
  // nothing.
  ASSERT_EQ(page->日期框_入库时间->date(), QDate(2017, 3, 11));
  desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5));
  // Changing the clock alone does not tell the page; this makes it notice the day, as it would
  // while left open.
  testing_support::look_at_the_day();
  EXPECT_EQ(page->日期框_入库时间->date(), QDate(2017, 3, 12));
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170312-001");
  prepare_valid_line();
  page->超级按钮_确定入库->click();
  EXPECT_EQ(db().scalar("SELECT 登记日期 FROM 试剂变动").toString(), "2017-03-12 00:00:00");

  // From here on the date is the user's and no longer the page's proposal, so the next midnight
  // must leave both it and its slip number alone.
  page->日期框_入库时间->editor()->setDateTime(QDateTime(QDate(2017, 3, 11), QTime(9, 0)));
  desktop->clock = QDateTime(QDate(2017, 3, 13), QTime(0, 0, 5));
  testing_support::look_at_the_day();
  EXPECT_EQ(page->日期框_入库时间->date(), QDate(2017, 3, 11));
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170311-001");
}

// A receipt writes a movement, a stock row and a log entry, and these stand or fall together. Each
// case makes a different step fail and then looks for leftovers in all three tables.
TEST_F(InboundPageTest, AFailedSaveLeavesNothingAndKeepsTheFields) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString message;
    // What the name box holds afterwards: the picked reagent after a failed write, so the user can
    // try again, and nothing once the reagent itself is gone.
    QString name_after;
    QString said_first = {};  // the start of a message before the page's own
  };
  const QString failed = "很遗憾，试剂〖乙肝表面抗原〗入库失败！";
  // The deletion has to come last. The other cases pick the same reagent by its code and could not
  // do so afterwards.
  const Case cases[] = {
      {"stock row refused", [&] { ASSERT_TRUE(testing_support::refuse_inserts(db(), "库存表")); }, failed,
       "乙肝表面抗原"},
      {"log row refused", [&] { ASSERT_TRUE(testing_support::refuse_inserts(db(), "用户操作信息")); }, failed,
       "乙肝表面抗原", "软件使用日志无法写入数据库，本次操作未保存！\n"},
      // Deleted at another workstation after it was picked: the search lists again without it.
      {"reagent deleted meanwhile",
       [&] {
         // A second connection plays the other workstation, so the reagent disappears while this
         // page still has it picked.
         ASSERT_EQ(catalogue::delete_reagent(*open_second_connection(), kHepatitisB, "乙肝表面抗原"),
                   catalogue::DeleteOutcome::Deleted);
       },
       "很遗憾，试剂〖乙肝表面抗原〗已被删除，不能入库！", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare_valid_line();
    c.arrange();
    desktop->messages.clear();
    page->超级按钮_确定入库->click();
    if (!c.said_first.isEmpty()) {
      ASSERT_EQ(desktop->messages.size(), 2u);
      EXPECT_TRUE(desktop->messages[0].text.startsWith(c.said_first)) << desktop->messages[0].text.toStdString();
      EXPECT_EQ(desktop->messages[0].flags, platform::kIconError);
      // Drops the message about the log, so that the checks below find the page's own message in
      // first place for every case.
      desktop->messages.erase(desktop->messages.begin());
    }
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, c.message);
    EXPECT_EQ(desktop->messages[0].title, kTitle);
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存表"), 0);
    // Counts receipts alone, so log entries of other kinds do not matter here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 用户操作信息 WHERE 操作类别 = '试剂入库'"), 0);
    EXPECT_EQ(page->编辑框_试剂名称->text(), c.name_after);
    EXPECT_EQ(page->编辑框_数量->text(), "3");
    EXPECT_EQ(page->编辑框_单价->text(), "12.5");
    // The amount is hidden even though quantity and price are still filled in.
    EXPECT_FALSE(page->外形框_入库金额显示->isVisible());
    // Both tables are opened again after each case, whichever one was refused, so that the next
    // case starts clean.
    testing_support::allow_inserts(db(), "库存表");
    testing_support::allow_inserts(db(), "用户操作信息");
  }
  // The heading alone: searching again for the deleted reagent's code finds no row.
  EXPECT_EQ(page->高级表格_检索->row_count(), 1);
}

// The supplier or the storage place chosen was deleted at another workstation before 确定入库:
// refused by name, nothing stored, and the list is read again without it.
TEST_F(InboundPageTest, ASupplierOrPlaceDeletedMeanwhileIsRefusedByNameAndLeavesItsList) {
  const qint64 ding = testing_support::StoreSeed(db()).supplier("丁公司");
  // Reopened so that the new supplier gets into the list. The cases below store widget pointers
  // and therefore have to be built after this.
  open_page();
  const struct {
    const char* message;
    std::function<void()> remove;
    platform::ComboBox* list;
    QString gone;
  } cases[] = {
      {"供应商〖丁公司〗已被删除，不能入库！",
       [&] {
         ASSERT_EQ(
             catalogue::remove_partner(*open_second_connection(), catalogue::PartnerMode::Supplier, ding, "丁公司"),
             catalogue::PartnerStatus::Done);
       },
       page->组合框_供应商, "丁公司"},
      {"存放地点〖冷藏柜〗已被删除，不能入库！",
       [&] {
         const qint64 place = db().scalar("SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE 内容 = '冷藏柜'").toLongLong();
         // 5 is the category under which storage places are kept; the button that opens the lookup
         // window passes the same number.
         ASSERT_EQ(catalogue::remove_lookup_value(*open_second_connection(), 5, "存放地点", int(place)),
                   catalogue::LookupStatus::Done);
       },
       page->组合框_存放地点, "冷藏柜"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    prepare_valid_line();  // the first supplier (丁公司 while it is listed) and 冷藏柜
    // Reads the list afresh at each call, so it serves both before and after the deletion.
    const auto items = [&c] {
      QStringList texts;
      for (int i = 0; i < c.list->count(); ++i) texts << c.list->item_text(i);
      return texts;
    };
    ASSERT_TRUE(items().contains(c.gone));
    c.remove();
    desktop->messages.clear();
    page->超级按钮_确定入库->click();
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, c.message);
    EXPECT_EQ(desktop->messages[0].title, kTitle);
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存表"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 用户操作信息 WHERE 操作类别 = '试剂入库'"), 0);
    EXPECT_FALSE(items().contains(c.gone)) << items().join(",").toStdString();
    // The choice has to be empty. Sliding to a neighbouring entry would let the next save book the
    // goods under the wrong supplier or place.
    EXPECT_EQ(c.list->current_index(), -1);
  }
}

TEST_F(InboundPageTest, TypingStopsWhereTheReceiptsColumnsEnd) {
  EXPECT_EQ(page->编辑框_入库单号->maxLength(), 255);
  // The column holds 255 characters and the prefix takes three of them.
  EXPECT_EQ(page->编辑框_发票号->maxLength(), 252);  // kept behind "NO:"
  EXPECT_EQ(page->编辑框_试剂批号->maxLength(), 255);
  prepare_valid_line();
  page->编辑框_最高温->clear();
  // Eleven characters are typed and the box keeps ten, so the last one is dropped on entry.
  type(page->编辑框_最高温, "6.5度以下，冷链运输");
  EXPECT_EQ(page->编辑框_最高温->text(), "6.5度以下，冷链运");
  page->超级按钮_确定入库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 乙肝表面抗原 〗已成功入库！");
  // What was stored equals what the box showed, so nothing was shortened after the user last saw
  // it.
  EXPECT_EQ(db().scalar("SELECT 最高温 FROM 试剂变动").toString(), "6.5度以下，冷链运");
}

TEST_F(InboundPageTest, SearchAsYouTypeByKindOfFirstCharacter) {
  // Row 0 is the heading, so reagents start at row 1; their name is in column 2.
  auto listed = [&] {
    QStringList names;
    for (int r = 1; r < page->高级表格_检索->row_count(); ++r) names << page->高级表格_检索->cell_text(r, 2);
    return names;
  };
  auto search = [&](const QString& text) {
    page->编辑框_试剂名称拼音->setText(text);
    return listed();
  };
  struct Case {
    QString typed;
    QStringList listed;
  };
  // Twelve digits of a barcode list nothing and the full thirteen find the reagent. Chinese names
  // come in pinyin order, bing, xue, yi; by code point 乙 would stand before 血. The empty text has
  // to differ from the entry before it, or setText would not start a search.
  const Case cases[] = {
      {"yg", {"乙肝表面抗原"}},          // pinyin, any case
      {"k t", {"HIV抗体", "丙肝抗体"}},  // blanks are dropped; Latin letters before Chinese
      {"ＫＴ", {}},                      // full-width letters: a pinyin search for ＫＴ as typed
      {"肝", {"丙肝抗体", "乙肝表面抗原"}},
      {"96", {}},  // digits wait for the whole barcode
      {"962516800003", {}},
      {"9625168000035", {"血糖试剂"}},
      {"-1", {}},
      {"停用", {}},
      {"", {"HIV抗体", "丙肝抗体", "血糖试剂", "乙肝表面抗原"}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.typed), c.listed) << c.typed.toStdString();

  search("肝");
  EXPECT_EQ(page->高级表格_检索->cell_text(0, 2), "试剂名称");
  EXPECT_EQ(page->高级表格_检索->cell_text(1, 0), "1");
  EXPECT_EQ(page->高级表格_检索->cell_text(2, 0), "2");
  EXPECT_EQ(page->高级表格_检索->cell_text(1, 8), "科华生物");
  // The column is present in the grid but takes no room, so the user does not see it.
  EXPECT_EQ(page->高级表格_检索->column_width(9), 0);
  EXPECT_EQ(page->标签_试剂信息->text(), " 检索到含有[肝]的试剂信共有2条。");
  search("脂");
  EXPECT_EQ(page->标签_试剂信息->text(),
            "试剂名称含有〖脂〗的试剂共有0条试剂信息，选择试剂信息编辑可以增加试剂信息。");
  EXPECT_EQ(page->编辑框_试剂名称->text(), "");

  // With the restriction: only the chosen supplier's reagents of the last year, barcode parts too.
  add_receipt(db(), "[入]20170110-001", QDate(2017, 1, 10), kGlucose, kSupplierYi, 20, "常温柜");
  add_receipt(db(), "[入]20150110-001", QDate(2015, 1, 10), kHepatitisB, kSupplierYi, 20, "常温柜");
  page->选择框_限定->click();
  EXPECT_EQ(platform::IniFile(core::settings_ini_path()).read("供应商限制", "开启"), "真");
  EXPECT_EQ(listed(), QStringList{});  // no supplier chosen yet
  choose_supplier(1);
  EXPECT_EQ(page->编辑框_发票号->text(), "20170311201");
  EXPECT_EQ(page->标签_试剂信息->text(), "供应商为〖乙公司〗的试剂信息共1条。");
  // Without the restriction the same two digits listed nothing.
  EXPECT_EQ(search("96"), QStringList{"血糖试剂"});
  EXPECT_EQ(search("yg"), QStringList{});
}

TEST_F(InboundPageTest, EnterInTheSearchBoxPicksTheEqualRowOrMovesOn) {
  // The new name contains the whole of an existing one, so typing the shorter name leaves two
  // rows. With '1' in 停用 the row is still listed.
  exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 单位, 组别, 条形码, 停用) VALUES "
                "('丙肝抗体(进口)', 'BGKT(JK)', '盒', '免疫', '9625168000059', '1')");
  page->编辑框_试剂名称拼音->setFocus();
  type(page->编辑框_试剂名称拼音, "丙肝抗体");
  // The heading and two reagents.
  EXPECT_EQ(page->高级表格_检索->row_count(), 3);
  EXPECT_EQ(page->编辑框_试剂名称->text(), "");  // two rows: no pick yet
  key(page->编辑框_试剂名称拼音, Qt::Key_Return);
  // Enter prefers the row whose name equals the text over one that merely contains it.
  EXPECT_EQ(page->编辑框_试剂名称->text(), "丙肝抗体");
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_试剂批号);

  page->编辑框_试剂名称拼音->setFocus();  // focusing empties the search
  EXPECT_EQ(page->编辑框_试剂名称拼音->text(), "");
  EXPECT_EQ(page->高级表格_检索->row_count(), 6);
  // Part of a code equals no row, so Enter picks nothing and just goes to the next box.
  QTest::keyClicks(page->编辑框_试剂名称拼音, "BG");
  key(page->编辑框_试剂名称拼音, Qt::Key_Return);
  EXPECT_EQ(page->编辑框_试剂名称->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_试剂批号);
}

// The picked name's box shows a long name from its start, where names of one kind part.
TEST_F(InboundPageTest, APickedLongNameShowsItsStart) {
  const QString name = "丙型肝炎病毒抗体检测试剂盒（酶联免疫吸附法）配套质控品（透射比浊法）测定试剂盒";
  exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = ? WHERE 试剂ID = ?", {name, kGlucose});
  page->编辑框_试剂名称拼音->setFocus();
  type(page->编辑框_试剂名称拼音, name);
  key(page->编辑框_试剂名称拼音, Qt::Key_Return);
  QLineEdit& box = *page->编辑框_试剂名称;
  ASSERT_EQ(box.text(), name);
  // A name that fitted the box would show its start in any case, so the test needs one that is too
  // wide.
  ASSERT_GT(box.fontMetrics().horizontalAdvance(name), box.width());
  EXPECT_EQ(box.cursorPosition(), 0);
  // Position 0 says nothing about how far the text is scrolled. A cursor drawn within the width of
  // the first character shows that the start is in view.
  EXPECT_LT(box.inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
            box.fontMetrics().horizontalAdvance(name.left(1)));
}

TEST_F(InboundPageTest, EntryFieldKeysAmountAndExpiryText) {
  // Key hops that stay within text boxes.
  struct Hop {
    QLineEdit* from;
    int key;
    QWidget* to;
  };
  // Lists the moves between text boxes alone; keys that lead to a combo box or touch the selection
  // are tested separately.
  const Hop hops[] = {
      {page->编辑框_发票号, Qt::Key_Down, page->编辑框_试剂名称拼音},
      {page->编辑框_试剂名称拼音, Qt::Key_Up, page->编辑框_发票号},
      {page->编辑框_试剂名称拼音, Qt::Key_Down, page->编辑框_试剂批号},
      {page->编辑框_试剂批号, Qt::Key_Up, page->编辑框_试剂名称拼音},
      {page->编辑框_试剂批号, Qt::Key_Down, page->编辑框_有效期},
      {page->编辑框_有效期, Qt::Key_Up, page->编辑框_试剂批号},
      {page->编辑框_数量, Qt::Key_Down, page->编辑框_单价},
      {page->编辑框_单价, Qt::Key_Up, page->编辑框_数量},
      {page->编辑框_最低温, Qt::Key_Return, page->编辑框_最高温},
  };
  for (const Hop& h : hops) {
    h.from->setFocus();
    key(h.from, h.key);
    EXPECT_EQ(QApplication::focusWidget(), h.to) << h.from->objectName().toStdString() << " " << h.key;
    // Clears queued work and open lists, so that one hop cannot disturb the next.
    settle();
  }
  // The focused entry box is highlighted, the others are white.
  page->编辑框_数量->setFocus();
  EXPECT_EQ(page->编辑框_数量->palette().color(QPalette::Base), platform::colour_from_bgr(platform::kEntryHighlight));
  EXPECT_EQ(page->编辑框_发票号->palette().color(QPalette::Base), platform::colour_from_bgr(platform::kWhite));

  // Up in the quantity selects the whole expiry text.
  key(page->编辑框_数量, Qt::Key_Up);
  EXPECT_EQ(page->编辑框_有效期->selectedText(), page->编辑框_有效期->text());

  // Expiry typed in another form is rewritten; a text that is no date is refused.
  page->编辑框_有效期->setText("20161218");
  key(page->编辑框_有效期, Qt::Key_Return);
  EXPECT_EQ(page->编辑框_有效期->text(), "2016-12-18");
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_数量);
  desktop->messages.clear();
  page->编辑框_有效期->setFocus();
  page->编辑框_有效期->setText("abc");
  key(page->编辑框_有效期, Qt::Key_Return);
  // The box does not keep the bad text; it shows this date in its place, and the message still
  // treats the entry as refused.
  EXPECT_EQ(page->编辑框_有效期->text(), "100-01-01");
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "有效期的日期值非法,请重新输入!");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
  settle();
  // Read after the queued work has run. The focus is back in the box with the whole text selected,
  // so typing replaces it.
  EXPECT_EQ(QApplication::focusWidget(), page->编辑框_有效期);
  EXPECT_EQ(page->编辑框_有效期->selectedText(), "100-01-01");
  // Picking a date under the text box writes it as text.
  page->日期框_有效期->editor()->setDateTime(QDateTime(QDate(2019, 5, 6), QTime(0, 0)));
  EXPECT_EQ(page->编辑框_有效期->text(), "2019-05-06");

  // Amount: a price alone does not show the panel, a quantity does, a click on it hides it.
  page->编辑框_单价->setText("12.5");
  EXPECT_FALSE(page->外形框_入库金额显示->isVisible());
  page->编辑框_数量->setText("3");
  EXPECT_TRUE(page->外形框_入库金额显示->isVisible());
  EXPECT_EQ(page->编辑框_价格显示->text(), "￥37.50");
  EXPECT_EQ(page->标签_入库金额->text(), "￥37.50");
  page->编辑框_数量->setText("1000");
  EXPECT_EQ(page->标签_入库金额->text(), "￥12,500.00");
  // A quantity that is no number counts as zero: the amount goes to 0.00 instead of keeping the
  // last one.
  page->编辑框_数量->setText("x");
  EXPECT_EQ(page->编辑框_价格显示->text(), "￥0.00");
  QTest::mouseClick(page->标签35, Qt::LeftButton);
  EXPECT_FALSE(page->外形框_入库金额显示->isVisible());
}

TEST_F(InboundPageTest, QuantityAndPriceTakeBoundedNumbersAndTheAmountShowsWhole) {
  struct Case {
    const char* typed;
    QString kept;
  };
  // A key that does not fit is skipped and typing goes on: 1e20 loses its e and becomes 120, and
  // 1.2.3 loses the second point and becomes 1.23. At most nine digits are kept before the point
  // and four after it. The largest value stands last because the check after the loops needs it.
  const Case cases[] = {
      {"1e20", "120"},           {"12345678901", "123456789"}, {"3.1234567", "3.1234"},
      {"-5", "5"},               {"1.2.3", "1.23"},            {"abc", ""},
      {"999999999.9999", "999999999.9999"},
  };
  for (QLineEdit* box : {page->编辑框_数量, page->编辑框_单价}) {
    for (const Case& c : cases) {
      box->clear();
      box->setFocus();
      // Typed key by key, because setText on a QLineEdit puts text in without asking a validator.
      QTest::keyClicks(box, c.typed);
      EXPECT_EQ(box->text().toStdString(), c.kept.toStdString()) << box->objectName().toStdString() << " " << c.typed;
    }
  }
  // The largest line: every digit of its amount is in view inside the panel, the panel on the page.
  const QString amount = page->标签_入库金额->text();
  EXPECT_TRUE(amount.startsWith("￥999,999,999,")) << amount.toStdString();
  EXPECT_TRUE(page->外形框_入库金额显示->isVisible());
  EXPECT_GE(page->标签_入库金额->width(), page->标签_入库金额->fontMetrics().horizontalAdvance(amount));
  EXPECT_TRUE(page->外形框_入库金额显示->rect().contains(page->标签_入库金额->geometry()));
  EXPECT_GE(page->外形框_入库金额显示->x(), 0);
  EXPECT_LE(page->外形框_入库金额显示->geometry().right(), page->width());
}

TEST_F(InboundPageTest, BoxesWithoutAHighlightOfTheirOwnStillClearTheOldOne) {
  const QColor white = platform::colour_from_bgr(platform::kWhite);
  QWidget* const others[] = {page->组合框_存放地点, page->组合框_供应商, page->日期框_有效期->editor(),
                             page->编辑框_最低温, page->高级表格_检索};
  for (QWidget* other : others) {
    SCOPED_TRACE(other->objectName().toStdString());
    page->编辑框_试剂批号->setFocus();
    // The highlight must be there first; without it, white afterwards would prove nothing.
    ASSERT_NE(page->编辑框_试剂批号->palette().color(QPalette::Base), white);
    other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(page->编辑框_试剂批号->palette().color(QPalette::Base), white);
    settle();
  }
}

TEST_F(InboundPageTest, EnterInThePlaceListThatThePriceDroppedDownSavesAtOnce) {
  prepare_valid_line();
  page->编辑框_单价->setFocus();
  key(page->编辑框_单价, Qt::Key_Return);
  QAbstractItemView* list = page->组合框_存放地点->view();
  ASSERT_TRUE(list->isVisible());
  // This moves the highlight inside the open list, while the combo box still holds the place
  // chosen before. Enter therefore has to take over the new choice before it saves.
  list->setCurrentIndex(list->model()->index(0, 0));  // the user moves to 常温柜
  desktop->messages.clear();
  key(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖 乙肝表面抗原 〗已成功入库！");
  EXPECT_EQ(db().scalar("SELECT 存放地点 FROM 试剂变动").toString(), "常温柜");
  // One key press, one receipt: taking the choice and saving must not store the line twice.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 库存表"), 1);
}

TEST_F(InboundPageTest, AClickIntoTheEmptySearchBoxThatHasTheFocusListsAsFocusingDoes) {
  add_receipt(db(), "[入]20170110-001", QDate(2017, 1, 10), kGlucose, kSupplierYi, 20, "常温柜");
  struct Case {
    bool restricted;
    QStringList listed;
  };
  const Case cases[] = {
      {false, {"HIV抗体", "丙肝抗体", "血糖试剂", "乙肝表面抗原"}},
      {true, {"血糖试剂"}},  // the chosen supplier's reagents of the last year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restricted);
    page->选择框_限定->setChecked(c.restricted);
    choose_supplier(1);
    settle();
    // The grid shows a group; the box gets the focus back from another window.
    page->按钮_选择组别试剂->click();
    page->列表框_显示组别->setCurrentRow(0);
    // Selecting a row by program does not emit itemClicked, so the click is announced by hand.
    emit page->列表框_显示组别->itemClicked(page->列表框_显示组别->item(0));
    page->编辑框_试剂名称拼音->clear();
    page->编辑框_试剂名称拼音->setFocus(Qt::ActiveWindowFocusReason);
    // Used just in the failure text, to show what the grid held before the click.
    const int group_rows = page->高级表格_检索->row_count();

    QTest::mouseClick(page->编辑框_试剂名称拼音, Qt::LeftButton);
    QStringList names;
    for (int r = 1; r < page->高级表格_检索->row_count(); ++r) names << page->高级表格_检索->cell_text(r, 2);
    EXPECT_EQ(names, c.listed) << "group rows " << group_rows;
    settle();
  }
}

TEST_F(InboundPageTest, ALastReceiptThatCannotBeReadIsSaidAndProposesNoPrice) {
  // A leftover price that has to disappear. Were it to stay, it would look like the proposal for
  // the newly picked reagent.
  page->编辑框_单价->setText("9");
  // Renaming the table makes the read of the last receipt fail, while the reagent search, which
  // uses another table, still works.
  exec_ok(db(), "ALTER TABLE 试剂变动 RENAME TO 试剂变动_gone");
  desktop->messages.clear();
  page->编辑框_试剂名称拼音->setText("YGBMKY");
  EXPECT_EQ(page->编辑框_试剂名称->text(), "乙肝表面抗原");
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "数据库查询失败，请稍后重试！");
  EXPECT_EQ(desktop->messages[0].title, kTitle);
  EXPECT_EQ(page->编辑框_单价->text(), "");
}

TEST_F(InboundPageTest, OtherWindowsOpenOnlyWithTheirRight) {
  QStringList opened;
  page->open_partner_window = [&](const QString& tag) { opened << "partner:" + tag; };
  // This window is told its category and its opener through shared values, so they are recorded at
  // the moment it opens.
  page->open_lookup_field_window = [&] {
    opened << QString("lookup:%1:%2")
                  .arg(catalogue::catalogue_values().lookup_category)
                  .arg(catalogue::catalogue_values().lookup_opener);
  };
  page->open_reagent_editor_window = [&] { opened << "reagent editor"; };
  page->open_order_receiving_window = [&] { opened << "order receiving"; };
  struct Case {
    QPushButton* button;
    // Counted from 1, while the text is indexed from 0; position 29 is therefore character 28.
    int position;
    QString opens;
  };
  const Case cases[] = {
      {page->按钮_打开存放地点, 1, "lookup:5:主窗口"},
      {page->按钮_打开供应商, 2, "partner:供应商管理"},
      {page->按钮_打开试剂信息, 4, "reagent editor"},
      {page->按钮_订单转入库, 29, "order receiving"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opens.toStdString());
    QString rights(33, '1');
    rights[c.position - 1] = '0';
    core::session().current_permission_text = rights;
    // Reset so that the check below can show that a refused click leaves the shared values
    // untouched.
    catalogue::catalogue_values() = {};
    opened.clear();
    desktop->messages.clear();
    c.button->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(catalogue::catalogue_values().lookup_category, 0);
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
    EXPECT_EQ(desktop->messages[0].title, kTitle);

    // These rights are granted on "1" only: a text too short to hold the position refuses too.
    core::session().current_permission_text = rights.left(c.position - 1);
    c.button->click();
    EXPECT_TRUE(opened.isEmpty());

    core::session().current_permission_text = QString(33, '1');
    c.button->click();
    EXPECT_EQ(opened, QStringList{c.opens});
  }
}

TEST_F(InboundPageTest, UpgradeCodeInThePlaceBoxOpensTheUpgradeWindow) {
  std::vector<int> tabs;
  page->open_upgrade_window = [&](int tab) { tabs.push_back(tab); };
  page->组合框_存放地点->setFocus();
  // Everything but the last character must do nothing; the window opens when the code is complete,
  // and the box is then emptied.
  QTest::keyClicks(page->组合框_存放地点, "50823617");
  QApplication::processEvents();
  EXPECT_TRUE(tabs.empty());
  QTest::keyClicks(page->组合框_存放地点, "4");
  QApplication::processEvents();
  EXPECT_EQ(tabs, std::vector<int>{1});
  EXPECT_EQ(page->组合框_存放地点->currentText(), "");
  // An empty code in the installation settings opens nothing for an empty box.
  EXPECT_EQ(core::install_settings().upgrade_access_code, "508236174");
}

TEST_F(InboundPageTest, ListsFollowChangesAndGroupsListTheirReagents) {
  choose_supplier(1);
  // Written straight to the table, which tells the page nothing, so the change signal is emitted
  // by hand.
  exec_ok(db(), "INSERT INTO 供应商 (名称, 停用) VALUES ('丁公司', '使用中')");
  emit catalogue::catalogue_events().suppliers_changed();
  ASSERT_EQ(page->组合框_供应商->count(), 3);
  // The choice survives the reload although the list was filled anew with one more entry.
  EXPECT_EQ(page->组合框_供应商->currentText(), "乙公司");

  page->组合框_存放地点->setCurrentIndex(2);
  // The sequence number 0 puts the new place first and moves the chosen one from position 2 to 3.
  // The choice has to be kept by its text, not by its index.
  exec_ok(db(), "INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('5', '冷冻柜', 0)");
  // The window is replaced by one that does nothing; the page reads the places again once it
  // returns.
  page->open_lookup_field_window = [] {};
  page->按钮_打开存放地点->click();
  ASSERT_EQ(page->组合框_存放地点->count(), 4);
  EXPECT_EQ(page->组合框_存放地点->item_text(0), "冷冻柜");
  EXPECT_EQ(page->组合框_存放地点->currentText(), "冷藏柜");

  page->按钮_选择组别试剂->click();
  ASSERT_TRUE(page->列表框_显示组别->isVisible());
  ASSERT_EQ(page->列表框_显示组别->count(), 2);
  EXPECT_EQ(page->列表框_显示组别->item(1)->text(), "生化");
  page->列表框_显示组别->setCurrentRow(1);
  emit page->列表框_显示组别->itemClicked(page->列表框_显示组别->item(1));
  EXPECT_FALSE(page->列表框_显示组别->isVisible());
  // The heading and the one reagent of that group.
  EXPECT_EQ(page->高级表格_检索->row_count(), 2);
  EXPECT_EQ(page->高级表格_检索->cell_text(1, 2), "血糖试剂");
  EXPECT_EQ(page->标签_试剂信息->text(), " 生化共有1试剂记录。");
}

// A list that cannot be read is said, and a list read before stays rather than being emptied.
TEST_F(InboundPageTest, ListsThatCannotBeReadAreSaidAndKeepWhatTheyHeld) {
  choose_supplier(1);
  const auto expect_said = [&](const char* action) {
    SCOPED_TRACE(action);
    expect_read_failure_said();
  };
  desktop->messages.clear();
  exec_ok(db(), "ALTER TABLE 供应商 RENAME TO 供应商_gone");
  // The reload runs into the missing table; the two suppliers and the choice made above must still
  // be there afterwards.
  emit catalogue::catalogue_events().suppliers_changed();
  expect_said("the suppliers reloaded");
  EXPECT_EQ(page->组合框_供应商->count(), 2);
  EXPECT_EQ(page->组合框_供应商->currentText(), "乙公司");
  page->enter_page();
  expect_said("the page set up");
  // Put back before the next part, so that the reagent table is the one that cannot be read there.
  exec_ok(db(), "ALTER TABLE 供应商_gone RENAME TO 供应商");

  exec_ok(db(), "ALTER TABLE 试剂信息表 RENAME TO 试剂信息表_gone");
  page->按钮_选择组别试剂->click();
  expect_said("the groups");
  // This list had not been filled before, so there is nothing to keep and it stays empty.
  EXPECT_EQ(page->列表框_显示组别->count(), 0);
}

}  // namespace
