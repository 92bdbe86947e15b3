/*
 * Checks how saved receipts are listed, edited and cancelled, and how recorder files are copied
 * and found again. The listings go from years to months to groups to lines, each level narrowing
 * the one before. Batches come from StoreSeed with the key of their movement, by which an edit or
 * cancellation is followed into both 试剂变动 and 库存表. The recorder test works on real files under the
 * run directory instead of database rows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/installation.h"
#include "receiving/receipt_slip_data.h"
#include "receiving/recorder_files.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace receiving;
using namespace testing_support;

namespace {

class ReceiptSlipDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }

  // Seeds one receipt with its stock and returns the batch, whose movement key the tests need for
  // edits, issues and look-ups. The invoice is given bare and comes back from the listings with
  // NO: in front, so "A1" is listed as NO:A1. The expiry is one year after the receipt.
  SeedBatch receive(const QString& slip, const QDate& date, int supplier, const QString& place,
                    const QString& invoice = "A1", int reagent = kHepatitisB, double quantity = 5) {
    StoreSeed seed(db());
    return seed.receive({.reagent = reagent, .supplier = supplier, .slip = slip, .date = date, .batch = "B1",
                         .expiry = date.addYears(1), .quantity = quantity, .price = 2.5, .place = place,
                         .invoice = invoice});
  }

  // Keeps order and duplicates, so an expected list also checks the sorting and that each group
  // appears once.
  static QStringList texts(const std::vector<ListItem>& items) {
    QStringList out;
    for (const ListItem& i : items) out << i.text;
    return out;
  }
  static std::vector<qint64> ids(const std::vector<ReceiptLineRow>& rows) {
    std::vector<qint64> out;
    for (const ReceiptLineRow& r : rows) out.push_back(r.movement_id);
    return out;
  }
  int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
};

TEST_F(ReceiptSlipDataTest, TreeLevelsComeFromReceiptsOnly) {
  receive("[入]20161205-001", {2016, 12, 5}, kSupplierJia, "冷藏柜");
  const SeedBatch march = receive("[入]20170311-001", {2017, 3, 11}, kSupplierYi, "常温柜", "X9");
  receive("[入]20170311-002", {2017, 3, 11}, kSupplierJia, "冷藏柜", "");
  receive("[入]20170302-001", {2017, 3, 2}, kSupplierJia, "冷藏柜");
  receive("[入]20171001-001", {2017, 10, 1}, kSupplierJia, "冷藏柜");
  // An issue in another year and month is no receipt.
  StoreSeed(db()).issue({.batch = march.movement, .quantity = 1, .date = {2018, 6, 1}});
  // A supplier deleted after its delivery gets no supplier group.
  const qint64 gone = StoreSeed(db()).supplier("旧公司");
  receive("[入]20170320-001", {2017, 3, 20}, int(gone), "冷藏柜");
  exec_ok(db(), "DELETE FROM 供应商 WHERE 供应商ID = ?", {gone});

  bool ok = false;
  // 2018 is absent although the issue is dated June 2018.
  EXPECT_EQ(receipt_years(db(), &ok), (std::vector<int>{2016, 2017}));
  EXPECT_TRUE(ok);
  // Months are sorted as numbers; as texts, 10 would come before 3.
  EXPECT_EQ(receipt_months(db(), 2017), (std::vector<int>{3, 10}));
  EXPECT_TRUE(receipt_months(db(), 2018).empty());

  EXPECT_EQ(texts(receipt_groups(db(), SlipTreeMode::BySlip, 2017, 3)),
            QStringList({"[入]20170302-001", "[入]20170311-001", "[入]20170311-002", "[入]20170320-001"}));
  const auto suppliers = receipt_groups(db(), SlipTreeMode::BySupplier, 2017, 3);
  // Two of the four March receipts are from 甲公司, which is listed once; the one from the deleted
  // supplier adds no group.
  EXPECT_EQ(texts(suppliers), QStringList({"甲公司", "乙公司"}));
  EXPECT_EQ(suppliers[1].id, kSupplierYi);
  // The receipt without an invoice number is stored as the bare prefix and keeps a group of its
  // own, while the two with A1 share one.
  EXPECT_EQ(texts(receipt_groups(db(), SlipTreeMode::ByInvoice, 2017, 3)), QStringList({"NO:", "NO:A1", "NO:X9"}));
  EXPECT_EQ(texts(receipt_groups(db(), SlipTreeMode::ByPlace, 2017, 3)), QStringList({"常温柜", "冷藏柜"}));

  // The deleted supplier's line is still listed under its month, with its own values.
  const auto month = receipt_lines(db(), {.year = 2017, .month = 3});
  // All four March receipts, one more than the supplier groups lead to.
  ASSERT_EQ(month.size(), 4u);
  EXPECT_EQ(month.back().slip_number, "[入]20170320-001");
  EXPECT_EQ(month.back().supplier_name, "");
  EXPECT_EQ(month.back().reagent_name, "乙肝表面抗原");
  // Without a month the whole year is listed: four lines of March and one of October.
  EXPECT_EQ(receipt_lines(db(), {.year = 2017}).size(), 5u);
  EXPECT_EQ(receipt_lines(db(), {.year = 2017, .month = 3, .supplier_id = kSupplierYi}).size(), 1u);
  // The invoice is compared whole. Taken as a beginning, NO: would match all four lines of the
  // month.
  EXPECT_EQ(receipt_lines(db(), {.year = 2017, .month = 3, .invoice = "NO:"}).size(), 1u);
  EXPECT_EQ(receipt_lines(db(), {.year = 2017, .month = 3, .place = "常温柜"}).size(), 1u);
}

TEST_F(ReceiptSlipDataTest, SlipLinesAreListedWithOuterJoins) {
  const SeedBatch first = receive("[入]20170311-001", {2017, 3, 11}, kSupplierJia, "冷藏柜");
  // HIV has no maker row; the receipt names a maker of its own; operator 42 does not exist.
  const qint64 maker = StoreSeed(db()).manufacturer("迈瑞");
  // Put on the same slip as the first line, but with a maker and an operator that do not lead to
  // the reagent's own maker or to an existing user. An inner join on either would drop the line.
  const SeedBatch second = StoreSeed(db()).receive({.reagent = kHiv, .supplier = kSupplierYi,
                                                    .slip = "[入]20170311-001", .batch = "H1", .quantity = 2,
                                                    .price = 10.006, .maker = maker, .operator_id = 42});
  // maker_of_reagent takes the maker's name from the reagent instead of from the receipt; the same
  // line is read without it at the end.
  const auto lines = receipt_lines(db(), {.slip_number = "[入]20170311-001", .maker_of_reagent = true});
  ASSERT_EQ(ids(lines), (std::vector<qint64>{first.movement, second.movement}));
  const ReceiptLineRow& hiv = lines[1];
  EXPECT_EQ(hiv.reagent_name, "HIV抗体");
  EXPECT_EQ(hiv.unit, "盒");
  EXPECT_EQ(hiv.maker_name, "");  // the reagent's own maker, which it has not
  EXPECT_EQ(hiv.operator_name, "");
  EXPECT_EQ(hiv.supplier_name, "乙公司");
  // The key stays that of the receipt even though the name beside it comes from the reagent.
  EXPECT_EQ(hiv.maker_id, QString::number(maker));
  // 2 x 10.006 = 20.012 is expected unrounded; rounding to 20.01 would miss the tolerance.
  EXPECT_NEAR(hiv.amount, 20.012, 1e-9);
  EXPECT_EQ(lines[0].operator_name, "管理员");
  EXPECT_EQ(lines[0].maker_name, "科华生物");
  // The tree listing names the maker recorded on the receipt.
  EXPECT_EQ(receipt_lines(db(), {.year = 2017, .month = 3})[1].maker_name, "迈瑞");
}

TEST_F(ReceiptSlipDataTest, EditAndCancelAreWholeOrNothing) {
  const SeedBatch batch = receive("[入]20170311-001", {2017, 3, 11}, kSupplierJia, "冷藏柜", "A1", kHepatitisB, 5);
  InboundEdit edit{.movement_id = batch.movement, .batch = "B2", .expiry = {2019, 1, 31}, .place = "常温柜",
                   .invoice_number = "NO:A1", .supplier_id = kSupplierYi, .quantity = 8, .price = 3,
                   .recorder_file = "r.PDF"};
  ASSERT_TRUE(update_receipt(db(), edit, "修改[乙肝表面抗原]的入库记录"));
  // All new values stand in one condition, so the count is 1 only if every one of them reached
  // this row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动ID = ? AND 数量 = 8 AND 存放地点 = '常温柜' AND 批号 = 'B2' "
                  "AND 供应商ID = 2 AND 发票号 = 'NO:A1' AND 记录仪文件 = 'r.PDF' AND 有效期 = '2019-01-31 00:00:00'",
                  {batch.movement}),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 库存表 WHERE 入库ID = ? AND 数量 = 8 AND 单价 = 3 AND 存放地点 = '常温柜' "
                  "AND 批号 = 'B2' AND 供应商ID = 2",
                  {batch.movement}),
            1);

  // One unit issued: both refused, nothing changed; the issue cancelled frees it again.
  const qint64 issue = StoreSeed(db()).issue({.batch = batch.movement, .quantity = 1});
  // Of the 8 received 1 is issued, which leaves 7 in stock. Even a larger quantity is refused
  // then, since any issue locks the receipt.
  edit.quantity = 9;
  EXPECT_EQ(update_receipt(db(), edit, "x").status, platform::WriteStatus::InUse);
  EXPECT_EQ(cancel_receipt(db(), batch.movement, "x").status, platform::WriteStatus::InUse);
  EXPECT_EQ(StoreSeed(db()).stock_of(batch.movement), 7);
  // An issue's key is no receipt to change.
  EXPECT_EQ(cancel_receipt(db(), issue, "x").status, platform::WriteStatus::NotFound);
  // The issue is undone by hand in both tables: its movement goes and the stock returns from 7 to
  // 8. Left in place, the issue would still block the edit and the cancellation that follow.
  exec_ok(db(), "DELETE FROM 试剂变动 WHERE 变动ID = ?", {issue});
  exec_ok(db(), "UPDATE 库存表 SET 数量 = 8 WHERE 入库ID = ?", {batch.movement});

  // A stock row that went missing fails the edit whole: the receipt keeps its quantity.
  exec_ok(db(), "UPDATE 库存表 SET 入库ID = 0 WHERE 入库ID = ?", {batch.movement});
  // The edit still asks for 9, so finding 8 afterwards shows that the change to the movement was
  // undone with the failed stock update.
  EXPECT_FALSE(update_receipt(db(), edit, "x"));
  EXPECT_EQ(count("SELECT 数量 FROM 试剂变动 WHERE 变动ID = ?", {batch.movement}), 8);
  exec_ok(db(), "UPDATE 库存表 SET 入库ID = ? WHERE 入库ID = 0", {batch.movement});

  ASSERT_TRUE(cancel_receipt(db(), batch.movement, "撤消[乙肝表面抗原]的入库记录"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动ID = ?", {batch.movement}), 0);
  // stock_of gives -1 when the batch has no stock row, as distinct from 0 for one used up.
  EXPECT_EQ(StoreSeed(db()).stock_of(batch.movement), -1);
  // The refused and failed attempts carried the text "x"; its absence shows that they logged
  // nothing.
  EXPECT_EQ(log_items(), QStringList({"试剂入库|修改[乙肝表面抗原]的入库记录", "试剂入库|撤消[乙肝表面抗原]的入库记录"}));
}

TEST_F(ReceiptSlipDataTest, RecorderCopiesStayInsideTheirFolderAndNeverReplaceAFile) {
  QDir(run_dir()).mkpath("src");
  // Writes a small file into src, outside the recorder folder, and returns its full path.
  auto source = [&](const QString& name) {
    const QString path = run_dir() + "/src/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    return path;
  };
  QDir(recorder_folder()).removeRecursively();  // made again by the first copy
  const QDateTime t({2017, 3, 11}, {9, 5, 7});
  // A copy is named by slip, time and extension; 09:05:07 gives 20170311090507. The second case
  // needs the first one's copy in place, as it meets the same name and gets -2. Each dot and slash
  // of a slip number becomes an underscore, so "../../etc/x" turns into "______etc_x" and cannot
  // lead out of the folder. A file whose extension does not belong to the chosen format gives no
  // name.
  struct Case {
    QString slip;
    QString file;
    RecorderFormat format;
    std::optional<QString> name;
  } cases[] = {
      {"[入]20170311-001", "a.pdf", RecorderFormat::Pdf, "[入]20170311-001-20170311090507.PDF"},
      {"[入]20170311-001", "b.PDF", RecorderFormat::Pdf, "[入]20170311-001-20170311090507-2.PDF"},
      {"[入]20170311-001", "c.xlsx", RecorderFormat::Spreadsheet, "[入]20170311-001-20170311090507.xlsx"},
      {"[入]20170311-001", "d.XLS", RecorderFormat::Spreadsheet, "[入]20170311-001-20170311090507.xls"},
      {"", "e.txt", RecorderFormat::PlainText, "-20170311090507.txt"},
      {"../../etc/x", "f.docx", RecorderFormat::WordProcessor, "______etc_x-20170311090507.docx"},
      {"[入]1", "g.exe", RecorderFormat::PlainText, std::nullopt},
      {"[入]1", "h.pdf", RecorderFormat::Spreadsheet, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copy_recorder_file(source(c.file), c.slip, t, c.format), c.name) << c.file.toStdString();
    if (c.name) {
      EXPECT_TRUE(QFileInfo::exists(recorder_folder() + "/" + *c.name)) << c.file.toStdString();
    }
  }
  EXPECT_EQ(copy_recorder_file(run_dir() + "/src/missing.pdf", "s", t, RecorderFormat::Pdf), std::nullopt);

  // Opening takes only an existing regular file of a recorder kind inside the folder.
  QFile outside(run_dir() + "/secret.txt");
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.close();
  // The link has an allowed extension and lies in the folder but points outside it, so a check of
  // the name alone would let it through.
  QFile::link(run_dir() + "/secret.txt", recorder_folder() + "/link.txt");
  // An ordinary file in the right folder, refused for its kind only.
  QFile(source("run.sh")).copy(recorder_folder() + "/run.sh");
  const QString copy = "[入]20170311-001-20170311090507.PDF";
  EXPECT_EQ(recorder_file_path(copy), QDir(recorder_folder()).absoluteFilePath(copy));
  EXPECT_EQ(recorder_file_path("../secret.txt"), QString());
  EXPECT_EQ(recorder_file_path("link.txt"), QString());
  EXPECT_EQ(recorder_file_path("run.sh"), QString());
  // An allowed name without a file gives the same empty path as a forbidden one, so callers need
  // to test only for emptiness.
  EXPECT_EQ(recorder_file_path("gone.PDF"), QString());
  EXPECT_EQ(recorder_file_path(".."), QString());
}

}  // namespace
