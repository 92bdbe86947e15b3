/*
 * Carries out the numbered upgrade steps on an open database. run_upgrade_step() picks the actions
 * of one step; most of them take their columns and tables from the constant lists here and pass
 * them to add() or create(), which look in the catalogue first and change the schema when the item
 * is missing. Column types come from the schema module, so the lists hold names alone. Results go
 * to the UpgradeOutput callbacks instead of a return value, and a failed action does not stop the
 * ones after it. A step as a whole is not one transaction: only the numbering of the lookup rows
 * opens one here.
 */
#include "admin/upgrade_data.h"

#include "core/message_titles.h"
#include "core/write_access.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"

namespace admin {
namespace {

const QString kStudioTitle = QStringLiteral("禾檀软件工作室");

// Decides what add() stores in a column it has just tried to add. A column that already exists is
// never filled, so running a step again leaves the stored values alone.
enum class Fill {
  None,
  AfterAttempt,  // runs when the column was missing, whatever became of the adding; reports
  WhenAdded,     // runs only after a successful adding; reports nothing
};

// value is ignored when fill is None. It is bound as text even where it reads as a number, such as
// "2.5" for 最低温. failure_tail is appended only to the line of a failed fill.
struct AddColumn {
  const char* table;
  const char* column;
  Fill fill = Fill::None;
  const char* value = "";
  const char* failure_tail = "";  // some failure lines of fills end in a space
};

// columns holds bare names; create() fetches each definition from the schema for the engine in
// use. created and exists are texts for the message box only, as the output lines are built from
// the table name.
struct CreateTable {
  const char* table;
  std::vector<const char*> columns;
  const char* created;
  const char* exists;
};

QString u(const char* s) { return QString::fromUtf8(s); }

// For 供应商, 停用 and 添加成功 this gives "[供应商]表--[停用]添加成功".
QString column_line(const QString& table, const QString& column, const QString& result) {
  return QStringLiteral("[") + table + QStringLiteral("]表--[") + column + QStringLiteral("]") + result;
}

// The rows of 试剂基础设置 in the order they were stored: SQLite's row order, the key on the
// server (which numbers rows as they come).
QString in_stored_order(const platform::Database& db, const QString& select) {
  return select + (db.is_postgresql() ? QStringLiteral(" ORDER BY 试剂基础设置ID") : QStringLiteral(" ORDER BY rowid"));
}

// Table and column names below come from the fixed lists of this file, never from input.
bool add_column(platform::Database& db, const QString& table, const QString& column) {
  // An empty definition means the schema does not describe this column for the engine; the
  // addition then counts as failed and no SQL is sent.
  const QString definition = schema::column_definition_sql(table, column, db.engine());
  if (definition.isEmpty()) return false;
  return db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition));
}

// There is no WHERE, so whatever the column held is overwritten. Call it only straight after
// adding the column. Identifiers cannot be bound as parameters, which is why the names are spliced
// in and only the value is bound.
bool set_every_row(platform::Database& db, const QString& table, const QString& column, const QVariant& value) {
  return db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column), {value});
}

void add(platform::Database& db, const AddColumn& a, const UpgradeOutput& out) {
  const QString table = u(a.table), column = u(a.column);
  if (column_exists(db, table, column)) {
    out.line(column_line(table, column, QStringLiteral("已存在，无需升级")));
    return;
  }
  const bool added = add_column(db, table, column);
  out.line(column_line(table, column, added ? QStringLiteral("添加成功") : QStringLiteral("添加失败")));
  // The fill is tried even when the ALTER failed. The UPDATE then normally fails on the missing
  // column as well, and the output shows 添加失败 followed by 赋值失败.
  if (a.fill == Fill::AfterAttempt) {
    const bool filled = set_every_row(db, table, column, u(a.value));
    out.line(column_line(table, column, filled ? QStringLiteral("赋值成功") : QStringLiteral("赋值失败") + u(a.failure_tail)));
  } else if (a.fill == Fill::WhenAdded && added) {
    set_every_row(db, table, column, u(a.value));
  }
}

