/*
 * Checks what a newly made database holds, how its keys and names behave, and how a start and an
 * open treat the files on disk. The tests on SchemaTest use the database the fixture gives through
 * db() and compare it with lists written out here, so a change to the schema or the default rows
 * needs the matching change in these lists. The last two tests do without the fixture and work in
 * temporary directories of their own: one runs a first start and opens the database it made, the
 * other offers files that open() must refuse.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/installation.h"
#include "platform/cipher.h"
#include "platform/database.h"
#include "schema/schema.h"
#include "support/catalogue.h"
#include "support/fixture.h"

using testing_support::AppFixture;

namespace {

QStringList columns_of(platform::Database& db, const QString& table) { return testing_support::table_columns(db, table); }

}  // namespace

class SchemaTest : public AppFixture {};

TEST_F(SchemaTest, NewDatabaseHasEveryTableWithItsColumnsInOrder) {
  // The columns are joined by single spaces and compared as one string, so a missing, extra,
  // renamed or moved column fails.
  const std::vector<std::pair<QString, QString>> expected = {
      {"试剂信息表",
       "试剂ID 试剂名称 拼音代码 规格 单位 组别 厂商ID 批准文号 条形码 停用 下限 上限 测试 条码输出 注册证 登记表 "
       "证书效期 注册证号 招标编码 拼音排序"},
      {"试剂变动",
       "变动ID 变动标志 单号 发票号 登记日期 试剂ID 批号 有效期 数量 单价 供应商ID 操作者ID 存放地点 厂家ID 认领部门 "
       "认领人 报损原因 入库ID 库存部门ID 申领入库 外包装 内包装 验收 最低温 最高温 记录仪文件"},
      {"库存表", "库存ID 试剂ID 批号 有效期 数量 单价 存放地点 供应商ID 入库ID"},
      {"供应商",
       "供应商ID 名称 拼音代码 地址 电话 传真 联系人 邮政编码 电子邮件 主页 全称 停用 组织机构 法人营业执照 税务登记 "
       "器械许可 序号 组织效期 法人效期 税务效期 经许效期"},
      {"厂商",
       "厂商ID 名称 拼音代码 地址 电话 传真 联系人 邮政编码 电子邮件 主页 全称 停用 组织机构 法人营业执照 生产许可证 "
       "经营许可证 组织效期 营业效期 生许效期 经许效期"},
      {"试剂基础设置", "试剂基础设置ID FID 内容 序号"},
      {"用户名称及权限", "ID 用户 密码 权限 权限级别 工作部门 工作部门ID"},
      {"KZXX", "ID DWMC DWJC BFCK JSCK YJDM TXTS"},
      {"运行信息", "ID 内容"},
      {"订单明细",
       "ID 下单时间 供应商ID 下单人员 试剂ID 库存量 拟采购量 单价 转入库 序号 发票号 批号 有效期 订单号 审核 审核人 "
       "审核时间 到货数量 订单类型"},
      {"关联", "ID 试剂ID 测试 模块ID"},
      {"模块名称", "ID 名称 模块类型 生成人员"},
      {"部门库存", "ID 部门ID 试剂ID 批号 有效期 数量 单价 出库ID"},
      {"部门试剂变动", "ID 部门ID 出库ID 试剂ID 变动标志 变动时间 单号 批号 有效期 数量 单价 出库人员"},
      {"报表打印设置", "ID 报表名称 表头 底部"},
      {"部门订单表", "ID 部门ID 人员ID 订单时间 订单状态 订单名称"},
      {"部门订单明细", "ID 部门订单ID 试剂ID 数量 订单明细ID"},
      {"记录点名称", "ID 部门ID 名称 责任人ID"},
      {"记录数据表", "ID 记录名称ID 部门ID 记录日期 单位 记录人 类型 C1 C2 D1 D2 S1 S2"},
      {"用户操作信息", "ID 计算机名 用户名 操作时间 操作类别 操作事项"},
      {"试剂变动月计", "变动标志 月份 金额 笔数"},
      {"试剂变动总计", "变动标志 试剂ID 金额 笔数 数量 首次日期 末次日期 末次ID 末日数量"},
      {"变动部门月计", "变动标志 月份 认领部门 金额 笔数"},
  };
  // The loop below looks only at listed tables; this count, equal to the list's 23 entries,
  // catches a table added to the schema but not to the list.
  EXPECT_EQ(testing_support::program_table_count(db()), 23);
  for (const auto& [table, cols] : expected)
    EXPECT_EQ(columns_of(db(), table).join(' '), cols) << table.toStdString();
}

TEST_F(SchemaTest, NewDatabaseHoldsTheDefaultRows) {
  auto cats = db().query(QStringLiteral("SELECT 试剂基础设置ID, FID, 内容 FROM 试剂基础设置 ORDER BY 1"));
  // The size is asserted, not just expected, because the loop indexes five rows; the same holds
  // for the single rows and the six print rows below.
  ASSERT_EQ(cats.size(), 5);
  const QStringList names = {"部门", "人员", "试剂组别", "试剂单位", "存放地点"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cats.integer(i, 0), i + 1);
    EXPECT_EQ(cats.text(i, 1), "0");
    EXPECT_EQ(cats.text(i, 2), names[i]);
  }

  auto admin = db().query(QStringLiteral("SELECT ID, 用户, 密码, 权限, 权限级别 FROM 用户名称及权限"));
  ASSERT_EQ(admin.size(), 1);
  EXPECT_EQ(admin.integer(0, "ID"), 1);
  EXPECT_EQ(admin.text(0, "用户"), "管理员");
  EXPECT_EQ(admin.text(0, "密码"), "");
  // Exactly 33 characters, all '1': a longer or shorter string fails as well.
  EXPECT_EQ(admin.text(0, "权限"), QString(33, '1'));
  EXPECT_EQ(admin.text(0, "权限级别"), "超级用户");

  auto kz = db().query(QStringLiteral("SELECT ID, DWMC, YJDM, JSCK, TXTS FROM KZXX"));
  ASSERT_EQ(kz.size(), 1);
  EXPECT_EQ(kz.integer(0, "ID"), 1);
  EXPECT_EQ(kz.text(0, "DWMC"), "");
  EXPECT_EQ(kz.text(0, "YJDM"), "");
  // JSCK and TXTS are stored encrypted, so they are compared after decryption with the fixture's
  // settings key, while DWMC and YJDM are compared as stored.
  EXPECT_EQ(platform::decrypt_text(kz.text(0, "JSCK"), testing_support::kTestSettingsKey), "加载窗口");
  EXPECT_EQ(platform::decrypt_text(kz.text(0, "TXTS"), testing_support::kTestSettingsKey), "60");

  auto print = db().query(QStringLiteral("SELECT ID, 报表名称, 表头, 底部 FROM 报表打印设置 ORDER BY ID"));
  ASSERT_EQ(print.size(), 6);
  // The spaces are part of the stored text: footer(17, 12) puts 17 after the first label and 12
  // after the second.
  auto footer = [](int a, int b) { return "审批：" + QString(a, ' ') + "制表：" + QString(b, ' ') + "经办人："; };
  const std::vector<std::tuple<QString, QString, QString>> rows = {
      {"试剂入库纵向表", "试剂入库报表", footer(17, 12)}, {"试剂入库横向表", "试剂入库报表", footer(17, 21)},
      {"试剂出库表", "试剂出库报表", footer(17, 14)},     {"试剂报损表", "试剂报损报表", footer(16, 11)},
      {"试剂采购精简表", "试剂采购报表", footer(15, 11)}, {"试剂采购详细表", "试剂采购报表", footer(15, 11)},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(print.integer(i, "ID"), i + 1);
    EXPECT_EQ(print.text(i, "报表名称"), std::get<0>(rows[i]));
    EXPECT_EQ(print.text(i, "表头"), std::get<1>(rows[i]));
    EXPECT_EQ(print.text(i, "底部"), std::get<2>(rows[i]));
  }
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 运行信息")).toInt(), 0);
}

TEST_F(SchemaTest, KeysAreNeverReusedAndNamesCompareWithoutCase) {
  qint64 first = db().insert(QStringLiteral("INSERT INTO 供应商 (名称) VALUES ('Roche')"));
  ASSERT_GT(first, 0);
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 供应商 WHERE 供应商ID = ?"), {first}));
  // The table is empty again here, where a plain SQLite rowid would start over at 1 and equal the
  // first key.
  qint64 second = db().insert(QStringLiteral("INSERT INTO 供应商 (名称) VALUES ('Roche')"));
  EXPECT_GT(second, first);
  // The insert gave only the name, so this value was filled in by the database.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT 停用 FROM 供应商 WHERE 供应商ID = ?"), {second}).toString(), "使用中");
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 供应商 WHERE 名称 = 'ROCHE'")).toInt(), 1);
}

TEST_F(SchemaTest, SecondStartChangesNothing) {
  const QByteArray ini_before = [] {
    QFile f(core::install_ini_path());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // A mark unlike the default empty text: a second start that wrote the default row again would
  // wipe it out.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE KZXX SET DWMC = 'x'")));
  EXPECT_TRUE(core::ensure_installation());
  QFile f(core::install_ini_path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), ini_before);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT DWMC FROM KZXX")).toString(), "x");
  // Still six, where a repeated insert of the defaults would leave twelve.
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM 报表打印设置")).toInt(), 6);
}

TEST(FirstStart, WritesFreshRandomKeysOfTheRightShapes) {
  QTemporaryDir dir;
  // Must come before ensure_installation(), which then finds an empty directory and has to make
  // everything itself.
  core::set_run_directory(dir.path());
  ASSERT_TRUE(core::ensure_installation());
  const auto& s = core::install_settings();
  EXPECT_EQ(s.database_key.size(), 6);
  // Each UTF-16 unit must lie in the CJK Unified Ideographs block, so the size of 6 means six
  // whole characters.
  for (QChar c : s.database_key) EXPECT_TRUE(c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
  EXPECT_TRUE(QRegularExpression("^[A-Z]{4}$").match(s.user_password_key).hasMatch());
  EXPECT_TRUE(QRegularExpression("^[A-Z]{8}$").match(s.settings_key).hasMatch());
  EXPECT_EQ(s.upgrade_access_code, "508236174");
  for (const char* sub : {"date", "wendu", "ddzrk"}) EXPECT_TRUE(QFileInfo(dir.path() + "/" + sub).isDir());

  platform::Database db;
  ASSERT_TRUE(db.open(core::database_path()));
  // Decrypting with the key from the settings shows that the stored rows were encrypted with that
  // same key.
  EXPECT_EQ(platform::decrypt_text(db.scalar("SELECT JSCK FROM KZXX").toString(), s.settings_key), "加载窗口");
}

TEST(DatabaseOpen, RefusesMissingUnreadableAndForeignFiles) {
  QTemporaryDir dir;
  platform::Database db;
  EXPECT_FALSE(db.open(dir.path() + "/missing.db"));

  const QString junk = dir.path() + "/junk.db";
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes without the SQLite header; the block closes the file, so its content is written
    // out before open() reads it.
    f.write(QByteArray(4096, 'x'));
  }
  EXPECT_FALSE(db.open(junk));
  EXPECT_FALSE(db.is_open());

  const QString foreign = dir.path() + "/foreign.db";
  {
    // A valid SQLite database whose only table is not the program's, closed at the end of the
    // block before db tries it.
    platform::Database other;
    ASSERT_TRUE(other.open_raw(foreign));
    ASSERT_TRUE(other.exec("CREATE TABLE t (a)"));
  }
  EXPECT_FALSE(db.open(foreign));
  EXPECT_FALSE(db.is_open());
}
