// The temperature pages as a user works them: points added and renamed, a day's readings saved
// and corrected, the tree and the grid, and the monthly sheet.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/session.h"
#include "labels_climate/climate_data.h"
#include "labels_climate/climate_page.h"
#include "labels_climate/monthly_sheet.h"
#include "labels_climate/record_point_window.h"
#include "labels_climate/temperature_reading_window.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "platform/tree.h"
#include "support/day_clock.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace labels_climate;

namespace {

// Drives the windows and pages as a user would, against a seeded store and a session signed in to
// 生化. A test queues a handler for each modal window and an answer for each name prompt before the
// action that opens it; the handler then works the window's own controls. Messages are collected
// in order on the desktop, and the stored rows are checked afterwards. The desktop clock stands at
// 2017-03-11 until a test moves it.
class ClimatePageTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    StoreSeed seed(db());
    // 生化二组 is seeded ahead of 生化 on purpose: a choice made by matching the start of the name would
    // land on the wrong department.
    chemistry_two = int(seed.lookup(1, "生化二组", 1));
    chemistry = int(seed.lookup(1, "生化", 2));
    person = int(seed.lookup(2, "张三", 1));
    seed.lookup(2, "李四", 2);
    // The department page takes its department from the session, and the printed sheet takes its
    // title from the unit name, giving 某医院温度记录表.
    core::session().current_department_id = chemistry;
    core::session().current_department_name = "生化";
    core::session().unit_short_name = "某医院";
  }

  // The status is not looked at here, so the name given must be free in its department.
  int point(int department, const QString& name) { return add_record_point(db(), department, name, person).id; }

  // Returns void because ASSERT_EQ needs that. A failure leaves only this helper, not the test
  // that called it.
  void reading(int point_id, int department, const QDate& day, const QString& c1, const QString& recorder = {}) {
    Reading r;
    r.point_id = point_id;
    r.department_id = department;
    r.day = day;
    r.unit = "℃";
    r.c1 = c1;
    r.recorder = recorder;
    ASSERT_EQ(insert_reading(db(), r).status, ReadingStatus::Done);
  }

  // The index of the first item under `parent` (any depth) with the caption; -1 when none.
  static int find(const platform::Tree& tree, const QString& caption, int from = 0) {
    // The scan begins at `from` itself and runs to the end of the tree, so pass the index of an
    // opened parent to meet its items first. Indexes shift when an earlier item opens, so look
    // them up after opening.
    for (int i = from; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    return -1;
  }

  int chemistry = 0, chemistry_two = 0, person = 0;
};

TEST_F(ClimatePageTest, LeaderAddsPointsOfTheOwnDepartmentChosenByKey) {
  point(chemistry_two, "冰箱1");
  // The cast is to a reference, so a different window throws instead of being tested by mistake.
  desktop->modal_handlers.push_back([](QDialog& d) {
    auto& w = dynamic_cast<RecordPointWindow&>(d);
    EXPECT_EQ(w.windowTitle(), "记录点编辑");
    EXPECT_FALSE(w.组合框_工作部门->isEnabled());
    EXPECT_EQ(w.组合框_工作部门->currentText(), "生化");  // not the prefix match 生化二组
    // Four clicks give four messages in order: no name, no responsible person, added, duplicate.
    // Each click mends just the first complaint, which shows that the name is checked before the
    // person.
    w.按钮_保存新增->click();
    w.编辑框1->setText("冰箱1");
    w.按钮_保存新增->click();
    w.组合框_责任人->set_current_index(0);
    w.按钮_保存新增->click();
    w.按钮_保存新增->click();  // the inputs stay: now a duplicate
  });
  open_record_point_window(RecordPointOpener::Department, nullptr);
  ASSERT_EQ(desktop->messages.size(), 4u);
  EXPECT_EQ(desktop->messages[0].text, "请填写记录点的名称，为便于识别建议格式：工作部门-XXX！");
  EXPECT_EQ(desktop->messages[1].text, "请选择记录点责任人！");
  EXPECT_EQ(desktop->messages[2].text, "记录点[冰箱1]添加成功！");
  EXPECT_EQ(desktop->messages[2].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[2].flags, platform::kIconInformation);
  EXPECT_EQ(desktop->messages[3].text, "[生化]中已存在名称为[ 冰箱1 ]的记录点，请使用其它名称！");
  EXPECT_EQ(desktop->messages[3].flags, platform::kIconError);
  EXPECT_EQ(department_record_points(db(), chemistry).size(), 1u);

  // Cleared so that index 0 below is the second window's first message.
  desktop->messages.clear();
  desktop->modal_handlers.push_back([](QDialog& d) {
    auto& w = dynamic_cast<RecordPointWindow&>(d);
    EXPECT_TRUE(w.组合框_工作部门->isEnabled());
    // Opened from the main page, the window proposes no department. The name is empty as well, so
    // the message shows that the department is asked for first.
    EXPECT_EQ(w.组合框_工作部门->current_index(), -1);
    w.按钮_保存新增->click();
  });
  open_record_point_window(RecordPointOpener::Main, nullptr);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "请选择记录点所在工作部门！");
}