// An existing table is left as it stands, without comparing its columns with the list; later
// additions to a table go through AddColumn entries instead. Each outcome gives one line and one
// box.
void create(platform::Database& db, const CreateTable& c, const UpgradeOutput& out, bool with_print_rows = false) {
  const QString table = u(c.table);
  if (table_exists(db, table)) {
    out.line(QStringLiteral("[") + table + QStringLiteral("]表--已存在无需要创建！"));
    out.box(u(c.exists), platform::kIconError, core::kTipTitleAscii);
    return;
  }
  QStringList definitions;
  for (const char* column : c.columns) definitions << schema::column_definition_sql(table, u(column), db.engine());
  // A single unknown column stops the whole table, so it is never created with a column short. The
  // failure text then names the unknown column, because no CREATE ran whose error last_error()
  // could give.
  const bool known = !definitions.contains(QString());
  if (!known || !db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))))) {
    const QString failure = QStringLiteral("[") + table + QStringLiteral("]表--创建失败：") +
                            (known ? db.last_error() : QStringLiteral("未知的列"));
    out.line(failure);
    out.box(failure, platform::kIconError, core::kTipTitleAscii);
    return;
  }
  out.line(QStringLiteral("[") + table + QStringLiteral("]表--创建升级成功！"));
  out.box(u(c.created), platform::kIconInformation, core::kTipTitle);
  // Reached only when this call created the table, so a repeated step does not insert the report
  // rows a second time.
  if (with_print_rows) schema::insert_report_print_rows(db);
}

// Alters nothing; the line tells whether the column is present.
void change_type(const platform::Database& db, const char* table, const char* column, const UpgradeOutput& out) {
  // SQLite keeps any number in any number column: the type needs no change once the column is there.
  out.line(column_line(u(table), u(column),
                       column_exists(db, u(table), u(column)) ? QStringLiteral("修改成功") : QStringLiteral("修改失败")));
}

// 停用 is the only one of these that gets a value; the other five keep what the ALTER gives them.
const AddColumn kSupplierColumns[] = {
    {"供应商", "停用", Fill::AfterAttempt, "使用中", " "}, {"供应商", "组织机构"}, {"供应商", "法人营业执照"},
    {"供应商", "税务登记"},                               {"供应商", "器械许可"}, {"供应商", "序号"},
};

// Adds 序号 to the lookup table and numbers its rows from 1 in stored order, across the whole table
// and not per FID: rows with the keys 3, 7 and 9 get 1, 2 and 3. Numbering happens only in the
// call that adds the column, so an order stored later is not reset.
void number_lookup_rows(platform::Database& db, const UpgradeOutput& out) {
  const QString table = QStringLiteral("试剂基础设置"), column = QStringLiteral("序号");
  if (column_exists(db, table, column)) {
    out.line(column_line(table, column, QStringLiteral("已存在，无需升级")));
    return;
  }
  bool numbered = false;
  if (add_column(db, table, column)) {
    out.line(column_line(table, column, QStringLiteral("升级成功")));
    // Begun after the ALTER, so it covers the numbers alone: they are committed together or the
    // step reports 赋值失败.
    platform::Transaction tx(db, core::acting_user());
    numbered = tx.active();
    // All keys are collected before the first UPDATE, so the writes cannot disturb a read still
    // running on the same table.
    std::vector<qint64> ids;
    if (numbered)
      numbered = db.for_each(in_stored_order(db, QStringLiteral("SELECT 试剂基础设置ID FROM 试剂基础设置")), {},
                             [&](const QVector<QVariant>& r) { ids.push_back(r[0].toLongLong()); });
    // The first failing UPDATE ends the loop and prevents the commit. With no rows the loop is
    // skipped, the empty transaction commits and the result is success.
    for (std::size_t i = 0; numbered && i < ids.size(); ++i)
      numbered = db.exec(QStringLiteral("UPDATE 试剂基础设置 SET 序号 = ? WHERE 试剂基础设置ID = ?"),
                         {qint64(i + 1), ids[i]});
    numbered = numbered && tx.commit();
  } else {
    out.line(column_line(table, column, QStringLiteral("升级失败")));
  }
  // Also printed when the column could not be added: numbered is still false then, so 升级失败 is
  // followed by 赋值失败 and the error box.
  out.line(column_line(table, column, numbered ? QStringLiteral("赋值成功") : QStringLiteral("赋值失败")));
  if (numbered)
    out.box(QStringLiteral("数据库基础设置数据表升级成功！"), platform::kIconInformation, kStudioTitle);
  else
    out.box(QStringLiteral("数据库基础设置数据表升级失败！"), platform::kIconError, kStudioTitle);
}

