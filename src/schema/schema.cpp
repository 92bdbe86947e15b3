#include "schema/schema.h"

#include <QFile>

#include "platform/cipher.h"
#include "platform/database.h"

namespace schema {
namespace {

struct Table {
  const char* name;
  const char* columns;
};

// Keys are the rows' own: AUTOINCREMENT never hands out a key twice. Dates are stored as
// "yyyy-MM-dd HH:mm:ss" texts. Names that identify things compare without case.
const Table kTables[] = {
    {"试剂信息表",
     "试剂ID INTEGER PRIMARY KEY AUTOINCREMENT, 试剂名称 TEXT, 拼音代码 TEXT, 规格 TEXT, 单位 TEXT, 组别 TEXT, "
     "厂商ID INTEGER, 批准文号 TEXT, 条形码 TEXT, 停用 TEXT, 下限 REAL, 上限 REAL, 测试 INTEGER, "
     "条码输出 TEXT NOT NULL DEFAULT '1', 注册证 TEXT, 登记表 TEXT, 证书效期 TEXT, 注册证号 TEXT, 招标编码 TEXT"},
    {"试剂变动",
     "变动ID INTEGER PRIMARY KEY AUTOINCREMENT, 变动标志 TEXT, 单号 TEXT, 发票号 TEXT, 登记日期 TEXT, "
     "试剂ID INTEGER, 批号 TEXT, 有效期 TEXT, 数量 REAL, 单价 REAL, 供应商ID INTEGER, 操作者ID INTEGER, "
     "存放地点 TEXT, 厂家ID INTEGER, 认领部门 TEXT, 认领人 TEXT, 报损原因 TEXT, 入库ID INTEGER, "
     "库存部门ID INTEGER, 申领入库 INTEGER, 外包装 TEXT, 内包装 TEXT, 验收 TEXT, 最低温 TEXT, 最高温 TEXT, "
     "记录仪文件 TEXT"},
    {"库存表",
     "库存ID INTEGER PRIMARY KEY AUTOINCREMENT, 试剂ID INTEGER, 批号 TEXT, 有效期 TEXT, 数量 REAL, 单价 REAL, "
     "存放地点 TEXT, 供应商ID INTEGER, 入库ID INTEGER"},
    {"供应商",
     "供应商ID INTEGER PRIMARY KEY AUTOINCREMENT, 名称 TEXT COLLATE NOCASE, 拼音代码 TEXT, 地址 TEXT, 电话 TEXT, "
     "传真 TEXT, 联系人 TEXT, 邮政编码 TEXT, 电子邮件 TEXT, 主页 TEXT, 全称 TEXT, "
     "停用 TEXT NOT NULL DEFAULT '使用中', 组织机构 TEXT, 法人营业执照 TEXT, 税务登记 TEXT, 器械许可 TEXT, "
     "序号 TEXT, 组织效期 TEXT, 法人效期 TEXT, 税务效期 TEXT, 经许效期 TEXT"},
    {"厂商",
     "厂商ID INTEGER PRIMARY KEY AUTOINCREMENT, 名称 TEXT COLLATE NOCASE, 拼音代码 TEXT, 地址 TEXT, 电话 TEXT, "
     "传真 TEXT, 联系人 TEXT, 邮政编码 TEXT, 电子邮件 TEXT, 主页 TEXT, 全称 TEXT, "
     "停用 TEXT NOT NULL DEFAULT '使用中', 组织机构 TEXT, 法人营业执照 TEXT, 生产许可证 TEXT, 经营许可证 TEXT, "
     "组织效期 TEXT, 营业效期 TEXT, 生许效期 TEXT, 经许效期 TEXT"},
    {"试剂基础设置",
     "试剂基础设置ID INTEGER PRIMARY KEY AUTOINCREMENT, FID TEXT, 内容 TEXT COLLATE NOCASE, 序号 INTEGER"},
    {"用户名称及权限",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, 用户 TEXT COLLATE NOCASE, 密码 TEXT, 权限 TEXT, 权限级别 TEXT, "
     "工作部门 TEXT, 工作部门ID INTEGER"},
    {"KZXX", "ID INTEGER PRIMARY KEY, DWMC TEXT, DWJC TEXT, BFCK TEXT, JSCK TEXT, YJDM TEXT, TXTS TEXT"},
    {"运行信息", "ID INTEGER, 内容 TEXT"},
    {"订单明细",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, 下单时间 TEXT, 供应商ID INTEGER, 下单人员 TEXT, 试剂ID INTEGER, "
     "库存量 REAL, 拟采购量 REAL, 单价 REAL, 转入库 TEXT, 序号 INTEGER, 发票号 TEXT, 批号 TEXT, 有效期 TEXT, "
     "订单号 TEXT, 审核 TEXT, 审核人 TEXT, 审核时间 TEXT, 到货数量 REAL, 订单类型 TEXT"},
    {"关联", "ID INTEGER PRIMARY KEY AUTOINCREMENT, 试剂ID INTEGER, 测试 INTEGER, 模块ID INTEGER"},
    {"模块名称", "ID INTEGER PRIMARY KEY AUTOINCREMENT, 名称 TEXT, 模块类型 TEXT, 生成人员 TEXT"},
    {"部门库存",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, 部门ID INTEGER, 试剂ID INTEGER, 批号 TEXT, 有效期 TEXT, 数量 REAL, "
     "单价 REAL, 出库ID INTEGER"},
    {"部门试剂变动",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, 部门ID INTEGER, 出库ID INTEGER, 试剂ID INTEGER, 变动标志 TEXT, "
     "变动时间 TEXT, 单号 TEXT, 批号 TEXT, 有效期 TEXT, 数量 REAL, 单价 REAL, 出库人员 TEXT"},
    {"报表打印设置", "ID INTEGER PRIMARY KEY AUTOINCREMENT, 报表名称 TEXT, 表头 TEXT, 底部 TEXT"},
    {"部门订单表",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, 部门ID INTEGER, 人员ID INTEGER, 订单时间 TEXT, 订单状态 TEXT, "
     "订单名称 TEXT"},
    {"部门订单明细", "ID INTEGER PRIMARY KEY AUTOINCREMENT, 部门订单ID INTEGER, 试剂ID INTEGER, 数量 REAL"},
    {"记录点名称", "ID INTEGER PRIMARY KEY AUTOINCREMENT, 部门ID INTEGER, 名称 TEXT, 责任人ID INTEGER"},
    {"记录数据表",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, 记录名称ID INTEGER, 部门ID INTEGER, 记录日期 TEXT, 单位 TEXT, "
     "记录人 TEXT, 类型 TEXT, C1 TEXT, C2 TEXT, D1 TEXT, D2 TEXT, S1 TEXT, S2 TEXT"},
    {"用户操作信息",
     "ID INTEGER PRIMARY KEY AUTOINCREMENT, 计算机名 TEXT, 用户名 TEXT, 操作时间 TEXT, 操作类别 TEXT, 操作事项 TEXT"},
};

// The columns that searches, slips, ledgers and warnings filter by.
const char* const kIndexes[] = {
    "CREATE INDEX 试剂信息表_组别 ON 试剂信息表(组别)",
    "CREATE INDEX 试剂信息表_条形码 ON 试剂信息表(条形码)",
    "CREATE INDEX 试剂信息表_厂商ID ON 试剂信息表(厂商ID)",
    "CREATE INDEX 试剂变动_标志_日期 ON 试剂变动(变动标志, 登记日期)",
    "CREATE INDEX 试剂变动_单号 ON 试剂变动(单号)",
    "CREATE INDEX 试剂变动_试剂ID ON 试剂变动(试剂ID, 登记日期)",
    "CREATE INDEX 试剂变动_入库ID ON 试剂变动(入库ID)",
    "CREATE INDEX 试剂变动_供应商_标志_日期 ON 试剂变动(供应商ID, 变动标志, 登记日期, 试剂ID)",
    "CREATE INDEX 试剂变动_厂家ID ON 试剂变动(厂家ID)",
    "CREATE INDEX 库存表_供应商ID ON 库存表(供应商ID)",
    "CREATE INDEX 订单明细_供应商ID ON 订单明细(供应商ID)",
    "CREATE INDEX 库存表_试剂ID ON 库存表(试剂ID)",
    "CREATE INDEX 库存表_入库ID ON 库存表(入库ID)",
    "CREATE INDEX 库存表_有效期 ON 库存表(有效期)",
    "CREATE INDEX 试剂基础设置_FID ON 试剂基础设置(FID, 序号)",
    "CREATE INDEX 订单明细_订单号 ON 订单明细(订单号)",
    "CREATE INDEX 订单明细_试剂ID ON 订单明细(试剂ID)",
    "CREATE INDEX 关联_模块ID ON 关联(模块ID)",
    "CREATE INDEX 部门库存_部门 ON 部门库存(部门ID, 试剂ID)",
    "CREATE INDEX 部门试剂变动_部门 ON 部门试剂变动(部门ID, 变动时间)",
    "CREATE INDEX 部门订单明细_订单 ON 部门订单明细(部门订单ID)",
    "CREATE INDEX 记录数据表_记录点 ON 记录数据表(记录名称ID, 记录日期)",
    "CREATE INDEX 用户操作信息_类别 ON 用户操作信息(操作类别, 用户名)",
    "CREATE INDEX 用户操作信息_时间 ON 用户操作信息(操作时间)",
};

QString footer(int first_gap, int second_gap) {
  return QStringLiteral("审批：") + QString(first_gap, QLatin1Char(' ')) + QStringLiteral("制表：") +
         QString(second_gap, QLatin1Char(' ')) + QStringLiteral("经办人：");
}

bool insert_default_rows(platform::Database& db, const QString& settings_key) {
  const QStringList categories = {QStringLiteral("部门"), QStringLiteral("人员"), QStringLiteral("试剂组别"),
                                  QStringLiteral("试剂单位"), QStringLiteral("存放地点")};
  for (int i = 0; i < categories.size(); ++i) {
    if (!db.exec(QStringLiteral("INSERT INTO 试剂基础设置 (试剂基础设置ID, FID, 内容, 序号) VALUES (?, '0', ?, ?)"),
                 {i + 1, categories[i], i + 1}))
      return false;
  }
  // The administrator's password is asked for at first start; none is built in.
  if (!db.exec(QStringLiteral("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                              "VALUES (1, '管理员', '', ?, '超级用户', '', 0)"),
               {QString(33, QLatin1Char('1'))}))
    return false;
  if (!db.exec(QStringLiteral("INSERT INTO KZXX (ID, DWMC, DWJC, BFCK, JSCK, YJDM, TXTS) VALUES (1, '', '', '', ?, '', ?)"),
               {platform::encrypt_text(QStringLiteral("加载窗口"), settings_key),
                platform::encrypt_text(QStringLiteral("60"), settings_key)}))
    return false;
  struct PrintRow {
    const char* name;
    const char* title;
    int gap1, gap2;
  };
  const PrintRow rows[] = {
      {"试剂入库纵向表", "试剂入库报表", 17, 12}, {"试剂入库横向表", "试剂入库报表", 17, 21},
      {"试剂出库表", "试剂出库报表", 17, 14},     {"试剂报损表", "试剂报损报表", 16, 11},
      {"试剂采购精简表", "试剂采购报表", 15, 11}, {"试剂采购详细表", "试剂采购报表", 15, 11},
  };
  for (const PrintRow& r : rows) {
    if (!db.exec(QStringLiteral("INSERT INTO 报表打印设置 (报表名称, 表头, 底部) VALUES (?, ?, ?)"),
                 {QString::fromUtf8(r.name), QString::fromUtf8(r.title), footer(r.gap1, r.gap2)}))
      return false;
  }
  return true;
}

}  // namespace

QStringList table_names() {
  QStringList names;
  for (const Table& t : kTables) names << QString::fromUtf8(t.name);
  return names;
}

bool create_tables(platform::Database& db, const QString& settings_key) {
  platform::Transaction tx(db);
  if (!tx.active()) return false;
  for (const Table& t : kTables) {
    if (!db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromUtf8(t.name), QString::fromUtf8(t.columns))))
      return false;
  }
  for (const char* index : kIndexes)
    if (!db.exec(QString::fromUtf8(index))) return false;
  if (!insert_default_rows(db, settings_key)) return false;
  return tx.commit();
}

bool create_new_database(const QString& path, const QString& settings_key) {
  if (QFile::exists(path)) return false;
  bool ok = false;
  {
    platform::Database db;
    ok = db.open_raw(path) && create_tables(db, settings_key);
    db.close();
  }
  if (!ok) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(path + suffix);
  }
  return ok;
}

}  // namespace schema