TEST_F(ClimatePageTest, TodaysReadingSavedTwiceStaysOneRowAndAStoredDayOpensForCorrection) {
  const int fridge = point(chemistry, "冰箱1");
  // Recorded by a person whose lookup value has gone since (as the old program allowed).
  StoreSeed(db()).lookup(2, "离职者", 9);
  reading(fridge, chemistry, QDate(2017, 3, 1), "5", "离职者");
  // The person is deleted only after the reading is stored, leaving a recorder name in the row
  // that the choices no longer offer.
  exec_ok(db(), "DELETE FROM 试剂基础设置 WHERE 内容 = '离职者'");
  // The unit differs from the ℃ proposed for new readings, so the window must take it from the
  // stored row. No WHERE is needed, as the table holds one row at this point.
  db().exec("UPDATE 记录数据表 SET 单位 = 'F'");
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<TemperatureReadingWindow&>(d);
    EXPECT_EQ(w.windowTitle(), "温度记录");
    EXPECT_FALSE(w.editing());
    EXPECT_EQ(w.按钮1->text(), "保存新增");
    EXPECT_EQ(w.编辑框_温度单位->text(), "℃");
    EXPECT_EQ(w.日期框1->date(), QDate(2017, 3, 11));
    EXPECT_EQ(w.标签_监控点名称->text(), "冰箱1");
    EXPECT_EQ(w.标签_工作部门->text(), "生化");
    EXPECT_EQ(w.组合框_记录人员->current_index(), -1);
    w.编辑框_冷藏上->setText("4");
    // Index 1 is 李四, the second person seeded.
    w.组合框_记录人员->set_current_index(1);
    w.按钮1->click();
    // The first save turns the window to correcting, so the next click updates the same row
    // instead of adding the day again.
    EXPECT_EQ(w.按钮1->text(), "保存修改");
    w.编辑框_冷冻下->setText("-18");
    w.按钮1->click();
    // A stored day: its values, its own unit, no recorder for a name no longer listed.
    w.日期框1->set_date(QDate(2017, 3, 1));
    // Called directly after the date is set, so the chosen day's reading is loaded before the
    // checks.
    w.reading_date_changed();
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.编辑框_冷藏上->text(), "5");
    EXPECT_EQ(w.编辑框_温度单位->text(), "F");
    EXPECT_EQ(w.组合框_记录人员->current_index(), -1);
    w.编辑框_冷藏上->setText(QString(11, QLatin1Char('1')));  // the box holds what C1 holds
    EXPECT_EQ(w.编辑框_冷藏上->text(), QString(10, QLatin1Char('1')));
    w.按钮1->click();
  });
  open_temperature_reading_window(fridge, desktop->clock, 0, nullptr);
  // One message for each of the three saves: today added, today corrected, 1 March corrected.
  ASSERT_EQ(desktop->messages.size(), 3u);
  EXPECT_EQ(desktop->messages[0].text, "温度和湿度信息保存成功");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示");
  EXPECT_EQ(desktop->messages[1].text, "温度湿度资料修改成功！");
  EXPECT_EQ(desktop->messages[1].title, "禾檀软件");
  EXPECT_EQ(desktop->messages[2].text, "温度湿度资料修改成功！");
  const std::optional<Reading> today = day_reading(db(), fridge, chemistry, QDate(2017, 3, 11));
  ASSERT_TRUE(today);
  // The upper 冷藏 box is stored in C1 and the lower 冷冻 box in D2; both saves of today ended up in
  // this row.
  EXPECT_EQ(today->c1 + "|" + today->d2 + "|" + today->recorder + "|" + today->unit, "4|-18|李四|℃");
  // Two rows: the one of 1 March and today's.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 记录数据表").toInt(), 2);
  EXPECT_EQ(day_reading(db(), fridge, chemistry, QDate(2017, 3, 1))->c1, QString(10, QLatin1Char('1')));
}

