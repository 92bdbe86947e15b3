// What a cut cable left unread is read once the server answers: the order tree and the slip's list
// after a receipt that failed on the cut, and the new day's slip number of a page left open past
// midnight while the server was away (found without a word, as nobody asked for it).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "core/connection.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "order_line_entry.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "receiving/order_receiving_window.h"
#include "support/day_clock.h"
#include "support/failed_writes.h"
#include "support/fake_frame.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

constexpr int kCutMs = 2500;
// After the cable is back the window reads within a few seconds.
constexpr int kBackMs = 15000;

class ReadAgainAfterCutTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    seed_store(db());
  }
};

TEST_F(ReadAgainAfterCutTest, AReceiptFailedOnACutReadsTheTreeAndTheSlipAgain) {
  add_open_order_lines(db());
  // BEGIN, the first statement of the line's write (the check's read), its first INSERT.
  const struct {
    const char* moment;
    QByteArray sent;
    int occurrence;
  } moments[] = {{"at BEGIN", "BEGIN", 1}, {"at the check's read", "SELECT", 1}, {"at the first INSERT", "INSERT", 1}};
  for (const auto& m : moments) {
    SCOPED_TRACE(m.moment);
    FaultProxy cable(db().location(), kCutMs);
    ASSERT_TRUE(cable.ready());
    open_windows_through(cable);
    receiving::OrderReceivingWindow window;
    ASSERT_TRUE(window.connected());
    window.show();
    open_order_branch(window);
    window.树型框_订单->set_current_item(3);
    ASSERT_EQ(window.高级表格_订单转入库->row_count(), 4);
    fill_order_lines(window);
    window.按钮_入库前检查->click();
    desktop->messages.clear();
    // The question is answered before the cut: it comes with the lines' first write.
    desktop->on_message = [&](const ShownMessage& shown) {
      if (shown.text.startsWith("本次导入的订单试剂信息如下")) cable.cut_when_sent(m.sent, m.occurrence, false);
    };
    window.按钮_批量入库订单试剂->click();
    desktop->on_message = nullptr;
    EXPECT_TRUE(cable.was_cut());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 库存表").toInt(), 0);
    EXPECT_EQ(window.高级表格_订单转入库->row_count(), 4);
    // Back once the server answers: the open order's year, and the slip's (empty) list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.树型框_订单->count_items() > 1; }, kBackMs));
    EXPECT_FALSE(window.标签_已入库提示信息->text().isEmpty());
  }
}

TEST_F(ReadAgainAfterCutTest, MidnightDuringACutGivesTheNewDaysSlipNumberOnceTheServerAnswers) {
  struct Case {
    const char* page;
    std::function<QWidget*(FakeFrame&)> open;
    std::function<platform::DateBox*(QWidget*)> date;
    std::function<QLineEdit*(QWidget*)> number;
    QString tomorrows;
  };
  const Case cases[] = {
      {"试剂入库", [](FakeFrame& f) { return &show_entered_page<receiving::InboundPage>(f, 982, 540); },
       [](QWidget* p) { return static_cast<receiving::InboundPage*>(p)->日期框_入库时间; },
       [](QWidget* p) { return static_cast<receiving::InboundPage*>(p)->编辑框_入库单号; }, "[入]20170312-001"},
      {"试剂出库", [](FakeFrame& f) { return &show_entered_page<issuing::IssuingPage>(f, 982, 540); },
       [](QWidget* p) { return static_cast<issuing::IssuingPage*>(p)->日期框_出库; },
       [](QWidget* p) { return static_cast<issuing::IssuingPage*>(p)->编辑框_出库单号; }, "[出]20170312-001"},
      {"试剂报损", [](FakeFrame& f) { return &show_entered_page<issuing::LossPage>(f, 982, 540); },
       [](QWidget* p) { return static_cast<issuing::LossPage*>(p)->日期框_报损; },
       [](QWidget* p) { return static_cast<issuing::LossPage*>(p)->编辑框_报损单号; }, "[报]20170312-001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    desktop->clock = QDateTime(QDate(2017, 3, 11), QTime(23, 59, 30));
    look_at_the_day();  // the day before, again
    FaultProxy cable(db().location(), kCutMs);
    ASSERT_TRUE(cable.ready());
    open_windows_through(cable);
    platform::Database window_database;
    ASSERT_TRUE(core::open_database_connection(window_database, nullptr));
    FakeFrame frame(window_database);
    QWidget* page = c.open(frame);
    ASSERT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
    ASSERT_EQ(c.date(page)->date(), QDate(2017, 3, 11));

    cable.cut_when_sent({}, 1, false);
    desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5));
    look_at_the_day();
    EXPECT_EQ(c.date(page)->date(), QDate(2017, 3, 12));
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.number(page)->text() == c.tomorrows; }, kBackMs))
        << c.number(page)->text().toStdString();
    EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  }
}

}  // namespace
