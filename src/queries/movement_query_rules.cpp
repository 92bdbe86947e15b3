/*
 * Turns a movement kind, a time choice and the user's selections into the periods, titles,
 * captions, grid layouts and cell texts of the movement queries, working on its arguments alone
 * without reading the database. The kind drives nearly all of it: index_of gives the position in
 * the static tables, which are built on first use and returned by reference, so callers may keep
 * those references. Tree captions and node reports look up the same mode entries. Layouts and cell
 * lists are written separately but pair up by column position, so a column must be added, moved or
 * removed in both.
 */
#include "queries/movement_query_rules.h"

#include "platform/database.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"

namespace queries {

namespace {

// These positions fix the order of entries in the per-kind tables below; reordering one table
// alone would give a kind another kind's words, right or columns.
int index_of(MovementKind kind) {
  switch (kind) {
    case MovementKind::Receiving: return 0;
    case MovementKind::Issuing: return 1;
    case MovementKind::Loss: return 2;
  }
  // Reached only by a value outside the three kinds, which then reads as receiving and keeps the
  // table index in range.
  return 0;
}

// Year-month-day without leading zeros, as titles write dates.
QString plain_date(const QDate& d) { return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day()); }

// The text starts with the counter 条 because the year and month captions put the row count
// directly before it, and ends with the colon that the total follows: 5 rows of receiving give
// "5条试剂入库信息,金额总计：".
QString tree_total_words(MovementKind kind) {
  static const QString words[] = {QStringLiteral("条试剂入库信息,金额总计："),
                                  QStringLiteral("条试剂出库信息,金额总计："),
                                  QStringLiteral("条试剂报损信息,金额总计：")};
  return words[index_of(kind)];
}

TreeMode mode(const char* combo, const char* root, LeafColumn leaf, const char* word) {
  return {QString::fromUtf8(combo), QString::fromUtf8(root), leaf, QString::fromUtf8(word)};
}

// The count is passed by hand because the array arrives as a bare pointer. It must match the
// array's length: a larger one reads past its end, a smaller one drops the last headers.
QStringList split_headers(const char* const* headers, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QString::fromUtf8(headers[i]);
  return out;
}

}  // namespace

const core::Right& query_right(MovementKind kind) {
  static const core::Right rights[] = {
      {13, core::CheckKind::GrantedOnOne, core::standard_wording(QStringLiteral("入库查询"))},
      {14, core::CheckKind::GrantedOnOne, core::standard_wording(QStringLiteral("出库查询"))},
      {15, core::CheckKind::GrantedOnOne, core::standard_wording(QStringLiteral("报损查询"))},
  };
  return rights[index_of(kind)];
}

// A period's second date is the day after the last one included. The custom dates 2026-03-01 to
// 2026-03-05 become a period ending on 2026-03-06, while the title still shows
// "2026-3-1→2026-3-5". The dates are not checked here, so a custom pair should first pass
// custom_period_refusal.
TimeCondition time_condition(TimeChoice choice, const QDate& today, const QDate& from, const QDate& to) {
  const auto year_text = [](int y) { return QString::number(y) + QStringLiteral("年"); };
  const auto month_text = [&](const QDate& d) {
    return year_text(d.year()) + QString::number(d.month()) + QStringLiteral("月");
  };
  switch (choice) {
    // Both None and AllTime leave the period unset; they differ only in the text, which is empty
    // here.
    case TimeChoice::None: return {};
    case TimeChoice::Today: return {Period{today, today.addDays(1)}, plain_date(today)};
    case TimeChoice::ThisMonth: return {month_period(today.year(), today.month()), month_text(today)};
    case TimeChoice::LastMonth: {
      // Stepping back from the first of the month lets the date arithmetic carry the year: any day
      // in January 2026 gives 2025-12-01, hence December 2025.
      const QDate last = QDate(today.year(), today.month(), 1).addMonths(-1);
      return {month_period(last.year(), last.month()), month_text(last)};
    }
    case TimeChoice::ThisYear: return {year_period(today.year()), year_text(today.year())};
    case TimeChoice::LastYear: return {year_period(today.year() - 1), year_text(today.year() - 1)};
    case TimeChoice::AllTime: return {std::nullopt, QStringLiteral("所有时间")};
    case TimeChoice::Custom:
      return {Period{from, to.addDays(1)}, plain_date(from) + QStringLiteral("→") + plain_date(to)};
  }
  return {};
}