// Two reading windows opened on the same point and day: the second save is refused with a
// reason instead of adding the day twice, and its typed values then correct the stored row.
TEST_F(ClimatePageTest, TwoWindowsSavingOneDayLeaveOneRowAndTheSecondCorrectsIt) {
  const int fridge = point(chemistry, "冰箱1");
  // Both windows are built before either saves, so both take the day to be free and start out
  // adding.
  TemperatureReadingWindow first(fridge, desktop->clock, 0), second(fridge, desktop->clock, 0);
  ASSERT_TRUE(first.connected() && second.connected());
  first.编辑框_冷藏上->setText("4");
  second.编辑框_冷藏上->setText("6");
  first.按钮1->click();
  second.按钮1->click();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].text, "温度和湿度信息保存成功");
  EXPECT_EQ(desktop->messages[1].text,
            "这一天的温度记录已由别处保存，不能再新增一条！若要以本窗口填写的数据更正它，请再点〖保存修改〗。");
  EXPECT_EQ(desktop->messages[1].flags, platform::kIconWarning);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 记录数据表").toInt(), 1);
  // The refused save must leave the first window's value alone.
  EXPECT_EQ(day_reading(db(), fridge, chemistry, QDate(2017, 3, 11))->c1, "4");
  // After the refusal the second window has switched to correcting and still holds the typed 6, so
  // one more click is enough to overwrite the 4.
  EXPECT_EQ(second.按钮1->text(), "保存修改");
  EXPECT_EQ(second.编辑框_冷藏上->text(), "6");
  second.按钮1->click();
  EXPECT_EQ(desktop->last_message(), "温度湿度资料修改成功！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 记录数据表").toInt(), 1);
  EXPECT_EQ(day_reading(db(), fridge, chemistry, QDate(2017, 3, 11))->c1, "6");
}

// A point's reading opened from the folder proposes today, and left open past midnight the new
// day, keeping what was typed; a day the leader chose stays.
TEST_F(ClimatePageTest, TodaysReadingFollowsMidnightKeepingWhatWasTyped) {
  const int fridge = point(chemistry, "冰箱1");
  FakeFrame frame(db());
  platform::PrintTable table;
  ClimatePage page(frame, table, ClimatePage::Kind::Department);
  page.enter_page();
  // The folder has to be filled before its item 0 can be clicked below.
  page.fill_record_point_folder();
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<TemperatureReadingWindow&>(d);
    EXPECT_EQ(w.日期框1->date(), QDate(2017, 3, 11));
    // Key events imitate a user typing, which setText would not.
    QTest::keyClicks(w.编辑框_冷藏上, "4");
    // Five seconds past midnight; the look at the day then moves the proposed date from the 11th
    // to the 12th.
    desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5));
    look_at_the_day();
    EXPECT_EQ(w.日期框1->date(), QDate(2017, 3, 12));
    EXPECT_EQ(w.编辑框_冷藏上->text(), "4");
    w.按钮1->click();

    // Sets the date through the inner editor, as a user's choice. The 11th is no longer today, and
    // the next midnight must not replace it with the 13th.
    w.日期框1->editor()->setDateTime(QDateTime(QDate(2017, 3, 11), QTime(0, 0)));
    desktop->clock = QDateTime(QDate(2017, 3, 13), QTime(0, 0, 5));
    look_at_the_day();
    EXPECT_EQ(w.日期框1->date(), QDate(2017, 3, 11));
  });
  page.bar_item_clicked(1, 0);
  // An empty queue proves that the click opened the window; without this the checks inside the
  // handler could be skipped unnoticed.
  EXPECT_TRUE(desktop->modal_handlers.empty());
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "温度和湿度信息保存成功");
  // The reading lies under the new day, although the window was opened on the day before.
  const std::optional<Reading> saved = day_reading(db(), fridge, chemistry, QDate(2017, 3, 12));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->c1, "4");
}

