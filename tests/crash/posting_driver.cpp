#include "posting_driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "core/backup.h"
#include "core/installation.h"
#include "core/operation_log.h"
#include "core/session.h"
#include "department/consumption_issue_data.h"
#include "department/requisition_data.h"
#include "issuing/batch_issue_data.h"
#include "issuing/issue_data.h"
#include "issuing/loss_data.h"
#include "movements/drawn_movement_data.h"
#include "movements/stock_draw_data.h"
#include "platform/database.h"
#include "platform/texts.h"
#include "purchasing/order_data.h"
#include "purchasing/regroup_data.h"
#include "receiving/order_receiving_data.h"
#include "receiving/receipt_data.h"
#include "schema/vocabulary.h"

namespace crash_test {

namespace {

const QDate kDay(2017, 3, 11);
constexpr qint64 kSupplier = 1;
const std::vector<qint64> kReagents = {1, 2, 3, 5};

class Driver {
 public:
  Driver(platform::Database& db, const DriverOptions& o) : db_(db), o_(o), random_(o.seed) {}

  bool start() {
    log_fd_ = ::open(o_.action_log.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log_fd_ < 0 || !connect()) return false;
    const auto rs = db_.query(QStringLiteral("SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE FID = ? AND 内容 = ?"),
                              {schema::category_fid(schema::kDepartments), kDriverDepartment});
    if (!rs.ok() || rs.size() != 1) return false;
    department_id_ = rs.integer(0, 0);
    return true;
  }

  // One random action; what it committed goes to the action log.
  void step() {
    // Weighted: receipts and issues keep the store moving, the rest correct and pass it on. A new
    // kind of posting is one more row here.
    struct Kind {
      int weight;
      void (Driver::*act)();
    };
    static const Kind kinds[] = {
        {4, &Driver::receipt},       {4, &Driver::issue},
        {2, &Driver::loss},          {2, &Driver::cancel},
        {2, &Driver::edit},          {2, &Driver::batch_issue},
        {1, &Driver::order_receipt}, {2, &Driver::confirm},
        {1, &Driver::order},         {3, &Driver::department_issue},
        {1, &Driver::undo},          {1, &Driver::checkpoint},
        {1, &Driver::regroup},       {1, &Driver::backup_and_restore},
    };
    int total = 0;
    for (const Kind& k : kinds) total += k.weight;
    int pick = pick_below(total);
    for (const Kind& k : kinds) {
      if (pick < k.weight) return (this->*k.act)();
      pick -= k.weight;
    }
  }

 private:
  // Opened (again after a restore, which closes every connection) on the file or server database
  // the installation names now.
  bool connect() {
    if (!db_.is_open() && !db_.open(core::database_location())) return false;
    // A checkpoint after nearly every commit, so that kills land inside checkpoints too.
    return db_.is_postgresql() || db_.exec(QStringLiteral("PRAGMA wal_autocheckpoint=16"));
  }

  int pick_below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  // A tag unique over every driver process: it marks the action's rows and its log row.
  QString tag(QChar kind) { return QStringLiteral("%1%2x%3").arg(kind).arg(::getpid()).arg(++serial_); }

  // The tag as a recipient: a posting names a person among the lookup values, and the tag marks
  // the postings that name it.
  QString recipient(const QString& tag) {
    db_.exec(QStringLiteral("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES (?, ?, 1)"),
             {schema::category_fid(schema::kPersons), tag});
    return tag;
  }

  void record(const QString& kind, const QString& tag, qint64 number) {
    const QByteArray line = QStringLiteral("%1 %2 %3\n").arg(kind, tag).arg(number).toUtf8();
    if (::write(log_fd_, line.constData(), size_t(line.size())) != line.size()) ::_exit(3);
  }

  // Up to 30 candidate keys of a query, one of them at random; 0 when there is none.
  qint64 pick_key(const QString& sql, const QVariantList& params) {
    const auto rs = db_.query(sql + QStringLiteral(" LIMIT 30"), params);
    if (!rs.ok() || rs.size() == 0) return 0;
    return rs.integer(pick_below(rs.size()), 0);
  }

