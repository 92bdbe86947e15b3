/*
 * Writes test data straight into the store's tables and reports a refused statement as a test
 * failure at the point of seeding. Rows build on each other by key: a receipt needs its reagent
 * and supplier, and an issue or loss needs the movement key of a receipt. A receipt writes a
 * movement and a stock row tied to it through 入库ID; a draw adds a movement of its own and lowers
 * that stock row. The standard store relies on insertion order for its keys, so it must be seeded
 * into a fresh database.
 */
#include "support/store_seed.h"

#include "core/login_data.h"
#include "platform/pinyin.h"
#include "schema/schema.h"

namespace testing_support {
namespace {

// The number is fixed, not counted: [入] on 11 March 2017 gives [入]20170311-001 each time. Receipts
// of one day therefore share a slip unless the test names another.
QString first_slip(const QString& tag, const QDate& date) {
  return tag + date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-001");
}

// Stores an empty text as NULL rather than as an empty string.
QVariant or_null(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

}  // namespace

qint64 StoreSeed::insert(const QString& sql, const QVariantList& params) {
  const qint64 id = db_.insert(sql, params);
  if (id < 0) ADD_FAILURE() << "seed refused: " << sql.toStdString() << " : " << db_.last_error().toStdString();
  return id;
}

qint64 StoreSeed::manufacturer(const QString& name, const QString& pinyin, const QString& state) {
  return insert(QStringLiteral("INSERT INTO 厂商 (名称, 拼音代码, 停用) VALUES (?, ?, ?)"),
                {name, or_null(pinyin), state});
}

qint64 StoreSeed::supplier(const QString& name, const QString& pinyin, const QString& state) {
  return insert(QStringLiteral("INSERT INTO 供应商 (名称, 拼音代码, 停用) VALUES (?, ?, ?)"),
                {name, or_null(pinyin), state});
}

qint64 StoreSeed::lookup(int category, const QString& text, int order) {
  // The category is bound as text, so 5 is stored as "5".
  return insert(QStringLiteral("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES (?, ?, ?)"),
                {QString::number(category), text, order});
}

qint64 StoreSeed::reagent(const SeedReagent& r) {
  const QString pinyin = r.pinyin.isEmpty() ? platform::make_pinyin_code(r.name).toUpper() : r.pinyin;
  QVariantList values = {r.name,     pinyin,    r.spec,   r.unit,  r.group, r.maker,
                         r.approval, r.barcode, r.in_use, r.lower, r.upper};
  QString sql = QStringLiteral(
      "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 规格, 单位, 组别, 厂商ID, 批准文号, 条形码, "
      "停用, 下限, 上限) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // A database of an earlier version has no sort key yet; its upgrade makes them.
  if (schema::column_exists(db_, QStringLiteral("试剂信息表"), QStringLiteral("拼音排序"))) {
    // Both patterns occur once in the statement: the first ends the column list, the second the
    // placeholders. Eleven columns and marks become twelve, and the value appended below must stay
    // last to match.
    sql.replace(QStringLiteral("上限)"), QStringLiteral("上限, 拼音排序)"))
        .replace(QStringLiteral("?)"), QStringLiteral("?, ?)"));
    values << platform::pinyin_sort_key(r.name);
  }
  return insert(sql, values);
}

qint64 StoreSeed::user(const SeedUser& u) {
  // A given key is written explicitly; otherwise the database assigns one. The password column
  // starts empty in both cases, because the password is stored afterwards under the row's key.
  const qint64 id =
      u.id > 0 ? insert(QStringLiteral("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                                       "VALUES (?, ?, '', ?, ?, ?, ?)"),
                        {u.id, u.name, u.permissions, u.level, u.department, u.department_id})
               : insert(QStringLiteral("INSERT INTO 用户名称及权限 (用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                                       "VALUES (?, '', ?, ?, ?, ?)"),
                        {u.name, u.permissions, u.level, u.department, u.department_id});
  if (id > 0 && !u.password.isEmpty() && !core::store_user_password(db_, int(id), u.password)) {
    ADD_FAILURE() << "seed refused the password of " << u.name.toStdString();
    return -1;
  }
  return id;
}

SeedBatch StoreSeed::receive(const SeedReceipt& r) {
  // Only a null maker is looked up from the reagent; any other value is written as given.
  const QVariant maker = r.maker.isNull()
                             ? db_.scalar(QStringLiteral("SELECT 厂商ID FROM 试剂信息表 WHERE 试剂ID = ?"), {r.reagent})
                             : r.maker;
  SeedBatch b;
  // The movement goes first because its new key becomes the stock row's 入库ID, by which draws and
  // stock_of() find the batch. An empty invoice is stored as "NO:".
  b.movement =
      insert(QStringLiteral(
                 "INSERT INTO 试剂变动 (变动标志, 单号, 发票号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 供应商ID, "
                 "操作者ID, 存放地点, 厂家ID) VALUES ('1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {r.slip.isEmpty() ? first_slip(QStringLiteral("[入]"), r.date) : r.slip, QStringLiteral("NO:") + r.invoice,
              r.date, r.reagent, r.batch, r.expiry, r.quantity, r.price, r.supplier, r.operator_id, r.place, maker});
  // Without a movement key there is nothing to tie stock to, so both keys stay -1.
  if (b.movement < 0) return b;
  b.stock = insert(QStringLiteral("INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID, 入库ID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {r.reagent, r.batch, r.expiry, r.quantity, r.price, r.place, r.supplier, b.movement});
  return b;
}

qint64 StoreSeed::draw(const QString& kind, const QString& tag, const SeedDraw& d) {
  // The kind '1' condition limits draws to receipts: the key of an issue or loss finds no row and
  // fails the test. Reagent, batch number, expiry, price, supplier, place and maker are copied
  // from the receipt, so the caller gives only what is particular to the draw.
  const auto batch =
      db_.query(QStringLiteral("SELECT 试剂ID, 批号, 有效期, 单价, 供应商ID, 存放地点, 厂家ID FROM 试剂变动 "
                               "WHERE 变动ID = ? AND 变动标志 = '1'"),
                {d.batch});
  if (batch.size() != 1) {
    ADD_FAILURE() << "seed: no received batch " << d.batch;
    return -1;
  }
  const qint64 id =
      insert(QStringLiteral(
                 "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 认领部门, 认领人, "
                 "供应商ID, 操作者ID, 入库ID, 存放地点, 厂家ID, 库存部门ID, 报损原因) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {kind, d.slip.isEmpty() ? first_slip(tag, d.date) : d.slip, d.date, batch.value(0, "试剂ID"),
              batch.value(0, "批号"), batch.value(0, "有效期"), d.quantity, batch.value(0, "单价"), d.department,
              d.person, batch.value(0, "供应商ID"), d.operator_id, d.batch, batch.value(0, "存放地点"),
              batch.value(0, "厂家ID"), d.department_id ? QVariant(d.department_id) : QVariant(), or_null(d.reason)});
  if (id < 0) return -1;
  // The row is deleted within a tolerance because repeated subtraction may not end at exactly
  // zero: in floating point 0.3 - 0.1 - 0.2 leaves about -0.00000000000000003. The delete runs
  // only if the update succeeded.
  const bool drawn =
      db_.exec(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 - ? WHERE 入库ID = ?"), {d.quantity, d.batch}) &&
      db_.exec(QStringLiteral("DELETE FROM 库存表 WHERE 入库ID = ? AND abs(数量) < 0.0000001"), {d.batch});
  if (!drawn) ADD_FAILURE() << "seed: stock of batch " << d.batch << " not drawn: " << db_.last_error().toStdString();
  return drawn ? id : -1;
}

// Issues and losses differ only in the kind stored and the tag of the default slip.
qint64 StoreSeed::issue(const SeedDraw& d) { return draw(QStringLiteral("2"), QStringLiteral("[出]"), d); }

qint64 StoreSeed::loss(const SeedDraw& d) { return draw(QStringLiteral("3"), QStringLiteral("[报]"), d); }

double StoreSeed::stock_of(qint64 batch) const {
  const auto rs = db_.query(QStringLiteral("SELECT 数量 FROM 库存表 WHERE 入库ID = ?"), {batch});
  // A batch drawn down to nothing reads -1, not 0, since its row has been deleted.
  return rs.size() == 1 ? rs.number(0, 0) : -1;
}

void seed_store(platform::Database& db) {
  StoreSeed seed(db);
  // Keys as the constants name them: a fresh database hands them out in this order.
  EXPECT_EQ(seed.manufacturer(QStringLiteral("科华生物")), 1);
  EXPECT_EQ(seed.supplier(QStringLiteral("甲公司")), kSupplierJia);
  EXPECT_EQ(seed.supplier(QStringLiteral("乙公司")), kSupplierYi);
  EXPECT_EQ(seed.supplier(QStringLiteral("丙公司"), {}, QStringLiteral("已停用")), kSupplierBing);
  seed.lookup(5, QStringLiteral("常温柜"), 1);
  seed.lookup(5, QStringLiteral("冷藏柜2"), 2);
  seed.lookup(5, QStringLiteral("冷藏柜"), 3);
  seed.lookup(4, QStringLiteral("盒"), 1);
  seed.lookup(4, QStringLiteral("瓶"), 2);
  // The order of the entries decides their keys, so a new reagent belongs at the end, with a
  // constant to match. The empty maker of the last entry is a null value, stored as NULL.
  const struct {
    int key;
    SeedReagent row;
  } reagents[] = {
      {kHepatitisB, {"乙肝表面抗原", "YGBMKY", "48人份", "盒", "免疫", 1, "国药准字S1", "9625168000011"}},
      {kHepatitisC, {"丙肝抗体", "BGKT", "96人份", "盒", "免疫", 1, "国药准字S2", "9625168000028"}},
      {kGlucose, {"血糖试剂", "XTSJ", "500ml", "瓶", "生化", 1, "国药准字S3", "9625168000035"}},
      {kDisabled, {"停用试剂", "TYSJ", "1ml", "盒", "生化", 1, "", "9625168000042", "0"}},
      {kHiv, {"HIV抗体", "HIVKT", "20人份", "盒", "免疫", {}, "", "6901234567892"}},
  };
  for (const auto& r : reagents) EXPECT_EQ(seed.reagent(r.row), r.key);
}

// The returned movement key is what SeedDraw::batch expects. Issuing 2 from it leaves a stock of
// 1; issuing all 3 removes the stock row. Its slip defaults to [入]20170301-001, from the receipt's
// own date.
SeedBatch seed_store_to_issue_from(platform::Database& db) {
  seed_store(db);
  StoreSeed seed(db);
  seed.lookup(1, QStringLiteral("检验科"), 1);
  seed.lookup(2, QStringLiteral("张三"), 1);
  return seed.receive({.reagent = kHepatitisB,
                       .supplier = kSupplierJia,
                       .date = {2017, 3, 1},
                       .batch = QStringLiteral("NEW"),
                       .expiry = {2018, 1, 1},
                       .quantity = 3,
                       .price = 12.5,
                       .place = QStringLiteral("冷藏柜")});
}

}  // namespace testing_support