TEST_F(ClimatePageTest, MainPageTreeGridFolderAndRename) {
  const int a = point(chemistry, "冰箱A");
  const int b = point(chemistry, "冰箱B");
  point(chemistry_two, "冰箱C");
  // The two March readings go in with the later day first, and 2016 adds a second year the March
  // listing must leave out.
  reading(a, chemistry, QDate(2017, 3, 9), "a9");
  reading(b, chemistry, QDate(2017, 3, 2), "b2");
  reading(a, chemistry, QDate(2016, 7, 1), "old");
  FakeFrame frame(db());
  platform::PrintTable table;
  ClimatePage page(frame, table, ClimatePage::Kind::Main);
  page.enter_page();
  EXPECT_EQ(frame.selected_label, "标签_温度湿度");
  EXPECT_EQ(frame.shown_tab, 7);

  platform::Tree& tree = *page.树型框_温度监控;
  ASSERT_EQ(tree.child_count(0), 1);  // 生化二组 has no readings
  const int department = find(tree, "生化");
  // Each level is opened before its children are searched for, since a level's items are read when
  // it opens.
  tree.open_item(department);
  const int year = find(tree, "2017年", department);
  tree.open_item(year);
  const int month = find(tree, "3月", year);
  tree.open_item(month);
  EXPECT_EQ(tree.child_count(month), 2);
  tree.set_current_item(month);
  platform::Grid& grid = *page.高级表格_温度监控;
  // Two header rows and two readings.
  ASSERT_EQ(grid.row_count(), 4);
  // Number, date, C1 and point name joined: 1, 2017-03-02, b2, 冰箱B. The earlier day comes first.
  EXPECT_EQ(grid.cell_text(2, 0) + grid.cell_text(2, 1) + grid.cell_text(2, 2) + grid.cell_text(2, 8),
            "12017-03-02b2冰箱B");
  // Column 9 carries the point's id, which tells which point a row belongs to.
  EXPECT_EQ(grid.cell_text(3, 9), QString::number(a));
  EXPECT_EQ(page.标签_温度监控->text(), "  2017年3月共有2温度记录。");
  // Choosing a point under the month narrows the grid to its single reading: two header rows and
  // one more.
  tree.set_current_item(find(tree, "冰箱A", month));
  EXPECT_EQ(grid.row_count(), 3);
  EXPECT_EQ(page.标签_温度监控->text(), "  2017年3月-[冰箱A]共有1温度记录。");

  // A reading row opens its day in the reading window.
  grid.select_cell(2, 1);
  desktop->modal_handlers.push_back([](QDialog& d) {
    auto& w = dynamic_cast<TemperatureReadingWindow&>(d);
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.编辑框_冷藏上->text(), "a9");
  });
  page.open_reading_from_grid();
  EXPECT_TRUE(desktop->modal_handlers.empty());

  // A year has no listing of its own, so the grid falls back to its header rows and the label asks
  // for a month or point.
  tree.set_current_item(year);
  EXPECT_EQ(grid.row_count(), 2);
  EXPECT_EQ(page.标签_温度监控->text(), "  准备就绪，请选择记录点下的月份或记录点名称即可查看数据！");

  ClimateRollUpMenu& menu = *page.卷帘式菜单_温度;
  // The folder is opened, left and opened again: the points must still be listed once, three items
  // and not six.
  menu.setCurrentIndex(1);
  menu.setCurrentIndex(0);
  menu.setCurrentIndex(1);
  // By department, then by point, in pinyin order.
  ASSERT_EQ(menu.item_count(1), 3);
  EXPECT_EQ(menu.item_caption(1, 0), "生化-冰箱A");
  EXPECT_EQ(menu.item_caption(1, 1), "生化-冰箱B");
  EXPECT_EQ(menu.item_caption(1, 2), "生化二组-冰箱C");

  desktop->input_answers.push_back(QString("冷柜B"));
  // Folder 1, item 1 is 冰箱B; a right click asks for its new name and takes the queued answer.
  page.bar_item_right_clicked(1, 1);
  EXPECT_EQ(menu.item_caption(1, 1), "生化-冷柜B");
  EXPECT_EQ(desktop->last_message(), "记录点名称修改成功！");
  desktop->input_answers.push_back(QString("冰箱C"));  // 冰箱C is 生化二组's: still free in 生化
  page.bar_item_right_clicked(1, 1);
  EXPECT_EQ(record_point(db(), b)->name, "冰箱C");
  // The point already bears this name, and giving it again is refused as a duplicate.
  desktop->input_answers.push_back(QString("冰箱C"));
  page.bar_item_right_clicked(1, 1);
  EXPECT_EQ(desktop->last_message(), "模块名称为[ 冰箱C ]记录点名称已存在，不能重复添加！");
  desktop->input_answers.push_back(QString(""));
  page.bar_item_right_clicked(1, 1);
  EXPECT_EQ(desktop->last_message(), "请填写记录点的名称，为便于识别建议格式：工作部门-XXX！");
  // Neither the duplicate nor the empty answer changed the stored name.
  EXPECT_EQ(record_point(db(), b)->name, "冰箱C");
}

