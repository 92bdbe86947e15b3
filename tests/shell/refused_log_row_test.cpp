// A usage-log row the database refuses fails its action, and only that one: once the log takes rows
// again, the next save of the same page in the main window goes through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/combo.h"
#include "receiving/inbound_page.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using namespace testing_support;

namespace {

class RefusedLogRowTest : public MainWindowFixture {
 protected:
  // The log refuses rows while its switch is on: a data change turns it off, nothing of the
  // schema changes.
  void make_log_refuse_while_switched_on() {
    ASSERT_TRUE(db().exec("CREATE TABLE log_switch (refusing INTEGER)"));
    ASSERT_TRUE(db().exec("INSERT INTO log_switch VALUES (1)"));
    if (db().is_postgresql()) {
      ASSERT_TRUE(
          db().exec("CREATE FUNCTION refuse_log() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                    "IF (SELECT refusing FROM log_switch) = 1 THEN RAISE EXCEPTION 'refused'; END IF; "
                    "RETURN NEW; END$$"));
      ASSERT_TRUE(
          db().exec("CREATE TRIGGER refuse_log BEFORE INSERT ON 用户操作信息 FOR EACH ROW "
                    "EXECUTE FUNCTION refuse_log()"));
    } else {
      ASSERT_TRUE(
          db().exec("CREATE TRIGGER refuse_log BEFORE INSERT ON 用户操作信息 "
                    "WHEN (SELECT refusing FROM log_switch) = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
  }
};

TEST_F(RefusedLogRowTest, TheSaveAfterARefusedLogRowGoesThrough) {
  seed_store(db());
  open_main_window();
  make_log_refuse_while_switched_on();
  receiving::InboundPage& page = *window->inbound_page();
  window->enter_page(window->标签_试剂入库);
  page.编辑框_有效期->setText("2018-03-11");
  page.选择框_必输批号->setChecked(false);
  page.组合框_供应商->setCurrentIndex(0);
  emit page.组合框_供应商->activated(0);
  page.编辑框_试剂名称拼音->setText("YGBMKY");  // a unique exact code picks the reagent
  page.编辑框_试剂批号->setText("B1");
  page.编辑框_数量->setText("3");
  page.编辑框_单价->setText("12.5");
  page.组合框_存放地点->setCurrentIndex(2);
  // A box on the screen runs the event loop until it is dismissed.
  desktop->on_message = [](const ShownMessage&) { QApplication::processEvents(); };
  const auto stored = [&] { return db().scalar("SELECT COUNT(*) FROM 试剂变动").toInt(); };

  page.超级按钮_确定入库->click();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_TRUE(desktop->messages[0].text.startsWith("软件使用日志无法写入数据库，本次操作未保存！"));
  EXPECT_EQ(desktop->messages[1].text, "很遗憾，试剂〖乙肝表面抗原〗入库失败！");
  EXPECT_EQ(stored(), 0);

  ASSERT_TRUE(db().exec("UPDATE log_switch SET refusing = 0"));
  desktop->messages.clear();
  page.超级按钮_确定入库->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "恭喜你，试剂〖 乙肝表面抗原 〗已成功入库！");
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(log_rows("试剂入库", "入库[乙肝表面抗原]3盒"), 1);
  desktop->on_message = {};
}

}  // namespace