// An invalid date on either side is refused with the same text as a reversed pair; equal dates
// pass and make a period of one day.
QString custom_period_refusal(const QDate& from, const QDate& to) {
  if (from.isValid() && to.isValid() && from <= to) return {};
  return QStringLiteral("查询的起始时间不能晚于终止时间，请重新选择自定义时间段！");
}

QString kind_word(MovementKind kind) {
  static const QString words[] = {QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("报损")};
  return words[index_of(kind)];
}

// Supplier and maker bring connecting words, so these are added only when the name is set; group
// and reagent are joined bare, and an empty one adds nothing. With time "2026年", supplier "甲" and
// reagent "乙", receiving gives "〖2026年〗由甲提供的乙入库".
QString movement_query_title(const TitleParts& p, MovementKind kind) {
  QString title = QStringLiteral("〖") + p.time_text + QStringLiteral("〗");
  if (!p.supplier.isEmpty()) title += QStringLiteral("由") + p.supplier + QStringLiteral("提供的");
  if (!p.maker.isEmpty()) title += p.maker + QStringLiteral("生产的");
  return title + p.group + p.reagent + kind_word(kind);
}

// A foot added up from rounded amounts agrees with the cells above it: two amounts of 0.008 show
// as 0.01 each and foot to 0.02, where the unrounded sum would show 0.02 only by luck and three
// would already differ (0.03 against 0.02).
double shown_amount(double amount) { return platform::rounded(amount, 2); }

QString criteria_caption(const QString& title, int rows, std::optional<double> total) {
  return QStringLiteral("  ") + title + QStringLiteral("试剂记录共：") + QString::number(rows) +
         QStringLiteral("条，合计金额：") + platform::total_caption_text(total);
}

// An entry's position is the mode number the other functions take. Two texts are relied on
// elsewhere: node_report cuts the first character off the combo text to get a label, and
// leaf_caption puts the leaf word straight after the month number, which is why it begins with 月
// and leaves its bracket open.
const std::vector<TreeMode>& tree_modes(MovementKind kind) {
  static const std::vector<TreeMode> modes[] = {
      {mode("按入库单号", "按入库单号组织查询", LeafColumn::Slip, "月入库单号〖"),
       mode("按供应商", "按供应商组织查询", LeafColumn::Supplier, "月供应商〖"),
       mode("按发票号码", "按发票号组织查询", LeafColumn::Invoice, "月发票号〖"),
       mode("按存放地点", "按存放地点组织查询", LeafColumn::Place, "月存放地点〖")},
      {mode("按出库单号", "按出库单号组织查询", LeafColumn::Slip, "月出库单号为〖"),
       mode("按领取部门", "按领取部门组织查询", LeafColumn::Department, "月领取部门为〖"),
       mode("按领取人员", "按领取人员组织查询", LeafColumn::Person, "月领取人为〖")},
      {mode("按报损单号", "按报损单号组织查询", LeafColumn::Slip, "月报损单号为〖"),
       mode("按报损部门", "按报损部门组织查询", LeafColumn::Department, "月报损部门为〖"),
       mode("按报损人员", "按报损人员组织查询", LeafColumn::Person, "月报损人为〖"),
       mode("按报损原因", "按报损原因组织查询", LeafColumn::Reason, "月报损原因为〖")},
  };
  return modes[index_of(kind)];
}

const TreeMode& tree_mode(MovementKind kind, int mode) {
  const std::vector<TreeMode>& modes = tree_modes(kind);
  // The sign is tested before the cast, since a negative mode, such as that of a combo box with no
  // selection, would turn into a huge index.
  return modes[mode >= 0 && mode < int(modes.size()) ? size_t(mode) : 0];
}

QString tree_mode_label(MovementKind kind) { return kind_word(kind) + QStringLiteral("查询组织方式:"); }

QString root_caption(MovementKind kind) {
  return QStringLiteral(" 请选择") + kind_word(kind) + QStringLiteral("查询条件");
}