  void receipt() {
    const QString t = tag(QLatin1Char('R'));
    // Half the receipts join the previous slip, so that slips of several lines are issued whole.
    if (slip_.isEmpty() || pick_below(2) == 0) slip_ = QStringLiteral("S") + t;
    receiving::ReceiptLine line;
    line.slip_number = slip_;
    line.receiving_date = kDay;
    line.reagent_id = kReagents[size_t(pick_below(int(kReagents.size())))];
    line.batch = t;
    line.expiry = kDay.addYears(1);
    line.quantity = 3 + pick_below(6);
    line.price = 2.5;
    line.supplier_id = kSupplier;
    line.operator_id = 1;
    line.storage_place = QStringLiteral("常温柜");
    const auto written = receiving::save_receipt(db_, line, t);
    if (written) record(QStringLiteral("R"), t, written.key);
  }

  struct Batch {
    qint64 inbound_id = 0;
    qint64 reagent_id = 0;
    QString batch, expiry;
    double price = 0;
  };
  std::optional<Batch> pick_batch() {
    // The oldest batches, so that newer receiving slips stay whole for batch issues.
    const qint64 inbound = pick_key(QStringLiteral("SELECT 入库ID FROM 库存表 ORDER BY 库存ID"), {});
    if (inbound == 0) return std::nullopt;
    const auto rs = db_.query(QStringLiteral("SELECT 试剂ID, 批号, 有效期, 单价 FROM 库存表 WHERE 入库ID = ?"), {inbound});
    if (!rs.ok() || rs.size() != 1) return std::nullopt;
    return Batch{inbound, rs.integer(0, 0), rs.text(0, 1), rs.text(0, 2), rs.number(0, 3)};
  }

  void issue() {
    const auto b = pick_batch();
    if (!b) return;
    const QString t = tag(QLatin1Char('I'));
    issuing::IssueLine line;
    line.slip_number = t;
    line.issue_date = kDay;
    line.reagent_id = b->reagent_id;
    line.batch = b->batch;
    line.expiry = b->expiry;
    line.quantity = 1 + pick_below(2);
    line.price = b->price;
    line.department = kDriverDepartment;
    line.department_id = department_id_;
    line.person = recipient(t);
    line.supplier_id = kSupplier;
    line.operator_id = 1;
    line.inbound_id = b->inbound_id;
    if (o_.split_issue) return split_issue(line, t);
    const auto written = issuing::issue_stock(db_, line, t);
    if (written.status == issuing::IssueStatus::Done) record(QStringLiteral("I"), t, written.movement_id);
  }

  // The fault the checks must catch: the draw commits on its own, the movement follows later.
  void split_issue(const issuing::IssueLine& line, const QString& t) {
    {
      platform::Transaction tx(db_, platform::unchecked());
      if (movements::draw_stock(db_, line.inbound_id, line.quantity).status != movements::DrawStatus::Done) return;
      if (!tx.commit()) return;
    }
    QThread::msleep(20);
    platform::Transaction tx(db_, platform::unchecked());
    const qint64 key = db_.insert(
        QStringLiteral("INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 批号, 数量, 单价, 认领部门, 认领人, "
                       "入库ID, 库存部门ID, 申领入库) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        {schema::kFlagIssuing, line.slip_number, platform::sql_date(kDay), line.reagent_id, line.batch, line.quantity,
         line.price, line.department, t, line.inbound_id, line.department_id});
    if (key < 0 || !core::write_operation_log(db_, QStringLiteral("试剂出库"), t) || !tx.commit()) return;
    record(QStringLiteral("I"), t, key);
  }

  void loss() {
    const auto b = pick_batch();
    if (!b) return;
    const QString t = tag(QLatin1Char('L'));
    issuing::LossLine line;
    line.slip_number = t;
    line.loss_date = kDay;
    line.reagent_id = b->reagent_id;
    line.batch = b->batch;
    line.expiry = b->expiry;
    line.quantity = 1;
    line.price = b->price;
    line.department = kDriverDepartment;
    line.person = recipient(t);
    line.supplier_id = kSupplier;
    line.operator_id = 1;
    line.reason = issuing::kLossReasons.front();
    line.inbound_id = b->inbound_id;
    const auto written = issuing::write_off_stock(db_, line, t);
    if (written.status == movements::DrawWriteStatus::Done) record(QStringLiteral("L"), t, written.movement_id);
  }

