/*
 * These tests take columns, indexes or tables out of a fresh test database, run an upgrade step on
 * it, and check what the step reports and what it leaves in the data. A step speaks through two
 * callbacks, one for log lines and one for message boxes, which the fixture collects so that they
 * can be compared in order. Several tests run a step twice, since it must cope with a database
 * that already has its changes. The last test goes through the window's buttons instead.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "admin/database_upgrade_window.h"
#include "admin/upgrade_data.h"
#include "schema/schema.h"
#include "support/catalogue.h"
#include "support/fixture.h"

namespace {

// Fields stand in the order the message callback passes them. The defaulted comparison lets whole
// lists of boxes be compared, so a wrong icon or title fails a test as a wrong text does.
struct Box {
  QString text;
  int icon;
  QString title;
  bool operator==(const Box&) const = default;
};

class UpgradeTest : public testing_support::AppFixture {
 protected:
  // Makes the test's database look like one of an older release.
  void drop_column(const QString& table, const QString& column) {
    // SQLite refuses to drop a column that an index uses. Every index listed for the table goes,
    // not only those on this column, and none is put back here.
    drop_indexes(table);
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column))) << db().last_error().toStdString();
  }
  void drop_table(const QString& table) {
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE %1").arg(table)));
  }
  void drop_indexes(const QString& table) {
    for (const QString& n : testing_support::table_index_names(db(), table)) ASSERT_TRUE(db().exec("DROP INDEX " + n));
  }
  void run(int step) {
    // Emptied first, so after a second run both lists hold that run's output alone.
    lines.clear();
    boxes.clear();
    admin::UpgradeOutput out{[this](const QString& l) { lines << l; },
                             [this](const QString& t, int i, const QString& title) { boxes.push_back({t, i, title}); }};
    admin::run_upgrade_step(db(), step, out);
  }
  QStringList lines;
  std::vector<Box> boxes;
};

// The two titles differ only in their last character, a full-width colon here and an ASCII one
// below. Boxes are compared exactly, so they cannot be swapped.
const QString kTip = QStringLiteral("禾檀软件友情提示：");
const QString kTipAscii = QStringLiteral("禾檀软件友情提示:");

// Needs no database: it only asks that each table and column pair the steps add has a non-empty
// SQLite definition.
TEST(UpgradeSteps, EveryColumnTheyAddIsOneTheProgramDescribes) {
  for (const auto& [table, column] : admin::upgrade_step_columns())
    EXPECT_FALSE(schema::column_definition_sql(table, column, platform::Engine::SQLite).isEmpty()) << table.toStdString() << "." << column.toStdString();
}

TEST_F(UpgradeTest, StepOneAddsWhatIsMissingAndASecondRunOnlyReports) {
  drop_column("供应商", "组织机构");
  drop_column("厂商", "停用");
  drop_column("试剂基础设置", "序号");
  drop_column("试剂信息表", "测试");
  drop_table("关联");
  // Inserted while 停用 is missing, so the step must give this old row its value, 使用中, after adding
  // the column.
  ASSERT_TRUE(db().exec("INSERT INTO 厂商 (名称) VALUES ('老厂商')"));
  // Cut to a single character; the step must bring it to a string of 33 ones.
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 权限 = '1' WHERE ID = 1"));

  run(1);
  // The order counts as well as the texts. 厂商.停用 and 试剂基础设置.序号 give two lines each, one for the
  // column and one for filling it, which makes 15 in all.
  EXPECT_EQ(lines, (QStringList{
                       "[供应商]表--[停用]已存在，无需升级",
                       "[供应商]表--[组织机构]添加成功",
                       "[供应商]表--[法人营业执照]已存在，无需升级",
                       "[供应商]表--[税务登记]已存在，无需升级",
                       "[供应商]表--[器械许可]已存在，无需升级",
                       "[供应商]表--[序号]已存在，无需升级",
                       "[厂商]表--[停用]添加成功",
                       "[厂商]表--[停用]赋值成功",
                       "[试剂基础设置]表--[序号]升级成功",
                       "[试剂基础设置]表--[序号]赋值成功",
                       "[试剂信息表]表--[测试]添加成功",
                       "[订单明细]表--已存在无需要创建！",
                       "[关联]表--创建升级成功！",
                       "[模块名称]表--已存在无需要创建！",
                       "[管理员权限]升级成功！",
                   }));
  EXPECT_EQ(boxes, (std::vector<Box>{{"数据库基础设置数据表升级成功！", platform::kIconInformation, "禾檀软件工作室"},
                                     {"订单明细表已存在无需创建！", platform::kIconError, kTipAscii},
                                     {"关联表创建成功！", platform::kIconInformation, kTip},
                                     {"模块名称表已存在无需创建！", platform::kIconError, kTipAscii}}));
  EXPECT_EQ(db().scalar("SELECT 停用 FROM 厂商 WHERE 名称 = '老厂商'").toString(), "使用中");
  EXPECT_EQ(db().scalar("SELECT 权限 FROM 用户名称及权限 WHERE ID = 1").toString(), QString(33, '1'));
  // The lookup rows are numbered in stored order, categories included.
  EXPECT_EQ(testing_support::joined_texts(db(), "SELECT 序号 FROM 试剂基础设置 ORDER BY 试剂基础设置ID"),
            "1,2,3,4,5");

  run(1);
  for (const QString& line : lines)
    EXPECT_TRUE(line.endsWith("已存在，无需升级") || line.endsWith("已存在无需要创建！") || line == "[管理员权限]升级成功！")
        << line.toStdString();
  // The two 赋值成功 lines are gone because nothing was added that needs filling: 15 - 2 = 13.
  EXPECT_EQ(lines.size(), 13);
  EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(UpgradeTest, StepFourKindsOrderLinesByTheirSupplierAndKeepsSupplierPaths) {
  drop_column("订单明细", "订单类型");
  drop_column("供应商", "序号");
  // One order has supplier 0 and the other supplier 3. The step must make the first type 2 and the
  // second type 1, hence "2,1" in the order of 订单号.
  ASSERT_TRUE(db().exec("INSERT INTO 订单明细 (订单号, 供应商ID) VALUES ('A', 0), ('B', 3)"));
  // 组织机构 is already present, so the path stored in it must come through the step unchanged.
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称, 组织机构) VALUES ('华东', '/证照/华东.jpg')"));

  run(4);
  // Four lines come before these three. Adding the column has to precede both fills, which write
  // to it.
  EXPECT_EQ(lines.mid(4, 3), (QStringList{"[订单明细]表--[订单类型]添加成功", "[订单明细]表--[订单类型]无供应商订单赋值成功",
                                          "[订单明细]表--[订单类型]有供应商订单赋值成功"}));
  EXPECT_TRUE(lines.contains("[供应商]表--[序号]添加成功"));
  EXPECT_TRUE(lines.contains("[供应商]表--[组织机构]已存在，无需升级"));
  EXPECT_EQ(testing_support::joined_texts(db(), "SELECT 订单类型 FROM 订单明细 ORDER BY 订单号"), "2,1");
  EXPECT_EQ(db().scalar("SELECT 组织机构 FROM 供应商 WHERE 名称 = '华东'").toString(), "/证照/华东.jpg");
  EXPECT_EQ(boxes.front(), (Box{"供应商证照信息升级成功!", platform::kIconInformation, kTipAscii}));
}

TEST_F(UpgradeTest, StepTenFillsDepartmentsAndCreatesThePrintSettingsWithTheirRows) {
  drop_column("试剂变动", "库存部门ID");
  drop_column("试剂变动", "申领入库");
  drop_table("报表打印设置");
  const qint64 lab = db().insert("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('1', '检验科', 1)");
  // Same department, different 变动标志. Only the '2' row is to receive the department's ID; the '1'
  // row stays null.
  ASSERT_TRUE(db().exec("INSERT INTO 试剂变动 (认领部门, 变动标志) VALUES ('检验科', '2'), ('检验科', '1')"));

  run(10);
  EXPECT_TRUE(lines.contains("[试剂变动]表--[库存部门ID]添加成功"));
  EXPECT_EQ(lines.count("[试剂变动]表--[库存部门ID]赋值成功"), 1);
  EXPECT_TRUE(lines.contains("[试剂变动]表--[申领入库]赋值成功"));
  EXPECT_TRUE(lines.contains("[报表打印设置]表--创建升级成功！"));
  EXPECT_TRUE(lines.contains("[试剂信息表]表--[厂商ID]修改成功"));
  // COALESCE turns a null into 'x', so an unfilled row shows in the joined text: the ID of 检验科,
  // then x.
  EXPECT_EQ(testing_support::joined_texts(db(), "SELECT COALESCE(CAST(库存部门ID AS TEXT), 'x') FROM 试剂变动 ORDER BY 变动ID"),
            QString::number(lab) + ",x");
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 报表打印设置").toInt(), 6);

  run(10);
  // Unlike step one, this step does not mention the two columns at all once they exist.
  for (const QString& line : lines) EXPECT_FALSE(line.contains("库存部门ID") || line.contains("申领入库")) << line.toStdString();
}

TEST_F(UpgradeTest, ACreationThatFailsForAnotherReasonSaysWhy) {
  drop_table("用户操作信息");
  // The table must be dropped before this, while the database still takes writes.
  ASSERT_TRUE(testing_support::set_read_only(db(), true));
  run(3);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("[用户操作信息]表--创建失败：")) << lines[0].toStdString();
  // The line must carry the database's own reason, not just say that the creation failed.
  EXPECT_TRUE(lines[0].contains(testing_support::read_only_error_word(db()))) << lines[0].toStdString();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, platform::kIconError);
  ASSERT_TRUE(testing_support::set_read_only(db(), false));
  // The same step succeeds once writing is allowed again, so the failed run left nothing in its
  // way.
  run(3);
  EXPECT_EQ(lines, QStringList{"[用户操作信息]表--创建升级成功！"});
}

TEST_F(UpgradeTest, TheWindowRunsAStepFromItsButtonAndChangesOfTypeNeedTheColumn) {
  drop_column("订单明细", "到货数量");
  admin::DatabaseUpgradeWindow w(nullptr, 0);
  ASSERT_TRUE(w.connected());
  EXPECT_EQ(w.高级选择夹1->currentIndex(), 0);
  EXPECT_EQ(w.windowTitle(), "数据库升级");
  QPushButton* step6 = w.findChild<QPushButton*>("按钮2");
  ASSERT_NE(step6, nullptr);
  EXPECT_EQ(step6->text(), "6、4.1-4.2--升级证件效期");
  step6->click();
  // The column is missing, so its type cannot be changed. The text box gathers the lines of all
  // clicks, which is why the tests look at its end or search within it.
  EXPECT_TRUE(w.编辑框1->toPlainText().endsWith("[订单明细]表--[到货数量]修改失败\n"));
  w.step_buttons[3]->click();  // step 4 adds 到货数量
  EXPECT_TRUE(w.编辑框1->toPlainText().contains("[订单明细]表--[到货数量]添加成功\n"));
  // Being the first message, it also shows that the failed click on step 6 raised no box before
  // it.
  EXPECT_EQ(desktop->messages.front().text, "供应商证照信息升级成功!");
  step6->click();
  EXPECT_TRUE(w.编辑框1->toPlainText().endsWith("[订单明细]表--[到货数量]修改成功\n"));
  // The second constructor argument chooses the tab the window opens on.
  EXPECT_EQ(admin::DatabaseUpgradeWindow(nullptr, 1).高级选择夹1->currentIndex(), 1);
}

}  // namespace