void grant_administrator(platform::Database& db, const UpgradeOutput& out) {
  // Sets 权限 to a string of 33 '1' characters. An UPDATE that matches no row still succeeds in SQL,
  // so changes() must be 1 for a missing administrator row to count as failure. Nothing is checked
  // beforehand: each run of step 1 writes the value again.
  const bool ok = db.exec(QStringLiteral("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = ?"),
                          {QString(33, QLatin1Char('1')), schema::kAdministratorId}) &&
                  db.changes() == 1;
  out.line(ok ? QStringLiteral("[管理员权限]升级成功！") : QStringLiteral("[管理员权限]升级失败！"));
}

// Splits the existing orders by supplier once the column is new: 供应商ID 0 becomes '2', and 15, for
// instance, becomes '1'. A NULL or negative 供应商ID matches neither UPDATE and keeps the column's
// initial value. The second UPDATE runs even if the first failed, and each reports its own line.
void add_order_kind(platform::Database& db, const UpgradeOutput& out) {
  const QString table = QStringLiteral("订单明细"), column = QStringLiteral("订单类型");
  if (column_exists(db, table, column)) {
    out.line(column_line(table, column, QStringLiteral("已存在，无需升级")));
    return;
  }
  if (!add_column(db, table, column)) {
    out.line(column_line(table, column, QStringLiteral("添加失败")));
    return;
  }
  out.line(column_line(table, column, QStringLiteral("添加成功")));
  const bool without = db.exec(QStringLiteral("UPDATE 订单明细 SET 订单类型 = '2' WHERE 供应商ID = 0"));
  out.line(column_line(table, column, without ? QStringLiteral("无供应商订单赋值成功") : QStringLiteral("无供应商订单赋值失败")));
  const bool with = db.exec(QStringLiteral("UPDATE 订单明细 SET 订单类型 = '1' WHERE 供应商ID > 0"));
  out.line(column_line(table, column, with ? QStringLiteral("有供应商订单赋值成功") : QStringLiteral("有供应商订单赋值失败")));
}

void rebuild_supplier_columns(platform::Database& db, const UpgradeOutput& out) {
  // The five columns are text in SQLite whatever their width, so the stored picture paths and
  // numbers stay; only missing columns are added, by the supplier actions.
  if (!table_exists(db, QStringLiteral("供应商"))) {
    out.box(QStringLiteral("供应商证照信息升级失败,请重试!"), platform::kIconError, core::kTipTitleAscii);
    return;
  }
  out.box(QStringLiteral("供应商证照信息升级成功!"), platform::kIconInformation, core::kTipTitleAscii);
  // After step 1 these columns are normally present, so this prints six 已存在 lines and changes
  // nothing.
  upgrade_supplier_table(db, out);
}