TEST_F(ClimatePageTest, BlankSheetHasOneLinePerDayOfTheCurrentMonth) {
  FakeFrame frame(db());
  platform::PrintTable table;
  ClimatePage page(frame, table, ClimatePage::Kind::Main);
  page.page_setup();
  // Without the blank-sheet box ticked there must be readings in the grid, so printing is refused.
  page.按钮_打印温度记录表->click();
  EXPECT_EQ(desktop->last_message(), "表格中没有可打印的温度记录数据，无法执行打印操作！");
  page.选择框_本月空白报表->setChecked(true);
  // The line count follows the clock's month: 29 for February of the leap year 2016, 28 a year
  // later, then 30 and 31. The last two dates are month ends.
  for (const auto& [day, lines] : {std::pair{QDate(2016, 2, 3), 29}, {QDate(2017, 2, 3), 28}, {QDate(2017, 4, 30), 30},
                                   {QDate(2017, 12, 31), 31}}) {
    desktop->clock = QDateTime(day, QTime(9, 0));
    page.print_temperature_sheet();
    ASSERT_EQ(table.print_table_row_count(), 4 + lines) << day.toString().toStdString();
    // Four heading rows come before day 1, so day n stands in row 4 + n; for February 2016 the
    // last is row 33, with its number filled in and its reading left empty.
    EXPECT_EQ(table.cell(4 + lines, 1).text, QString::number(lines));
    EXPECT_EQ(table.cell(4 + lines, 2).text, "");
  }
  EXPECT_EQ(table.cell(1, 1).text, "某医院温度记录表");
  const QString wide(QChar(0x3000));
  // A blank sheet leaves the department and point open, with ideographic spaces (U+3000) holding
  // the room for them.
  EXPECT_EQ(table.cell(2, 1).text, "   记录部门：" + QString(7, ' ') + wide.repeated(6) + "    记录点：" + wide.repeated(2));
  EXPECT_EQ(table.header_row_count(), 4);
  EXPECT_EQ(table.get_print_settings().scale, -1);
}