QString year_caption(MovementKind kind, int year, int rows, std::optional<double> total) {
  return QString::number(year) + QStringLiteral("年共有") + QString::number(rows) + tree_total_words(kind) +
         platform::total_caption_text(total);
}

QString month_caption(MovementKind kind, int year, int month, int rows, std::optional<double> total) {
  return QString::number(year) + QStringLiteral("年") + QString::number(month) + QStringLiteral("月共有") +
         QString::number(rows) + tree_total_words(kind) + platform::total_caption_text(total);
}

// The leaf word supplies 月 and the opening bracket, and the closing one is added here. Receiving
// in mode 0 for March 2026, leaf "R12" and 2 rows gives "2026年3月入库单号〖R12〗共有2条试剂信息,金额总计：" and then
// the total.
QString leaf_caption(MovementKind kind, int mode, int year, int month, const QString& leaf, int rows,
                     std::optional<double> total) {
  return QString::number(year) + QStringLiteral("年") + QString::number(month) + tree_mode(kind, mode).leaf_word +
         leaf + QStringLiteral("〗共有") + QString::number(rows) + QStringLiteral("条试剂信息,金额总计：") +
         platform::total_caption_text(total);
}

// The arguments narrow step by step: no year gives two empty texts, a month of 0 or less names the
// year alone, and an empty leaf stops at the period. A leaf other than a slip keeps the period as
// title and adds its own condition after the date.
NodeReport node_report(MovementKind kind, int mode, int year, int month, const QString& leaf) {
  if (year <= 0) return {};
  const auto condition = [](const QString& label, const QString& value) {
    return QStringLiteral("〖") + label + QStringLiteral("〗") + value;
  };
  QString period = QString::number(year) + QStringLiteral("年");
  if (month > 0) period += QString::number(month) + QStringLiteral("月");
  const QString by_period = condition(QStringLiteral("登记时间"), period);
  if (leaf.isEmpty()) return {period, by_period};
  const TreeMode& m = tree_mode(kind, mode);
  // "按入库单号" names its leaves "入库单号".
  const QString label = m.combo_text.mid(1);
  // A slip is listed whole, so its report names no period; a date condition here would claim a
  // limit the listing does not have.
  if (m.leaf == LeafColumn::Slip) return {label + QStringLiteral("：") + leaf, condition(label, leaf)};
  return {period, by_period + QLatin1Char(' ') + condition(label, leaf)};
}

// The three kinds differ only in the eighteenth header, the person, and share one widths string
// and one section key, so widths kept under that key apply to all of them. The closing numbers are
// zero-based columns, amount 9 and price 7, and must follow if a column is moved.
const GridLayout& criteria_layout(MovementKind kind) {
  static const char* const headers[] = {"序号", "登记时间", "试剂名称", "试剂规格", "试剂批号", "生产厂商",
                                        "数量", "单价",     "单位",     "金额",     "有效期",   "组别",
                                        "批准文号", "供应商", "单号",   "发票号码", "存放地点"};
  static const QString widths = QStringLiteral("38,92,128,66,66,87,35,45,33,60,92,60,89,65,112,79,71,60");
  static const QString key = QStringLiteral("出入库查询列表");
  static const GridLayout layouts[] = {
      {split_headers(headers, 17) << QStringLiteral("操作人员"), widths, key, 9, 7},
      {split_headers(headers, 17) << QStringLiteral("领取人员"), widths, key, 9, 7},
      {split_headers(headers, 17) << QStringLiteral("报损人员"), widths, key, 9, 7},
  };
  return layouts[index_of(kind)];
}