// The two columns are checked separately, so a database that has only the first still gets the
// second. If adding the first fails, however, the second is not tried.
void add_department_stock_columns(platform::Database& db, const UpgradeOutput& out) {
  const QString table = QStringLiteral("试剂变动");
  const QString department = QStringLiteral("库存部门ID"), claimed = QStringLiteral("申领入库");
  if (!column_exists(db, table, department)) {
    if (!add_column(db, table, department)) {
      out.line(column_line(table, department, QStringLiteral("添加失败")));
      return;
    }
    out.line(column_line(table, department, QStringLiteral("添加成功")));
    // Movements name their department by text, so the names are read with their keys to translate
    // one into the other.
    std::vector<std::pair<qint64, QString>> departments;
    db.for_each(in_stored_order(db, QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ?")),
                {schema::category_fid(schema::kDepartments)},
                [&](const QVector<QVariant>& r) { departments.emplace_back(r[0].toLongLong(), r[1].toString()); });
    // If 检验科 has the key 12, every issuing movement whose 认领部门 is 检验科 gets 库存部门ID 12. Other
    // movements, and names no longer in the list, are not touched. Where two departments share a
    // name, the later one in stored order wins. One line is printed per department, so none
    // appears when the list is empty.
    for (const auto& [id, name] : departments) {
      const bool ok = db.exec(QStringLiteral("UPDATE 试剂变动 SET 库存部门ID = ? WHERE 认领部门 = ? AND 变动标志 = ?"),
                              {id, name, schema::kFlagIssuing});
      out.line(column_line(table, department, ok ? QStringLiteral("赋值成功") : QStringLiteral("赋值失败")));
    }
  }
  // Unlike add(), an existing column here ends the action without an 已存在 line.
  if (column_exists(db, table, claimed)) return;
  if (!add_column(db, table, claimed)) {
    out.line(column_line(table, claimed, QStringLiteral("添加失败")));
    return;
  }
  out.line(column_line(table, claimed, QStringLiteral("添加成功")));
  const bool filled = set_every_row(db, table, claimed, 0);
  out.line(column_line(table, claimed, filled ? QStringLiteral("赋值成功") : QStringLiteral("赋值失败")));
}

// The column additions of the steps that do nothing else (and of step 6 before its type change).
const std::vector<AddColumn>& plain_additions(int step) {
  // Both objects are static because the function returns references to them.
  static const std::vector<AddColumn> none;
  // Indexed by step number. Entry 0 is a placeholder, and the entries for steps 1, 3 and 4 are
  // empty because run_upgrade_step() has its own cases for them; removing one would shift all
  // later steps.
  static const std::vector<AddColumn> steps[] = {
      {},
      {},
      {{"试剂信息表", "条码输出", Fill::AfterAttempt, "1"}},
      {},
      {},
      {{"试剂信息表", "注册证"}, {"试剂信息表", "登记表"}, {"试剂信息表", "证书效期"}},
      {{"厂商", "组织效期"},
       {"厂商", "营业效期"},
       {"厂商", "生许效期"},
       {"厂商", "经许效期"},
       {"供应商", "组织效期"},
       {"供应商", "法人效期"},
       {"供应商", "税务效期"},
       {"供应商", "经许效期"}},
      {{"试剂信息表", "注册证号"}},
      {{"试剂变动", "外包装", Fill::WhenAdded, "完好"},
       {"试剂变动", "内包装", Fill::WhenAdded, "完好"},
       {"试剂变动", "验收", Fill::WhenAdded, "合格"},
       {"试剂变动", "最低温", Fill::WhenAdded, "2.5"},
       {"试剂变动", "最高温", Fill::WhenAdded, "6.5"},
       {"试剂变动", "记录仪文件"}},
      {{"试剂信息表", "招标编码"}},
  };
  // The list ends at index 9, so step 10 gets the empty list, as does any number out of range.
  return step >= 0 && step < int(std::size(steps)) ? steps[step] : none;
}

// The layout as of step 1. 审核, 审核人, 审核时间, 到货数量 and 订单类型 are absent because step 4 adds them, which
// needs this table to exist.
const CreateTable kOrderLines{"订单明细",
                              {"ID", "下单时间", "供应商ID", "下单人员", "试剂ID", "库存量", "拟采购量", "单价", "转入库",
                               "序号", "发票号", "批号", "有效期", "订单号"},
                              "订单明细表创建成功！",
                              "订单明细表已存在无需创建！"};
const CreateTable kLinks{"关联", {"ID", "试剂ID", "测试", "模块ID"}, "关联表创建成功！", "关联表已存在无需创建！"};
const CreateTable kModules{"模块名称", {"ID", "名称"}, "模块名称表创建成功！", "模块名称表已存在无需创建！"};
const CreateTable kLog{"用户操作信息",
                       {"ID", "计算机名", "用户名", "操作时间", "操作类别", "操作事项"},
                       "用户操作信息创建成功！",
                       "用户操作信息已存在无需创建！"};
const CreateTable kStep10Tables[] = {
    {"部门库存",
     {"ID", "部门ID", "试剂ID", "批号", "有效期", "数量", "单价", "出库ID"},
     "部门库存表创建成功！",
     "部门库存表已存在无需创建！"},
    {"部门试剂变动",
     {"ID", "部门ID", "出库ID", "试剂ID", "变动标志", "变动时间", "单号", "批号", "有效期", "数量", "单价", "出库人员"},
     "部门试剂变动表创建成功！",
     "[部门试剂变动]表已存在无需创建！"},
};
// Kept apart from the step 10 arrays because it alone is created with its report rows, between the
// two groups.
const CreateTable kPrintSettings{
    "报表打印设置", {"ID", "报表名称", "表头", "底部"}, "报表打印设置表创建成功！", "报表打印设置已存在无需创建！"};
const CreateTable kStep10LaterTables[] = {
    {"部门订单表",
     {"ID", "部门ID", "人员ID", "订单时间", "订单状态", "订单名称"},
     "部门订单表创建成功！",
     "[部门订单表]表已存在无需创建！"},
    {"部门订单明细", {"ID", "部门订单ID", "试剂ID", "数量"}, "部门订单明细创建成功！", "[部门订单明细]表已存在无需创建！"},
    {"记录点名称", {"ID", "部门ID", "名称", "责任人ID"}, "记录点名称创建成功！", "[记录点名称]表已存在无需创建！"},
    {"记录数据表",
     {"ID", "记录名称ID", "部门ID", "记录日期", "单位", "记录人", "类型", "C1", "C2", "D1", "D2", "S1", "S2"},
     "记录数据表创建成功！",
     "[记录数据表]表已存在无需创建！"},
};

const AddColumn kStep1Others[] = {{"厂商", "停用", Fill::AfterAttempt, "使用中"}};
const AddColumn kStep4Orders[] = {{"订单明细", "审核", Fill::AfterAttempt, "0"}, {"订单明细", "审核人"}, {"订单明细", "审核时间"},
                                  {"订单明细", "到货数量"}};
const AddColumn kStep4Modules[] = {{"模块名称", "模块类型", Fill::AfterAttempt, "按体检", " "},
                                   {"模块名称", "生成人员", Fill::AfterAttempt, "管理员", " "}};
const AddColumn kStep4Makers[] = {{"厂商", "组织机构"}, {"厂商", "法人营业执照"}, {"厂商", "生产许可证"}, {"厂商", "经营许可证"}};
// Every user already stored gets the level 超级用户 when the column is added.
const AddColumn kStep10Users[] = {{"用户名称及权限", "权限级别", Fill::AfterAttempt, "超级用户"},
                                  {"用户名称及权限", "工作部门"},
                                  {"用户名称及权限", "工作部门ID"}};

}  // namespace