  // An issue or loss written by a single posting (a batch issue's lines are left whole), with
  // its kind.
  struct Drawn {
    qint64 id = 0;
    movements::MovementKind kind{};
    QString slip;
  };
  std::optional<Drawn> pick_drawn() {
    const auto rs = db_.query(
        QStringLiteral("SELECT 变动ID, 变动标志, 单号 FROM 试剂变动 WHERE 变动标志 IN (?, ?) AND 认领人 NOT LIKE ? "
                       "AND COALESCE(申领入库, 0) <> 1 ORDER BY 变动ID DESC LIMIT 30"),
        {schema::kFlagIssuing, schema::kFlagLoss, QStringLiteral("B%")});
    if (!rs.ok() || rs.size() == 0) return std::nullopt;
    const int row = pick_below(rs.size());
    return Drawn{
        rs.integer(row, 0),
        rs.text(row, 1) == schema::kFlagIssuing ? movements::MovementKind::Issuing : movements::MovementKind::Loss,
        rs.text(row, 2)};
  }

  void cancel() {
    const auto m = pick_drawn();
    if (!m) return;
    const QString t = tag(QLatin1Char('C'));
    // The cancel's log row names the movement it removes and that movement's own tag, its slip.
    const QString event = t + QStringLiteral(":") + QString::number(m->id) + QStringLiteral(":") + m->slip;
    if (movements::cancel_drawn_movement(db_, m->id, m->kind, QStringLiteral("撤销"), event) ==
        movements::DrawnChangeStatus::Done)
      record(QStringLiteral("C"), t, m->id);
  }

  void edit() {
    const auto m = pick_drawn();
    if (!m) return;
    const QString t = tag(QLatin1Char('E'));
    movements::DrawnEdit e;
    e.movement_id = m->id;
    e.kind = m->kind;
    e.department = kDriverDepartment;
    e.person = recipient(t);
    e.reason = issuing::kLossReasons.back();
    // The log row names the movement, so that the newest edit of each can be compared with it.
    if (movements::update_drawn_movement(db_, e, QStringLiteral("修改"),
                                         t + QStringLiteral(":") + QString::number(m->id)) ==
        movements::DrawnChangeStatus::Done)
      record(QStringLiteral("E"), t, m->id);
  }

  void batch_issue() {
    // A receiving slip none of whose receipts has been drawn on.
    const auto slips = db_.query(
        QStringLiteral("SELECT DISTINCT m.单号 FROM 试剂变动 m WHERE m.变动标志 = ? AND NOT EXISTS (SELECT 1 FROM "
                       "试剂变动 x JOIN 试剂变动 y ON x.入库ID = y.变动ID WHERE y.单号 = m.单号 AND y.变动标志 = ?) "
                       "ORDER BY m.单号 LIMIT 30"),
        {schema::kFlagReceiving, schema::kFlagReceiving});
    if (!slips.ok() || slips.size() == 0) return;
    issuing::SlipIssue s;
    s.receiving_slip = slips.text(pick_below(slips.size()), 0);
    const auto lines = db_.query(QStringLiteral("SELECT 变动ID FROM 试剂变动 WHERE 单号 = ? AND 变动标志 = ? ORDER BY 变动ID"),
                                 {s.receiving_slip, schema::kFlagReceiving});
    if (!lines.ok() || lines.size() == 0) return;
    for (int i = 0; i < lines.size(); ++i) s.inbound_ids.push_back(lines.integer(i, 0));
    const QString t = tag(QLatin1Char('B'));
    s.slip_number = t;
    s.issue_date = kDay;
    s.department = kDriverDepartment;
    s.department_id = department_id_;
    s.person = recipient(t);
    s.operator_id = 1;
    if (issuing::issue_receiving_slip(db_, s) == issuing::SlipIssueStatus::Done)
      record(QStringLiteral("B"), t, qint64(s.inbound_ids.size()));
  }

  void order_receipt() {
    const qint64 line_id =
        pick_key(QStringLiteral("SELECT ID FROM 订单明细 WHERE 转入库 = ? ORDER BY ID"), {schema::kOrderNotReceived});
    if (line_id == 0) return;
    const auto rs = db_.query(QStringLiteral("SELECT 试剂ID, 拟采购量 FROM 订单明细 WHERE ID = ?"), {line_id});
    if (!rs.ok() || rs.size() != 1) return;
    const QString t = tag(QLatin1Char('O'));
    receiving::OrderReceipt r;
    r.line_id = line_id;
    r.slip_number = QStringLiteral("S") + t;
    r.receiving_date = kDay;
    r.reagent_id = rs.integer(0, 0);
    r.maker_id = QStringLiteral("1");
    r.supplier_id = QString::number(kSupplier);
    r.invoice = t;
    r.batch = t;
    r.expiry = kDay.addYears(1);
    r.quantity_text = platform::number_text(rs.number(0, 1));
    r.price_text = QStringLiteral("3");
    r.storage_place = QStringLiteral("常温柜");
    r.operator_id = 1;
    r.log_event = t;
    if (receiving::receive_order_line(db_, r) == receiving::OrderReceiptStatus::Received)
      record(QStringLiteral("O"), t, line_id);
  }