TEST_F(ClimatePageTest, ReadingsThatCannotBeReadAreSaidNotShownAsNone) {
  const int a = point(chemistry, "冰箱A");
  reading(a, chemistry, QDate(2017, 3, 2), "2", "张三");
  FakeFrame frame(db());
  platform::PrintTable table;
  ClimatePage page(frame, table, ClimatePage::Kind::Department);
  page.enter_page();
  platform::Tree& tree = *page.树型框_温度监控;
  const int year = find(tree, "2017年");
  tree.open_item(year);
  const int month = find(tree, "3月", year);
  // The tree is opened first, while the table still exists; renaming it then makes each later read
  // of readings fail.
  ASSERT_TRUE(db().exec("ALTER TABLE 记录数据表 RENAME TO 记录数据表_gone"));
  // The trace names the action in a failure report, because the check itself sits in a shared
  // helper.
  const auto expect_said = [&](const char* action) {
    SCOPED_TRACE(action);
    expect_read_failure_said();
  };
  tree.set_current_item(month);
  expect_said("a month's readings");
  EXPECT_EQ(page.高级表格_温度监控->row_count(), 2);  // the two header rows
  // Closing and reopening the year makes the tree read its months anew.
  tree.collapseItem(tree.item_at(year));
  tree.open_item(year);
  expect_said("a year's months");
  page.enter_page();
  expect_said("the years");
  // Only the root is left: entering the page rebuilds the tree, and no year could be read.
  EXPECT_EQ(tree.count_items(), 1);
}

TEST_F(ClimatePageTest, DepartmentSheetPrintsTheGridWithPointNames) {
  const int a = point(chemistry, "冰箱A");
  const int other = point(chemistry_two, "他组冰箱");
  reading(a, chemistry, QDate(2017, 3, 2), "2", "张三");
  reading(a, chemistry, QDate(2017, 3, 1), "1");
  // Same month but another department, so it must appear neither in the grid nor on the sheet.
  reading(other, chemistry_two, QDate(2017, 3, 1), "x");
  FakeFrame frame(db());
  platform::PrintTable table;
  ClimatePage page(frame, table, ClimatePage::Kind::Department);
  page.enter_page();
  EXPECT_EQ(frame.selected_label, "标签_温度记录");
  platform::Tree& tree = *page.树型框_温度监控;
  EXPECT_EQ(tree.item_caption(0), "生化温度湿度监控");
  // On the department page the years hang directly under the root, with no department level
  // between.
  const int year = find(tree, "2017年");
  tree.open_item(year);
  const int month = find(tree, "3月", year);
  tree.set_current_item(month);
  EXPECT_EQ(page.高级表格_温度监控->row_count(), 4);

  page.print_temperature_sheet();
  // The grid's four rows come after a title row and a caption row, so the first reading stands in
  // row 5.
  ASSERT_EQ(table.print_table_row_count(), 6);
  EXPECT_EQ(table.cell(2, 1).text, "   记录部门:生化             打印时间：2017-03-11");
  // The reading of the 1st leads although it was stored second. Table columns count from 1 and the
  // list from 0, hence c - 1.
  const QStringList first{"1", "2017-03-01", "1", "", "", "", "℃", "", "冰箱A"};
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(table.cell(5, c).text, first[c - 1]) << c;
  EXPECT_EQ(table.cell(6, 8).text, "张三");

  tree.open_item(month);
  tree.set_current_item(find(tree, "冰箱A", month));
  page.print_temperature_sheet();
  // With a single point chosen, the caption also names that point; the point column stays on the
  // sheet.
  EXPECT_EQ(table.cell(2, 1).text, "   记录部门:生化          记录点：冰箱A          打印时间：2017-03-11");
  EXPECT_EQ(table.cell(3, 9).text, "记录点");
  EXPECT_EQ(table.cell(4, 4).text, "下午");

  QTemporaryDir dir;
  const QString pdf = dir.filePath("sheet.pdf");
  ASSERT_TRUE(table.render_to_pdf(pdf));
  QProcess p;
  // Needs pdftotext on the path; if it cannot start, the wait returns false and the test fails.
  // The last "-" sends the text to standard output, where it is read back.
  p.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("某医院温度记录表")) << text.toStdString();
  EXPECT_TRUE(text.contains("冰箱A")) << text.toStdString();
}

}  // namespace