// Ignores letter case on both engines. On PostgreSQL only the current schema counts, so a table of
// the same name in another schema does not make this true.
bool table_exists(const platform::Database& db, const QString& table) {
  if (db.is_postgresql())
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                    "AND lower(CAST(tablename AS text)) = lower(?)"),
                     {table})
               .toInt() > 0;
  return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                   {table})
             .toInt() > 0;
}

void upgrade_supplier_table(platform::Database& db, const UpgradeOutput& out) {
  for (const AddColumn& a : kSupplierColumns) add(db, a, out);
}

// Does not check that earlier steps have run. The order of calls within a case is also the order
// of the lines and boxes the user sees. Numbers outside 1 to kUpgradeStepCount do nothing.
void run_upgrade_step(platform::Database& db, int step, const UpgradeOutput& out) {
  switch (step) {
    case 1:
      upgrade_supplier_table(db, out);
      for (const AddColumn& a : kStep1Others) add(db, a, out);
      number_lookup_rows(db, out);
      add(db, {"试剂信息表", "测试"}, out);
      create(db, kOrderLines, out);
      create(db, kLinks, out);
      create(db, kModules, out);
      grant_administrator(db, out);
      return;
    case 3: create(db, kLog, out); return;
    case 4:
      for (const AddColumn& a : kStep4Orders) add(db, a, out);
      add_order_kind(db, out);
      for (const AddColumn& a : kStep4Modules) add(db, a, out);
      rebuild_supplier_columns(db, out);
      for (const AddColumn& a : kStep4Makers) add(db, a, out);
      return;
    case 6:
      for (const AddColumn& a : plain_additions(6)) add(db, a, out);
      // 到货数量 is added by step 4, not here, so this reports 修改失败 on a database that never got that
      // column.
      change_type(db, "订单明细", "到货数量", out);
      return;
    case 10:
      for (const AddColumn& a : kStep10Users) add(db, a, out);
      add_department_stock_columns(db, out);
      for (const CreateTable& c : kStep10Tables) create(db, c, out);
      change_type(db, "试剂信息表", "厂商ID", out);
      create(db, kPrintSettings, out, true);
      for (const CreateTable& c : kStep10LaterTables) create(db, c, out);
      return;
    default:
      if (step >= 1 && step <= kUpgradeStepCount)
        for (const AddColumn& a : plain_additions(step)) add(db, a, out);
  }
}