  void confirm() {
    const qint64 movement = pick_key(
        QStringLiteral("SELECT 变动ID FROM 试剂变动 WHERE 变动标志 = ? AND 库存部门ID = ? AND COALESCE(申领入库, 0) <> 1 "
                       "ORDER BY 变动ID DESC"),
        {schema::kFlagIssuing, department_id_});
    if (movement == 0) return;
    if (department::confirm_requisition_line(db_, movement, int(department_id_)) == department::ConfirmStatus::Confirmed)
      record(QStringLiteral("K"), tag(QLatin1Char('K')), movement);
  }

  // An order of 1 to 3 lines. Every driver saves at one of a few fixed times, so that racing
  // saves want the same number. 库存量 carries a key unique to the action (its line count is
  // 1 + key % 3), so that an order number shared by two saves shows in the lines.
  void order() {
    const qint64 key = qint64(::getpid()) * 100000 + ++serial_;
    purchasing::NewOrder o;
    o.caption = QStringLiteral("整个试剂库");
    o.user_name = QStringLiteral("driver");
    o.time = QDateTime(kDay, QTime(8, 0)).addSecs(60 * pick_below(20));
    for (qint64 i = 0; i <= key % 3; ++i)
      o.lines.push_back({kReagents[size_t(pick_below(int(kReagents.size())))], kSupplier, double(key), 4, 3});
    const purchasing::SaveResult saved = purchasing::save_order(db_, o);
    if (saved.status == purchasing::SaveStatus::Done)
      record(QStringLiteral("P"), QString(saved.order_number).replace(QLatin1Char(' '), QLatin1Char('_')), key);
  }

  // One of the orders saved so far regrouped into a new order. 库存量 carries the action's key, as
  // an order's does.
  void regroup() {
    const auto numbers =
        db_.query(QStringLiteral("SELECT DISTINCT 订单号 FROM 订单明细 ORDER BY 订单号 DESC LIMIT 30"));
    if (!numbers.ok() || numbers.size() == 0) return;
    const QString source = numbers.text(pick_below(numbers.size()), 0);
    const qint64 key = qint64(::getpid()) * 100000 + ++serial_;
    std::vector<purchasing::OrderLine> lines;
    for (const purchasing::HistoryLine& l : purchasing::regroup_source_lines(db_, source, purchasing::kAnyOrderKind, 0))
      lines.push_back({l.reagent_id, kSupplier, double(key), l.quantity, l.price});
    // A regrouped order's lines are one to three.
    if (lines.empty()) return;
    lines.resize(size_t(1 + key % 3), lines.front());
    const QDateTime time = QDateTime(kDay, QTime(9, 0)).addSecs(60 * pick_below(20));
    const purchasing::SaveResult saved = purchasing::save_regrouped_order(db_, lines, QStringLiteral("driver"), time);
    if (saved.status == purchasing::SaveStatus::Done)
      record(QStringLiteral("G"), QString(saved.order_number).replace(QLatin1Char(' '), QLatin1Char('_')), key);
  }

  // A backup of the store as it is, then a restore of that backup, which puts the same store in
  // place: a kill in either leaves the store whole, and only the last interrupted one's parts.
  // Kill runs only: a restore would take back what a racing driver posted meanwhile.
  void backup_and_restore() {
    // Rarer than a posting: on the server a round killed inside one would post nothing else.
    if (o_.actions == 0 && pick_below(8) == 0) back_up_and_restore();
  }

