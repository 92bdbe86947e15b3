// A settings window backing up and restoring the test's store, and a store stocked with
// movements to restore and find again.
#pragma once

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "admin/settings_window.h"
#include "core/backup.h"
#include "core/installation.h"
#include "platform/texts.h"
#include "queries/ledger_data.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "stock/overview_data.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace backup_test {

using admin::SettingsWindow;

class BackupRestoreTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    folder = run_dir() + "/选定的备份";
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  std::unique_ptr<SettingsWindow> open() {
    return std::make_unique<SettingsWindow>(nullptr, 2, 0,
                                            admin::SettingsPorts{{}, [this](int code) { end_codes.push_back(code); }});
  }
  // Backs up through the window into `folder`, chosen in the folder dialog.
  QString back_up(SettingsWindow& w) {
    desktop->file_answers.push_back(folder);
    w.超级按钮_设置数据备份目录->click();
    w.超级按钮_数据备份->click();
    const QStringList files = QDir(folder).entryList({"*.bak"}, QDir::Files);
    return files.isEmpty() ? QString() : folder + "/" + files.last();
  }
  void restore(SettingsWindow& w, const QString& file) {
    desktop->file_answers.push_back(file);
    w.超级按钮_选择数据恢复文件->click();
    w.超级按钮_数据恢复->click();
  }
  int suppliers(platform::Database& on, const char* name) {
    return on.scalar("SELECT count(*) FROM 供应商 WHERE 名称 = ?", {QString::fromUtf8(name)}).toInt();
  }
  // Another program's connection that keeps its write only in the write-ahead log beside the
  // live file and holds that log open; closed by the caller.
  sqlite3* keep_row_in_wal(const char* name) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(core::database_path()).constData(), &raw), SQLITE_OK);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(raw, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    const QByteArray sql = "INSERT INTO 供应商 (名称) VALUES ('" + QByteArray(name) + "')";
    EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_GT(QFileInfo(core::database_path() + "-wal").size(), 0);
    return raw;
  }
  // A backup of a new database of this program that `change` then spoiled.
  QString spoiled_backup(const QString& name, const std::function<bool(platform::Database&)>& change) {
    platform::Database other;
    if (testing_support::on_postgresql()) {
      EXPECT_TRUE(other.open_raw(new_empty_server_database()));
      EXPECT_TRUE(schema::create_tables(other, testing_support::kTestSettingsKey));
    } else {
      EXPECT_TRUE(schema::create_new_database(folder + "/" + name + ".db", testing_support::kTestSettingsKey));
      EXPECT_TRUE(other.open_raw(folder + "/" + name + ".db"));
    }
    EXPECT_TRUE(change(other)) << name.toStdString() << ": " << other.last_error().toStdString();
    const QString file = folder + "/" + name + ".bak";
    EXPECT_TRUE(core::back_up_database_to(other, file));
    return file;
  }
  QString folder;
  std::vector<int> end_codes;
};

// A store of the standard seed with receipts, an issue and a loss: 乙肝表面抗原 10 x 12.5 received
// on 2017-03-01, 4 issued on 2017-03-05 and 1 lost on 2017-03-10; 血糖试剂 3 x 4 received.
inline void stock_a_store(platform::Database& d) {
  testing_support::seed_store(d);
  testing_support::StoreSeed seed(d);
  const testing_support::SeedBatch hepatitis = seed.receive({.reagent = testing_support::kHepatitisB,
                                                             .supplier = testing_support::kSupplierJia,
                                                             .date = {2017, 3, 1},
                                                             .batch = "HB1",
                                                             .expiry = {2018, 3, 1},
                                                             .quantity = 10,
                                                             .price = 12.5,
                                                             .place = "常温柜"});
  seed.receive({.reagent = testing_support::kGlucose,
                .supplier = testing_support::kSupplierYi,
                .date = {2017, 2, 27},
                .batch = "G1",
                .expiry = {2018, 1, 1},
                .quantity = 3,
                .price = 4,
                .place = "冷藏柜"});
  seed.issue(
      {.batch = hepatitis.movement, .quantity = 4, .date = {2017, 3, 5}, .department = "检验科", .person = "张三"});
  seed.loss({.batch = hepatitis.movement, .quantity = 1, .date = {2017, 3, 10}, .reason = "破损"});
}

// What the next start finds after such a store was restored: this version with the triggers of a
// new database (`triggers`), the stock, the overview's totals and the ledgers as the movements give them.
inline void expect_the_stocked_store(platform::Database& next, const QString& triggers) {
  EXPECT_EQ(schema::schema_version(next), schema::latest_version());
  EXPECT_EQ(testing_support::movement_triggers(next), triggers);
  QStringList stock;
  next.for_each_row("SELECT 批号, 数量 FROM 库存表 ORDER BY 批号", {},
                    [&](const platform::Row& r) { stock << r.text(0) + ":" + platform::number_text(r.number(1)); });
  EXPECT_EQ(stock.join(","), "G1:3,HB1:5");
  EXPECT_EQ(testing_support::movement_totals_mismatch(next), "");
  const QDate today(2017, 3, 11);
  const auto figure = [&](const QString& kind, stock::Period period) {
    return stock::overview_figure(next, stock::OverviewFigure::movements(kind, period), today, 30);
  };
  EXPECT_EQ(figure(schema::kFlagReceiving, stock::Period::All), 137.0);
  EXPECT_EQ(figure(schema::kFlagReceiving, stock::Period::Month), 125.0);
  EXPECT_EQ(figure(schema::kFlagIssuing, stock::Period::Year), 50.0);
  EXPECT_EQ(figure(schema::kFlagLoss, stock::Period::All), 12.5);
  bool ok = false;
  const auto rows = queries::general_ledger_rows(next, {2017, 3, 1}, {2017, 3, 31}, std::nullopt, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "乙肝表面抗原");
  EXPECT_EQ(rows[0].moved.quantity[0], 10);
  EXPECT_EQ(rows[0].moved.quantity[1], 4);
  EXPECT_EQ(rows[0].moved.amount[2], 12500000);
  EXPECT_EQ(rows[0].stock_quantity, 5);
  EXPECT_EQ(queries::ledger_movement_texts(next, testing_support::kHepatitisB, std::nullopt, &ok).size(), 3);
  EXPECT_TRUE(ok);
  // Postings go on, and the database counts them.
  EXPECT_TRUE(next.exec("DELETE FROM 试剂变动 WHERE 变动标志 = '3'"));
  EXPECT_EQ(figure(schema::kFlagLoss, stock::Period::All), 0.0);
  EXPECT_EQ(testing_support::movement_totals_mismatch(next), "");
}

}  // namespace backup_test