// Built from the same lists the steps use, so an entry added to one of them shows up here by
// itself. A new list has to be added by hand.
std::vector<std::pair<QString, QString>> upgrade_step_columns() {
  std::vector<std::pair<QString, QString>> out;
  auto adds = [&](const auto& list) {
    for (const AddColumn& a : list) out.emplace_back(u(a.table), u(a.column));
  };
  auto creates = [&](const CreateTable& c) {
    for (const char* column : c.columns) out.emplace_back(u(c.table), u(column));
  };
  adds(kSupplierColumns);
  adds(kStep1Others);
  adds(kStep4Orders);
  adds(kStep4Modules);
  adds(kStep4Makers);
  adds(kStep10Users);
  // Steps with an empty list contribute nothing here; their columns come from the named lists
  // above and below.
  for (int step = 1; step <= kUpgradeStepCount; ++step) adds(plain_additions(step));
  for (const CreateTable* c : {&kOrderLines, &kLinks, &kModules, &kLog, &kPrintSettings}) creates(*c);
  for (const CreateTable& c : kStep10Tables) creates(c);
  for (const CreateTable& c : kStep10LaterTables) creates(c);
  // These five columns are named inside the step functions and not in any list, so they are
  // repeated here and must be kept in line with that code.
  out.emplace_back(QStringLiteral("试剂基础设置"), QStringLiteral("序号"));
  out.emplace_back(QStringLiteral("试剂信息表"), QStringLiteral("测试"));
  out.emplace_back(QStringLiteral("订单明细"), QStringLiteral("订单类型"));
  out.emplace_back(QStringLiteral("试剂变动"), QStringLiteral("库存部门ID"));
  out.emplace_back(QStringLiteral("试剂变动"), QStringLiteral("申领入库"));
  return out;
}

}  // namespace admin
