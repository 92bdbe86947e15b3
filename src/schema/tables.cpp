#include "schema/tables.h"

#include <algorithm>

#include "schema/vocabulary.h"

namespace schema {

namespace {

using T = ColumnType;

// Base-table texts whose width no step of the program defines hold what the old database's
// text columns held at most.
constexpr int kBaseText = 255;
constexpr int kPath = 200;
// A sort key spells each character of a name in at most seven letters ("zhuang1").
constexpr int kSortKey = 7 * kBaseText;

Column key(const char* name) { return {name, T::Key}; }
Column integer(const char* name, Target refers = Target::None) { return {name, T::Integer, 0, "", refers}; }
Column real(const char* name) { return {name, T::Real}; }
// A quantity the program adds up itself rather than one typed in.
Column summed_real(const char* name) {
  Column c{name, T::Real};
  c.bound = kSumLimit;
  return c;
}
Column date(const char* name) { return {name, T::DateTime}; }
Column text(const char* name, int width = kBaseText, Target refers = Target::None) {
  return {name, T::Text, width, "", refers};
}
// Names that identify things compare without letter case, as the old database did.
Column name_text(const char* name) { return {name, T::Text, kBaseText, "COLLATE NOCASE"}; }
Column state_text(const char* name) { return {name, T::Text, 6, "NOT NULL DEFAULT '使用中'"}; }
// A name's full-pinyin sort key, along which lists are ordered and paged.
Column sort_key(const char* name) { return {name, T::Text, kSortKey, "NOT NULL DEFAULT ''"}; }
// A column whose named row's deletion does not refuse (see OnDelete).
Column on_delete(OnDelete treatment, Column c) {
  c.on_delete = treatment;
  return c;
}
// A user's name as he wrote the row: a record of who did it, kept when the user goes.
Column user_name(const char* name, int width) {
  return on_delete(OnDelete::ShownDeleted, text(name, width, Target::User));
}
// A column that a later version added to its table.
Column added_in(int version, Column c) {
  c.since = version;
  return c;
}

std::vector<Column> contact_columns() {
  return {name_text("名称"), text("拼音代码"), text("地址"), text("电话"),   text("传真"),
          text("联系人"),    text("邮政编码"), text("电子邮件"), text("主页"), text("全称"),
          state_text("停用")};
}

std::vector<Column> joined(std::vector<Column> a, const std::vector<Column>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Table> make_tables() {
  return {
      {"试剂信息表",
       {key("试剂ID"), text("试剂名称"), text("拼音代码"), text("规格"), text("单位", kBaseText, Target::Unit),
        text("组别", kBaseText, Target::ReagentGroup), integer("厂商ID", Target::Maker), text("批准文号"),
        text("条形码"), text("停用"), real("下限"), real("上限"), integer("测试"),
        {"条码输出", T::Text, 1, "NOT NULL DEFAULT '1'"}, text("注册证", kPath), text("登记表", kPath),
        date("证书效期"), text("注册证号", kPath), text("招标编码", kPath), added_in(30, sort_key("拼音排序"))}},
      {"试剂变动",
       {key("变动ID"),
        text("变动标志"),
        text("单号"),
        text("发票号"),
        date("登记日期"),
        integer("试剂ID", Target::Reagent),
        text("批号"),
        date("有效期"),
        real("数量"),
        real("单价"),
        integer("供应商ID", Target::Supplier),
        integer("操作者ID", Target::User),
        text("存放地点", kBaseText, Target::StoragePlace),
        integer("厂家ID", Target::Maker),
        text("认领部门", kBaseText, Target::Department),
        text("认领人", kBaseText, Target::Person),
        text("报损原因"),
        integer("入库ID", Target::Movement),
        integer("库存部门ID", Target::Department),
        integer("申领入库"),
        text("外包装", 10),
        text("内包装", 10),
        text("验收", 10),
        text("最低温", 10),
        text("最高温", 10),
        text("记录仪文件", kPath)}},
      {"库存表",
       {key("库存ID"), integer("试剂ID", Target::Reagent), text("批号"), date("有效期"), real("数量"), real("单价"),
        text("存放地点", kBaseText, Target::StoragePlace), integer("供应商ID", Target::Supplier),
        // A receipt's batch: cancelling the receipt takes it away.
        on_delete(OnDelete::GoesWith, integer("入库ID", Target::Movement))}},
      {"供应商", joined(joined({key("供应商ID")}, contact_columns()),
                        {text("组织机构", kPath), text("法人营业执照", kPath), text("税务登记", kPath),
                         text("器械许可", kPath), text("序号", 10), date("组织效期"), date("法人效期"),
                         date("税务效期"), date("经许效期")})},
      {"厂商", joined(joined({key("厂商ID")}, contact_columns()),
                      {text("组织机构", kPath), text("法人营业执照", kPath), text("生产许可证", kPath),
                       text("经营许可证", kPath), date("组织效期"), date("营业效期"), date("生许效期"),
                       date("经许效期")})},
      {"试剂基础设置", {key("试剂基础设置ID"), text("FID"), name_text("内容"), integer("序号")}},
      {"用户名称及权限",
       {key("ID"), name_text("用户"), text("密码"), text("权限"), text("权限级别", 30),
        text("工作部门", 30, Target::Department), integer("工作部门ID", Target::Department)}},
      {"KZXX",
       {{"ID", T::Integer, 0, "PRIMARY KEY"}, text("DWMC"), text("DWJC"), text("BFCK"), text("JSCK"), text("YJDM"),
        text("TXTS")}},
      {"运行信息", {integer("ID"), text("内容")}},
      {"订单明细",
       {key("ID"), date("下单时间"), integer("供应商ID", Target::Supplier), user_name("下单人员", 10),
        integer("试剂ID", Target::Reagent), summed_real("库存量"), summed_real("拟采购量"), real("单价"), text("转入库", 4),
        integer("序号"), text("发票号"), text("批号"), date("有效期"), text("订单号", 50), text("审核", 2),
        user_name("审核人", 10), date("审核时间"), real("到货数量"), text("订单类型", 2)}},
      // A template's links go with the template and with their reagent.
      {"关联",
       {key("ID"), on_delete(OnDelete::GoesWith, integer("试剂ID", Target::Reagent)), integer("测试"),
        on_delete(OnDelete::GoesWith, integer("模块ID", Target::Module))}},
      {"模块名称", {key("ID"), text("名称", 50), text("模块类型", 6), user_name("生成人员", 10)}},
      {"部门库存",
       {key("ID"), integer("部门ID", Target::Department), integer("试剂ID", Target::Reagent), text("批号", 30),
        date("有效期"), real("数量"), real("单价"), integer("出库ID", Target::Movement)}},
      {"部门试剂变动",
       {key("ID"), integer("部门ID", Target::Department), integer("出库ID", Target::Movement),
        integer("试剂ID", Target::Reagent), text("变动标志", 10), date("变动时间"), text("单号", 20), text("批号", 30),
        date("有效期"), real("数量"), real("单价"), text("出库人员", 16, Target::Person)}},
      {"报表打印设置", {key("ID"), text("报表名称", 20), text("表头", kPath), text("底部", kPath)}},
      {"部门订单表",
       {key("ID"), integer("部门ID", Target::Department), integer("人员ID", Target::User), date("订单时间"),
        text("订单状态", 10), text("订单名称", 30)}},
      // 订单明细ID: the store order line a request line went into; empty while it is not ordered,
      // and again once that line is deleted, so that the line can be ordered anew.
      {"部门订单明细",
       {key("ID"), on_delete(OnDelete::GoesWith, integer("部门订单ID", Target::DepartmentOrder)),
        integer("试剂ID", Target::Reagent), real("数量"),
        added_in(35, on_delete(OnDelete::Release, integer("订单明细ID", Target::OrderLine)))}},
      {"记录点名称",
       {key("ID"), integer("部门ID", Target::Department), text("名称", 30), integer("责任人ID", Target::Person)}},
      {"记录数据表",
       {key("ID"), integer("记录名称ID", Target::RecordPoint), integer("部门ID", Target::Department), date("记录日期"),
        text("单位", 10), text("记录人", 10, Target::Person), text("类型", 6), text("C1", 10), text("C2", 10),
        text("D1", 10), text("D2", 10), text("S1", 10), text("S2", 10)}},
      {"用户操作信息",
       {key("ID"), text("计算机名", 12), user_name("用户名", 10), date("操作时间"), text("操作类别", 14),
        text("操作事项", 100)}},
      // The totals as programs of versions 25 to 27 kept them by their own postings. A program of
      // those versions still running on a later database must not count beside the triggers:
      // with these gone its postings fail whole instead.
      {"变动月计", {text("变动标志"), text("月份", 10), integer("金额"), integer("笔数")}, 25, 28},
      {"变动总计", {text("变动标志"), integer("试剂ID"), integer("金额"), integer("笔数")}, 25, 28},
      // The value of the movements of each kind per month (yyyy-MM of 登记日期), in millionths of
      // a yuan so that a posting and its cancel add up to exactly nothing. The database keeps it
      // by triggers on 试剂变动, whichever program writes; the overview reads its totals from it.
      {"试剂变动月计", {text("变动标志"), text("月份", 10), integer("金额"), integer("笔数")}, 28},
      // The same per reagent and kind over all time, with the number of movements (a group whose
      // movements were all cancelled has no line): the overview's balloons by group.
      // Its quantity (数量, whole millionths like the value) gives an order's usage from these
      // totals less the few movements outside the issue span, whatever the years kept. The
      // kind's first and last dates, its newest movement (by date, then key) and the quantity of
      // its last day after midnight give the order the rest without reading the movements.
      {"试剂变动总计",
       {text("变动标志"), integer("试剂ID"), integer("金额"), integer("笔数"),
        added_in(33, {"数量", T::Integer, 0, "NOT NULL DEFAULT 0"}), added_in(34, date("首次日期")),
        added_in(34, date("末次日期")), added_in(34, integer("末次ID")),
        added_in(34, {"末日数量", T::Integer, 0, "NOT NULL DEFAULT 0"})},
       28},
      // The same per kind, month and department (认领部门; a missing one as empty): the year's
      // summary of issues and losses by month and department reads a few hundred lines of it
      // instead of every movement of the year.
      {"变动部门月计", {text("变动标志"), text("月份", 10), text("认领部门"), integer("金额"), integer("笔数")}, 31},
  };
}

// Version 1 holds the indexes of the first databases; later versions add to the end. A
// published entry never changes: a database made before it receives it by its version's step.
std::vector<Index> make_indexes() {
  return {
      {1, "试剂信息表_组别", "试剂信息表", "组别"},
      {1, "试剂信息表_条形码", "试剂信息表", "条形码"},
      {1, "试剂信息表_厂商ID", "试剂信息表", "厂商ID"},
      {1, "试剂变动_标志_日期", "试剂变动", "变动标志, 登记日期"},
      {1, "试剂变动_单号", "试剂变动", "单号"},
      {1, "试剂变动_试剂ID", "试剂变动", "试剂ID, 登记日期"},
      {1, "试剂变动_入库ID", "试剂变动", "入库ID"},
      {1, "试剂变动_供应商_标志_日期", "试剂变动", "供应商ID, 变动标志, 登记日期, 试剂ID"},
      {1, "试剂变动_厂家ID", "试剂变动", "厂家ID"},
      {1, "库存表_供应商ID", "库存表", "供应商ID"},
      {1, "订单明细_供应商ID", "订单明细", "供应商ID"},
      {1, "库存表_试剂ID", "库存表", "试剂ID"},
      {1, "库存表_入库ID", "库存表", "入库ID"},
      {1, "库存表_有效期", "库存表", "有效期"},
      {1, "试剂基础设置_FID", "试剂基础设置", "FID, 序号"},
      {1, "订单明细_订单号", "订单明细", "订单号"},
      {1, "订单明细_试剂ID", "订单明细", "试剂ID"},
      {1, "关联_模块ID", "关联", "模块ID"},
      {1, "部门库存_部门", "部门库存", "部门ID, 试剂ID"},
      {1, "部门试剂变动_部门", "部门试剂变动", "部门ID, 变动时间"},
      {1, "部门订单明细_订单", "部门订单明细", "部门订单ID"},
      {1, "记录数据表_记录点", "记录数据表", "记录名称ID, 记录日期"},
      {1, "用户操作信息_类别", "用户操作信息", "操作类别, 用户名"},
      {1, "用户操作信息_时间", "用户操作信息", "操作时间"},
      // Reference checks of lookup values: texts compared without case, keys as numbers.
      {2, "试剂信息表_组别_nocase", "试剂信息表", "组别 COLLATE NOCASE"},
      {2, "试剂信息表_单位_nocase", "试剂信息表", "单位 COLLATE NOCASE"},
      {2, "试剂变动_存放地点_nocase", "试剂变动", "存放地点 COLLATE NOCASE"},
      {2, "试剂变动_认领部门_nocase", "试剂变动", "认领部门 COLLATE NOCASE"},
      {2, "试剂变动_认领人_nocase", "试剂变动", "认领人 COLLATE NOCASE"},
      {2, "试剂变动_库存部门ID", "试剂变动", "库存部门ID"},
      {2, "库存表_存放地点_nocase", "库存表", "存放地点 COLLATE NOCASE"},
      {2, "用户名称及权限_工作部门_nocase", "用户名称及权限", "工作部门 COLLATE NOCASE"},
      {2, "用户名称及权限_工作部门ID", "用户名称及权限", "工作部门ID"},
      {2, "部门订单表_部门ID", "部门订单表", "部门ID"},
      {2, "部门试剂变动_出库人员_nocase", "部门试剂变动", "出库人员 COLLATE NOCASE"},
      {2, "记录点名称_部门ID", "记录点名称", "部门ID"},
      {2, "记录点名称_责任人ID", "记录点名称", "责任人ID"},
      {2, "记录数据表_部门ID", "记录数据表", "部门ID"},
      {2, "记录数据表_记录人_nocase", "记录数据表", "记录人 COLLATE NOCASE"},
      // The usage-log window: a category's or a user's rows in time order, and the categories
      // of one user, without reading the whole log.
      {3, "用户操作信息_类别_时间", "用户操作信息", "操作类别, 操作时间"},
      {3, "用户操作信息_类别_用户_时间", "用户操作信息", "操作类别, 用户名, 操作时间"},
      {3, "用户操作信息_用户_类别", "用户操作信息", "用户名, 操作类别"},
      // Whether a user may be deleted: his movements.
      {3, "试剂变动_操作者ID", "试剂变动", "操作者ID"},
      // Warnings, counted at every login: per-reagent stock totals and batches by expiry from
      // the index alone, expired certificates, a department's batches by expiry, what was
      // issued to a department.
      {4, "库存表_试剂ID_数量", "库存表", "试剂ID, 数量"},
      {4, "库存表_有效期_试剂ID", "库存表", "有效期, 试剂ID"},
      {4, "试剂信息表_证书效期", "试剂信息表", "证书效期"},
      {4, "部门库存_部门_有效期", "部门库存", "部门ID, 有效期"},
      {4, "试剂变动_库存部门_标志_试剂", "试剂变动", "库存部门ID, 变动标志, 试剂ID"},
      // The overview's movement values: a kind's sum over all time, and its sums per reagent
      // (for the sums per group), read the index alone.
      {5, "试剂变动_标志_试剂_金额", "试剂变动", "变动标志, 试剂ID, 登记日期, 数量, 单价"},
      // Purchase orders from usage: each reagent's first and last issue, and the issues and losses
      // between them, read from the indexes alone.
      {6, "试剂变动_标志_试剂_日期", "试剂变动", "变动标志, 试剂ID, 登记日期"},
      {6, "试剂变动_试剂_日期_标志_数量", "试剂变动", "试剂ID, 登记日期, 变动标志, 数量"},
      // Temperature records: a department's reading years, months and month listings by a
      // range of days.
      {7, "记录数据表_部门_日期", "记录数据表", "部门ID, 记录日期"},
      // The order history: the years, months and order numbers of one order kind, and a month's
      // lines, by seeks in that kind's lines in time order.
      {8, "订单明细_类型_时间", "订单明细", "订单类型, 下单时间, 订单号"},
      // The stock search lists batches above zero by reagent name, reagent and expiry.
      {9, "试剂信息表_试剂名称", "试剂信息表", "试剂名称"},
      {9, "库存表_在库_试剂ID_有效期", "库存表", "试剂ID, 有效期", "数量 > 0"},
      // Purchasing templates and regrouping: every kind's orders by time, a kind's templates and
      // the name test within a kind.
      {10, "订单明细_时间", "订单明细", "下单时间, 订单号"},
      {10, "模块名称_类型_名称", "模块名称", "模块类型, 名称"},
      // Charts: the departments, persons and loss reasons that a kind of movement ever named, by
      // one seek per value.
      {11, "试剂变动_标志_认领部门", "试剂变动", "变动标志, 认领部门"},
      {11, "试剂变动_标志_认领人", "试剂变动", "变动标志, 认领人"},
      {11, "试剂变动_标志_报损原因", "试剂变动", "变动标志, 报损原因"},
      // Receiving from orders: the years, months and order numbers of the open or received
      // lines, by seeks in that state's lines in time order.
      {12, "订单明细_转入库_时间", "订单明细", "转入库, 下单时间, 订单号"},
      // Ledgers: a period's movements summed per reagent, a year's issues and losses summed per
      // month and department, and the departments that ever drew stock, from the indexes alone.
      {13, "试剂变动_日期_试剂_标志_金额", "试剂变动", "登记日期, 试剂ID, 变动标志, 数量, 单价"},
      {13, "试剂变动_标志_日期_部门_金额", "试剂变动", "变动标志, 登记日期, 认领部门, 数量, 单价"},
      {13, "试剂变动_部门_标志", "试剂变动", "认领部门, 变动标志"},
      // The department's requisitions: the years, months and slip numbers of what the store
      // issued to one department, by seeks in that department's issues in time order.
      {14, "试剂变动_库存部门_标志_日期", "试剂变动", "库存部门ID, 变动标志, 登记日期, 单号"},
      // Department purchase requests: a department's orders and the submitted ones of every
      // department, by years, months and a month's orders, by seeks in time order.
      {16, "部门订单表_部门_时间", "部门订单表", "部门ID, 订单时间"},
      {16, "部门订单表_状态_时间", "部门订单表", "订单状态, 订单时间"},
      // The stock search walks reagents by name and each one's batches above zero by expiry; the
      // catalogue lists reagents by state and code, receiving the reagents in use by code. The
      // key ends each index: SQLite's indexes hold it implicitly, the server's only when named.
      {17, "试剂信息表_试剂名称_试剂ID", "试剂信息表", "试剂名称, 试剂ID"},
      {17, "库存表_在库_试剂ID_有效期_库存ID", "库存表", "试剂ID, 有效期, 库存ID", "数量 > 0"},
      {17, "试剂信息表_停用_拼音代码", "试剂信息表", "停用 DESC, 拼音代码, 试剂ID"},
      // Purchase orders from usage: each reagent's newest receipt, ties on the date broken by the
      // key, from one index seek without a sort.
      {17, "试剂变动_标志_试剂_日期_ID", "试剂变动", "变动标志, 试剂ID, 登记日期, 变动ID"},
      // The movement query lists a kind's keys and amounts over a period in date order, and the
      // slip trees a month's slip numbers, from the index alone; it takes the place of the index
      // on kind and date.
      {19, "试剂变动_标志_日期_ID_金额_单号", "试剂变动", "变动标志, 登记日期, 变动ID, 试剂ID, 数量, 单价, 单号"},
      // A department's batches: the server reads the first screen along the pinyin codes.
      {20, "试剂信息表_拼音代码", "试剂信息表", "拼音代码"},
      // A template's candidates are the reagents ever received: one narrow seek per reagent in
      // the receipts alone (the server's seek in the wide index cost three times as much).
      {21, "试剂变动_入库_试剂ID", "试剂变动", "试剂ID", "变动标志 = '1'"},
      // The overview's issues summed per reagent, from fixed-width entries of the issues alone: in
      // the wide index the server's walk past the kind and date texts cost twice as much.
      {22, "试剂变动_出库_试剂_金额", "试剂变动", "试剂ID, 数量, 单价", "变动标志 = '2'"},
      // Reagents listed in pinyin order (the code, the name after it), as the stock search walks
      // them; it takes the place of the index on the name.
      {23, "试剂信息表_拼音_名称", "试剂信息表", "COALESCE(拼音代码, ''), COALESCE(试剂名称, ''), 试剂ID"},
      // One temperature row per record point and day: two windows saving the same day cannot
      // both add one. It takes the place of the plain index on point and day.
      {24, "记录数据表_记录点_日期", "记录数据表", "记录名称ID, 记录日期", nullptr, true},
      {25, "变动月计_标志_月份", "变动月计", "变动标志, 月份", nullptr, true},
      {25, "变动总计_标志_试剂ID", "变动总计", "变动标志, 试剂ID", nullptr, true},
      // The overview's stock figures: every batch's expiry and value, reagent by reagent.
      {25, "库存表_试剂ID_有效期_金额", "库存表", "试剂ID, 有效期, 数量, 单价"},
      // A reagent's ledger lists its movements by day and entry; the server sorted them after
      // reading when the key was not in the index. It takes the place of the index on reagent
      // and day.
      {26, "试剂变动_试剂_日期_ID", "试剂变动", "试剂ID, 登记日期, 变动ID"},
      // One index serves both: a reagent's ledger in day and entry order, and an order's usage
      // summed over a span from the index alone. With two, the server took the narrower for the
      // sums and read every movement's row (2.2 s against 0.35 s for a whole-store order).
      {27, "试剂变动_试剂_日期_ID_标志_数量", "试剂变动", "试剂ID, 登记日期, 变动ID, 变动标志, 数量"},
      {28, "试剂变动月计_标志_月份", "试剂变动月计", "变动标志, 月份", nullptr, true},
      {28, "试剂变动总计_标志_试剂ID", "试剂变动总计", "变动标志, 试剂ID", nullptr, true},
      // Reagents in full pinyin order, as the searches and listings walk them, and those of a state
      // in that order (the catalogue, every search of reagents in use), their initials code beside
      // for a search by it from the index alone; they take the place of the indexes on the code.
      {30, "试剂信息表_拼音排序", "试剂信息表", "拼音排序, COALESCE(试剂名称, ''), 试剂ID"},
      {30, "试剂信息表_停用_拼音排序", "试剂信息表", "停用 DESC, 拼音排序, COALESCE(试剂名称, ''), 试剂ID, 拼音代码"},
      {31, "变动部门月计_标志_月份_部门", "变动部门月计", "变动标志, 月份, 认领部门", nullptr, true},
      // A reagent's kinds together: an order reads each reagent's usage from them.
      {34, "试剂变动总计_试剂ID_标志", "试剂变动总计", "试剂ID, 变动标志"},
      // A deletion asks every column naming the row, each by one seek.
      {36, "部门订单明细_试剂ID", "部门订单明细", "试剂ID"},
      {36, "部门订单明细_订单明细ID", "部门订单明细", "订单明细ID"},
      {36, "部门订单表_人员ID", "部门订单表", "人员ID"},
      {36, "关联_试剂ID", "关联", "试剂ID"},
      {36, "部门库存_试剂ID", "部门库存", "试剂ID"},
      {36, "部门库存_出库ID", "部门库存", "出库ID"},
      {36, "部门试剂变动_试剂ID", "部门试剂变动", "试剂ID"},
      {36, "部门试剂变动_出库ID", "部门试剂变动", "出库ID"},
  };
}

// Indexes that a later version replaced; a database made before it loses them in its step.
std::vector<DroppedIndex> make_dropped_indexes() {
  return {
      {17, "试剂信息表_试剂名称"},
      {17, "库存表_在库_试剂ID_有效期"},
      {17, "试剂变动_标志_试剂_日期"},
      {19, "试剂变动_标志_日期"},
      {23, "试剂信息表_试剂名称_试剂ID"},
      {24, "记录数据表_记录点"},
      {26, "试剂变动_试剂ID"},
      {27, "试剂变动_试剂_日期_标志_数量"},
      {27, "试剂变动_试剂_日期_ID"},
      {30, "试剂信息表_停用_拼音代码"},
      {30, "试剂信息表_拼音_名称"},
      {30, "试剂信息表_拼音代码"},
  };
}

}  // namespace

const std::vector<Table>& tables() {
  static const std::vector<Table> all = make_tables();
  return all;
}

const std::vector<Index>& indexes() {
  static const std::vector<Index> all = make_indexes();
  return all;
}

const std::vector<DroppedIndex>& dropped_indexes() {
  static const std::vector<DroppedIndex> all = make_dropped_indexes();
  return all;
}

QString reagent_pinyin_order(const QString& table) {
  return QStringLiteral("%1.拼音排序, COALESCE(%1.试剂名称, '')").arg(table);
}

bool table_at(const Table& table, int version) {
  version = std::max(version, 1);
  return table.since <= version && (table.dropped == 0 || table.dropped > version);
}

bool column_at(const Column& column, int version) { return column.since <= std::max(version, 1); }

const Table* find_table(const QString& table) {
  for (const Table& t : tables())
    if (table == QString::fromUtf8(t.name)) return &t;
  return nullptr;
}

const Column* find_column(const QString& table, const QString& column) {
  const Table* t = find_table(table);
  if (!t) return nullptr;
  for (const Column& c : t->columns)
    if (column == QString::fromUtf8(c.name)) return &c;
  return nullptr;
}

bool texts_fit(const QString& table, const QStringList& columns, const QVariantList& values) {
  if (columns.size() != values.size()) return false;
  for (int i = 0; i < columns.size(); ++i) {
    const Column* c = find_column(table, columns[i]);
    if (!c) return false;
    if (c->type == ColumnType::Text && !values[i].isNull() && values[i].toString().size() > c->width) return false;
  }
  return true;
}

bool amount_fits(double quantity, double price) {
  const double amount = quantity * price;
  return amount >= -kLineAmountLimit && amount <= kLineAmountLimit;
}

std::vector<ReferringColumn> referring_columns(Target target) {
  std::vector<ReferringColumn> out;
  if (target == Target::None) return out;
  for (const Table& t : tables()) {
    if (t.dropped != 0) continue;
    for (const Column& c : t.columns)
      if (c.refers == target)
        out.push_back({QString::fromUtf8(t.name), QString::fromUtf8(c.name), c.type == ColumnType::Text, c.on_delete});
  }
  return out;
}

const TargetTable* target_table(Target target) {
  static const TargetTable reagent{"试剂信息表", "试剂ID", "试剂名称"}, movement{"试剂变动", "变动ID", "单号"},
      supplier{"供应商", "供应商ID", "名称"}, maker{"厂商", "厂商ID", "名称"}, user{"用户名称及权限", "ID", "用户"},
      module{"模块名称", "ID", "名称"}, department_order{"部门订单表", "ID", "订单名称"},
      order_line{"订单明细", "ID", "订单号"}, record_point{"记录点名称", "ID", "名称"};
  switch (target) {
    case Target::Reagent: return &reagent;
    case Target::Movement: return &movement;
    case Target::Supplier: return &supplier;
    case Target::Maker: return &maker;
    case Target::User: return &user;
    case Target::Module: return &module;
    case Target::DepartmentOrder: return &department_order;
    case Target::OrderLine: return &order_line;
    case Target::RecordPoint: return &record_point;
    default: return nullptr;
  }
}

Target lookup_target(int category) {
  switch (category) {
    case kDepartments: return Target::Department;
    case kPersons: return Target::Person;
    case kReagentGroups: return Target::ReagentGroup;
    case kUnits: return Target::Unit;
    case kStoragePlaces: return Target::StoragePlace;
    default: return Target::None;
  }
}

}  // namespace schema