 public:
  void back_up_and_restore() {
    const QString folder = o_.run_dir + QStringLiteral("/备份");
    const QString date_folder = QFileInfo(core::database_path()).absolutePath();
    // Earlier rounds' complete files, so that the folders stay small; parts are the program's.
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files))
      QFile::remove(folder + QLatin1Char('/') + f);
    for (const QString& f : QDir(date_folder).entryList({QStringLiteral("ljsjk恢复前*")}, QDir::Files))
      QFile::remove(date_folder + QLatin1Char('/') + f);
    const QString t = tag(QLatin1Char('Y'));
    record(QStringLiteral("y"), t, 0);
    const QDateTime now = QDateTime::currentDateTime();
    const QString file = core::back_up_database(db_, folder, t, now);
    if (file.isEmpty()) return;
    record(QStringLiteral("Y"), t, 0);
    // Restored as the settings window restores it: the long steps on a worker thread, the copies
    // page by page.
    const core::RestoreStatus restored =
        core::restore_database_from(file, now, {}, nullptr, [](const core::RestoreStage&) {});
    if (!connect()) ::_exit(4);
    if (restored == core::RestoreStatus::Done) record(QStringLiteral("Z"), t, 0);
  }

 private:
  // Draws on the department stock its confirmations made, onto the day's slip or the next one.
  void department_issue() {
    const qint64 outbound =
        pick_key(QStringLiteral("SELECT 出库ID FROM 部门库存 WHERE 部门ID = ? ORDER BY ID"), {department_id_});
    const auto slip = department::suggested_department_slip(db_, int(department_id_), kDay);
    if (outbound == 0 || !slip) return;
    const QString t = tag(QLatin1Char('D'));
    department::DepartmentIssue d;
    d.department_id = int(department_id_);
    d.outbound_id = outbound;
    d.quantity = 1 + pick_below(2);
    d.price = 2.5;
    d.day = kDay;
    d.slip = pick_below(4) == 0 ? department::next_department_slip(*slip) : *slip;
    d.person = recipient(t);
    const department::IssueResult r = department::post_department_issue(db_, d);
    if (r.status == department::IssueStatus::Issued) record(QStringLiteral("D"), t, r.line_id);
  }

  void undo() {
    const qint64 line = pick_key(
        QStringLiteral("SELECT ID FROM 部门试剂变动 WHERE 部门ID = ? ORDER BY ID DESC"), {department_id_});
    if (line == 0) return;
    const QString t = tag(QLatin1Char('U'));
    // An undo leaves no log row: the attempt is noted first, as it may commit unseen.
    record(QStringLiteral("u"), t, line);
    if (department::undo_department_issue(db_, int(department_id_), line) == department::UndoStatus::Undone)
      record(QStringLiteral("U"), t, line);
  }

  // SQLite only: the whole log copied into the database file and the log cut to nothing.
  void checkpoint() {
    if (db_.is_postgresql()) return;
    const auto rs = db_.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The first column is 1 when another connection kept the checkpoint from finishing.
    if (rs.ok() && rs.size() == 1 && rs.integer(0, 0) == 0) record(QStringLiteral("W"), tag(QLatin1Char('W')), 0);
  }

  platform::Database& db_;
  DriverOptions o_;
  std::mt19937 random_;
  int log_fd_ = -1;
  qint64 department_id_ = 0;
  int serial_ = 0;
  QString slip_;
};

}  // namespace

bool is_driver_command(int argc, char** argv) { return argc >= 6 && QByteArray(argv[1]) == "--drive"; }

int run_driver(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  DriverOptions o;
  o.run_dir = QString::fromLocal8Bit(argv[2]);
  o.action_log = QString::fromLocal8Bit(argv[3]);
  o.seed = unsigned(QByteArray(argv[4]).toUInt());
  o.actions = QByteArray(argv[5]).toInt();
  o.split_issue = argc > 6 && QByteArray(argv[6]) == "--split-issue";

  core::set_run_directory(o.run_dir);
  core::reload_install_settings();
  core::session().current_user_name = QStringLiteral("管理员");
  core::session().current_user_id = QStringLiteral("1");
  core::session().current_permission_text = QString(33, QLatin1Char('1'));
  // Started ahead of its turn: it opens its database once told to go, as a restore by the driver
  // before may have put another file in place meanwhile.
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  char go[8];
  if (!std::fgets(go, sizeof go, stdin)) return 0;
  platform::Database db;
  Driver driver(db, o);
  if (!driver.start()) return 2;
  // A line for the killer at each step's end, so that it can time its kills to this machine.
  const auto done = [] {
    std::fputs(".\n", stdout);
    std::fflush(stdout);
  };
  done();
  if (o.actions == 0 && restore_round(o.seed)) {
    driver.back_up_and_restore();
    done();
  }
  for (int i = 0; o.actions == 0 || i < o.actions; ++i) {
    driver.step();
    done();
  }
  return 0;
}

}  // namespace crash_test