// Each kind has its own columns and section key, but amount stays at column 10 and price at 8 in
// all three. The number of widths equals the number of headers, and the zeros at the end of the
// receiving and loss widths give their ID columns no width while the cells still carry the keys.
const GridLayout& tree_layout(MovementKind kind) {
  static const char* const receiving[] = {"序号",   "入库日期", "试剂名称", "试剂规格", "批  号",   "有 效 期",
                                          "生产厂家", "数 量",   "单 价",    "单 位",    "金 额",    "存放地点",
                                          "操作者", "组 别",    "供应商",   "注册证号", "批准文号", "入库单号",
                                          "发票号码", "厂家ID",  "变动ID"};
  static const char* const issuing[] = {"序号", "出库日期", "试剂名称", "试剂规格", "试剂批号", "认领部门",
                                        "领取人员", "数量", "单价",     "单位",     "金额",     "操作人员",
                                        "试剂组别", "单号", "变动ID",   "入库ID"};
  static const char* const loss[] = {"序号",     "报损日期", "试剂名称", "试剂规格", "试剂批号", "报损部门",
                                     "报损人员", "数量",     "单价",     "单位",     "金额",     "操作人员",
                                     "试剂组别", "报损原因", "单号",     "变动ID",   "入库ID"};
  static const GridLayout layouts[] = {
      {split_headers(receiving, 21), QStringLiteral("37,101,106,71,64,99,83,46,48,42,72,94,57,50,71,79,108,108,79,0,0"),
       QStringLiteral("入库试剂信息列表"), 10, 8},
      {split_headers(issuing, 16), QStringLiteral("37,101,106,71,64,99,83,46,48,42,72,94,57,50,71,79"),
       QStringLiteral("出库试剂信息列表"), 10, 8},
      {split_headers(loss, 17), QStringLiteral("38,104,65,75,76,85,60,33,60,60,60,60,60,64,152,0,0"),
       QStringLiteral("报损试剂信息列表"), 10, 8},
  };
  return layouts[index_of(kind)];
}

QString date_cell(const QString& stored) {
  // Parsing comes first so that text which merely looks like a date yields an empty cell. The size
  // test below must precede the two character look-ups, which need at least eight characters.
  const QDate d = platform::date_from_sql(stored);
  if (!d.isValid()) return {};
  // The stored form begins with the date as the cell shows it.
  if (stored.size() >= 10 && stored.at(4) == QLatin1Char('-') && stored.at(7) == QLatin1Char('-'))
    return stored.left(10);
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The order is that of criteria_layout's headers. The amount is worked out here from quantity and
// price, since the row holds no amount of its own, and the last cell is the operator for receiving
// but the person for issuing and loss.
QStringList criteria_cells(const MovementRow& r, int number, MovementKind kind) {
  return {QString::number(number),
          date_cell(r.date),
          r.reagent_name,
          r.specification,
          r.batch,
          r.maker_name,
          platform::number_text(r.quantity),
          platform::amount_text(r.price),
          r.unit,
          platform::amount_text(r.quantity * r.price),
          date_cell(r.expiry),
          r.group,
          r.approval_number,
          r.supplier_name,
          r.slip,
          r.invoice,
          r.place,
          kind == MovementKind::Receiving ? r.operator_name : r.person};
}

// Each branch follows its kind's headers in tree_layout: 21 cells for receiving, 16 for issuing
// and 17 for loss. The movement's key sits at a different column in each, 20, 14 and 15, so code
// that reads it back from a row has to go by the kind.
QStringList tree_cells(const MovementRow& r, int number, MovementKind kind) {
  const QString n = QString::number(number);
  const QString date = date_cell(r.date);
  const QString quantity = platform::number_text(r.quantity);
  const QString price = platform::amount_text(r.price);
  const QString amount = platform::amount_text(r.quantity * r.price);
  switch (kind) {
    case MovementKind::Receiving:
      return {n,        date,        r.reagent_name, r.specification,   r.batch,
              date_cell(r.expiry), r.maker_name, quantity, price,       r.unit,
              amount,   r.place,     r.operator_name, r.group,          r.supplier_name,
              r.registration_number, r.approval_number, r.slip, r.invoice, r.maker_id,
              r.movement_id};
    case MovementKind::Issuing:
      return {n,      date,  r.reagent_name, r.specification, r.batch,         r.department, r.person, quantity,
              price,  r.unit, amount,        r.operator_name, r.group,         r.slip,       r.movement_id,
              r.source_id};
    case MovementKind::Loss:
      return {n,      date,   r.reagent_name, r.specification, r.batch, r.department, r.person, quantity,   price,
              r.unit, amount, r.operator_name, r.group,        r.reason, r.slip,      r.movement_id, r.source_id};
  }
  return {};
}

}  // namespace queries
