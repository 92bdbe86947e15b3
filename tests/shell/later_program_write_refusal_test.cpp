// Windows left open while a later program takes the database over on another workstation, or
// while the acting user's row is deleted there: every write they make from then on is refused with
// the start's message (or that the user's account is gone, and back to the login) and writes
// nothing, on either engine, whether or not the writer runs a transaction of its own.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "admin/password_window.h"
#include "admin/settings_data.h"
#include "admin/settings_window.h"
#include "admin/usage_log_window.h"
#include "admin/users_data.h"
#include "admin/users_window.h"
#include "catalogue/reagent_data.h"
#include "catalogue/reagent_editor_window.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/login_data.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/session.h"
#include "department/consumption_issue_page.h"
#include "department/department_order_audit_window.h"
#include "department/department_order_data.h"
#include "department/department_order_page.h"
#include "department/requisition_data.h"
#include "department/requisition_page.h"
#include "issuing/issuing_page.h"
#include "labels_climate/climate_data.h"
#include "labels_climate/temperature_reading_window.h"
#include "movements/warning_rules.h"
#include "platform/cipher.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/order_data.h"
#include "purchasing/purchase_page.h"
#include "receiving/order_line_entry.h"
#include "receiving/order_receiving_data.h"
#include "receiving/order_receiving_window.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"
#include "shell/first_password_window.h"
#include "stock/warning_data.h"
#include "support/catalogue.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

// Used both for lines inserted here and to find the order's branch in the receiving window's tree,
// so it has to match the number that the seeded open order carries.
const QString kOrder = QStringLiteral("CG20170310-01");
// Passed explicitly when issuing, so that the requisition tree can be searched for exactly this
// slip.
const QString kIssueSlip = QStringLiteral("[出]20170311-001");

// Every row of every table of the program as text, rows sorted: the same before and after an
// action when it wrote nothing.
QStringList contents(const platform::Database& db) {
  // Holds one entry for each table, the name, a colon and then the rows, in the order in which the
  // schema lists the tables.
  QStringList out;
  for (const schema::Table& t : schema::tables()) {
    // Skips tables that the current schema version does not have; selecting from them would fail.
    if (!schema::table_at(t, schema::latest_version())) continue;
    const QString name = QString::fromUtf8(t.name);
    QStringList rows;
    const bool read = db.for_each(QStringLiteral("SELECT * FROM ") + name, {}, [&](const QVector<QVariant>& row) {
      QStringList values;
      for (const QVariant& v : row) values << v.toString();
      rows << values.join(QLatin1Char('|'));
    });
    EXPECT_TRUE(read) << name.toStdString();
    // A SELECT without ORDER BY promises no order, so unsorted rows could look changed when
    // nothing was written.
    rows.sort();
    out << name + QLatin1Char(':') + rows.join(QLatin1Char('\n'));
  }
  return out;
}

// The tables whose rows differ between two contents().
QStringList changed_tables(const QStringList& before, const QStringList& after) {
  QStringList changed;
  // Entries are compared by position, which works because both lists come from the same schema.
  // value() gives an empty string past the end, so lists of unequal length show up as changes too.
  // An entry such as 供应商:1|甲公司 is then reported as 供应商.
  for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i)
    if (before.value(i) != after.value(i)) changed << before.value(i).section(QLatin1Char(':'), 0, 0);
  return changed;
}

// Chooses the row named so in column 1, as a click on it would.
void pick(platform::Grid& grid, const QString& name) {
  // Starts at 1 because row 0 is the header. If no row has the name, nothing is selected, so
  // callers check the result where it matters.
  for (int r = 1; r < grid.row_count(); ++r)
    if (grid.cell_text(r, 1) == name) grid.select_cell(r, 1);
}

// Returns the position of the first item with this caption, or -1. Callers open the parent
// branches before they look for an item below them.
int find(const platform::Tree& tree, const QString& caption) {
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.item_caption(i) == caption) return i;
  return -1;
}

// What the other workstation did while the windows stood open.
enum class Refusal { LaterProgram, UserDeleted };

// Works with two connections to one database. The fixture's own plays the other workstation: it
// seeds, changes the version or deletes the user, and takes the snapshots. The other, opened
// beforehand, belongs to the program whose writes must be refused. take_over() and give_back() are
// called in pairs, so that many cases can run on the same store.
class LaterProgramWriteRefusalTest : public AppFixture, public ::testing::WithParamInterface<Refusal> {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    chemistry = int(seed.lookup(1, "生化", 1));
    person = int(seed.lookup(2, "李四", 1));
    // The acting user's password; the cases that ask for it, such as undoing an issue or changing
    // the password, answer with this text.
    ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
    // The department pages and the orders work for the session's department, so it has to be the
    // one that the rows are seeded for.
    core::session().current_department_id = chemistry;
    core::session().current_department_name = "生化";
    // The main window's connection, opened long before the other workstation's upgrade.
    ASSERT_TRUE(core::open_database_connection(workstation, nullptr));
    frame = std::make_unique<FakeFrame>(workstation);
  }
  void TearDown() override {
    // The frame holds the workstation connection, so it and its pages go before the connection is
    // closed, and the base fixture comes last.
    frame.reset();
    workstation.close();
    AppFixture::TearDown();
  }

  // A later program's first start elsewhere (or the acting user deleted there), and the database
  // back at this program's version (the user added again).
  // The acting user is the administrator: some of the writes are his alone.
  void take_over() {
    if (GetParam() == Refusal::LaterProgram) {
      ASSERT_TRUE(set_schema_version(db(), later));
      return;
    }
    const platform::ResultSet row = db().query("SELECT * FROM 用户名称及权限 WHERE ID = 1");
    ASSERT_EQ(row.size(), 1);
    // take_over() runs once for each case on the same fixture, so the columns kept from the case
    // before must go first.
    acting_columns.clear();
    acting_row.clear();
    // Keeps the whole row, key and password included, as it stands at this moment. Changes that an
    // earlier case made to the user therefore survive the deletion.
    for (int c = 0; c < row.columns().size(); ++c) {
      acting_columns << row.columns()[c];
      acting_row << row.value(0, c);
    }
    ASSERT_TRUE(db().exec("DELETE FROM 用户名称及权限 WHERE ID = 1"));
  }
  // Undoes take_over(). It has to run before the next case opens its window, because that window
  // expects a database of this version and an existing user.
  void give_back() {
    if (GetParam() == Refusal::LaterProgram) {
      ASSERT_TRUE(set_schema_version(db(), schema::latest_version()));
      return;
    }
    // Makes one placeholder for each kept column; three columns give "?, ?, ?".
    const QString marks = QStringList(acting_row.size(), "?").join(", ");
    // The insert returns the new row's key. The key is among the kept columns, so it must be 1
    // again, the user that the session and the cases refer to.
    ASSERT_EQ(db().insert("INSERT INTO 用户名称及权限 (" + acting_columns.join(", ") + ") VALUES (" + marks + ")",
                          acting_row),
              1);
  }
  // The connection tells the two reasons apart, so a write refused for the wrong reason fails the
  // test as well.
  platform::Database::WriteFailure refusal() const {
    return GetParam() == Refusal::UserDeleted ? platform::Database::WriteFailure::UserGone
                                              : platform::Database::WriteFailure::Refused;
  }
  // The text shown to the keeper. For a later program it is the same one that the start gives,
  // built from the higher version number.
  QString refusal_text() const {
    return GetParam() == Refusal::UserDeleted ? QString("你的用户账号〖管理员〗已被删除，请重新登陆！")
                                              : core::newer_database_text(later);
  }

  qint64 order_line(int reagent, int sequence) {
    // The quantity wanted is 2 and the price 10. The cases write 5 as the arrival and 9.5 as the
    // price, so each is a real change.
    return db().insert(
        "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 拟采购量, 单价, 下单人员) "
        "VALUES (?, '2017-03-10 09:30:00', ?, ?, ?, '1', 2, 10, '管理员')",
        {kOrder, reagent, kSupplierJia, sequence});
  }
  // Creates an order dated 5 March 2017 with one line, which puts it under 2017年 and 3月 in the
  // trees. It is left in editing or submitted, as the case needs.
  qint64 department_order(const QString& name, bool submitted) {
    const qint64 id =
        department::create_department_order(db(), chemistry, 1, name, QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
    // A key that is not positive means that the order was not created, and the steps below would
    // work on nothing.
    EXPECT_GT(id, 0);
    department::add_department_order_lines(db(), id, chemistry, {kGlucose});
    if (submitted) department::submit_department_order(db(), id, chemistry);
    return id;
  }
  // A reading for the seeded day with the value 4. It carries no key of its own; a test that
  // corrects a stored reading sets it afterwards.
  labels_climate::Reading reading(int point) {
    labels_climate::Reading r;
    r.point_id = point;
    r.department_id = chemistry;
    r.day = kSeedDay;
    r.unit = "℃";
    r.c1 = "4";
    return r;
  }
  // Receives five pieces and returns the key of the receiving movement, which the issue below
  // draws on.
  qint64 issued_batch() {
    return StoreSeed(db())
        .receive({.reagent = kGlucose,
                  .supplier = kSupplierJia,
                  .batch = "G1",
                  .expiry = QDate(2019, 1, 1),
                  .quantity = 5,
                  .price = 2.5})
        .movement;
  }
  // Issues two of the five pieces to the session's department and returns the key of the issue
  // line, which is what the department later confirms.
  qint64 issue_to_chemistry(qint64 batch) {
    return StoreSeed(db()).issue({.batch = batch,
                                  .quantity = 2,
                                  .slip = kIssueSlip,
                                  .department = "生化",
                                  .department_id = chemistry,
                                  .person = "张三"});
  }

  // One above the newest version this program knows, the smallest number that marks a database as
  // belonging to a later program.
  const int later = schema::latest_version() + 1;
  QStringList acting_columns;  // the acting user's row while deleted
  QVariantList acting_row;
  int chemistry = 0, person = 0;
  platform::Database workstation;
  std::unique_ptr<FakeFrame> frame;
};

// The writers that run one statement without a transaction of their own, called straight on a
// connection opened before the take-over: refused, nothing written; once the database is back
// at this program's version the same call writes, so each case is a real write.
TEST_P(LaterProgramWriteRefusalTest, EveryLoneWriteIsRefusedAndWritesNothing) {
  using Write = std::function<void(platform::Database&)>;
  const QString key = kTestSettingsKey;
  // Stores a value first, so that resetting the days has something to change once the database is
  // back.
  ASSERT_TRUE(admin::save_expiry_warning_days(db(), key, "30"));
  // Two orders are needed because the cases start from different states: one still in editing, to
  // be submitted, and one already submitted, to be returned.
  const qint64 editing = department_order("生化编辑", false);
  const qint64 submitted = department_order("生化送审", true);
  const int point = labels_climate::add_record_point(db(), chemistry, "冰箱1", person).id;
  labels_climate::Reading corrected = reading(point);
  // The correction needs the key of a stored reading. The value then goes from 4 to 6, so that the
  // update makes a visible difference.
  corrected.id = labels_climate::insert_reading(db(), corrected).id;
  corrected.c1 = "6";
  const qint64 line = order_line(kHepatitisB, 1);
  const int report = db().scalar("SELECT MIN(ID) FROM 报表打印设置").toInt();
  // A password kept enciphered by an earlier version: the login hashes it.
  const qint64 old_user = StoreSeed(db()).user({.name = "老用户"});
  // Stored in the old form, because it is a successful check of such a password that makes the
  // login write a hash in its place.
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = ?",
                        {platform::encrypt_text("old", kTestUserKey), old_user}));
  // Read back so that the check gets the stored text, as a login would. The case expects the
  // password to be accepted both times: a refused re-hash must not make a correct password wrong.
  const QString enciphered = db().scalar("SELECT 密码 FROM 用户名称及权限 WHERE ID = ?", {old_user}).toString();

  // Each case is a name for the failure output and one call that takes the connection to write on.
  // The calls ignore most results, since the loop judges them by the connection's failure and the
  // tables.
  const struct {
    const char* what;
    Write write;
  } cases[] = {
      {"a maker added from the reagent editor", [](auto& w) { catalogue::add_maker(w, "新厂家"); }},
      {"the start-up switch",
       [&](auto& w) { admin::save_startup_warning(w, key, !admin::read_settings_view(w, key).startup_warning); }},
      {"the near-expiry days reset", [&](auto& w) { admin::reset_expiry_warning_days(w, key); }},
      {"a report's header and footer", [&](auto& w) { admin::save_report_header_footer(w, report, "表头", "表尾"); }},
      {"a user's password", [](auto& w) { admin::change_user_password(w, 1, "new"); }},
      {"the first password", [](auto& w) { core::store_user_password(w, 1, "first"); }},
      {"the login's re-hash",
       [&](auto& w) { EXPECT_TRUE(core::verify_user_password(w, int(old_user), enciphered, "old", {})); }},
      {"a department order submitted", [&](auto& w) { department::submit_department_order(w, editing, chemistry); }},
      {"a department order returned", [&](auto& w) { department::return_department_order(w, submitted); }},
      {"a temperature reading corrected", [&](auto& w) { labels_climate::update_reading(w, corrected); }},
      {"an order line's arrival", [&](auto& w) { receiving::set_order_line_arrival(w, line, 5); }},
      {"an order line's price", [&](auto& w) { receiving::set_order_line_price(w, line, 9.5); }},
      {"a supplier's licence",
       [](auto& w) {
         stock::save_document(w, *movements::document_kind(4), kSupplierJia, "/p.png", QDate(2018, 1, 1));
       }},
      {"a reagent's barcode", [](auto& w) { catalogue::write_reagent_barcode(w, kHepatitisB, "6912345678906"); }},
      {"an operation log row", [](auto& w) { core::write_operation_log(w, "软件设置", "事项"); }},
  };
  // The order within a round matters. The refused attempt is compared with a snapshot taken after
  // the take-over, and the accepted one with a snapshot taken after the give-back, so that neither
  // of these two steps counts as a write of the case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    take_over();
    const QStringList before = contents(db());
    c.write(workstation);
    // Checked right after the call, while the connection still reports on this write.
    EXPECT_EQ(workstation.write_failure(), refusal());
    EXPECT_EQ(changed_tables(before, contents(db())), QStringList());
    give_back();
    const QStringList back = contents(db());
    // The very same call on the same connection. That it writes now shows that the refusal came
    // from the take-over, and also that the connection recovers without being opened again.
    c.write(workstation);
    EXPECT_FALSE(changed_tables(back, contents(db())).isEmpty()) << "wrote nothing at this program's version";
  }
}

// What the keeper meets in each window: the start's message in place of the window's own
// failure text (or of its silence), and nothing written.
TEST_P(LaterProgramWriteRefusalTest, EveryWindowSaysTheStartsMessageAndWritesNothing) {
  using Action = std::function<void()>;
  // Each case opens its window on the database as it stands and returns the action to try
  // once a later program has taken the database over.
  const struct {
    // open() does all the preparation that needs a working database and returns the one step to be
    // tried afterwards. The returned action holds the window through a shared pointer, so the
    // window lives until the round ends.
    const char* what;
    std::function<Action()> open;
    bool logged_in = true;  // false: a window of the start, before anyone logs in
  } cases[] = {
      {"reagent editor: a typed maker added",
       [] {
         auto w = std::make_shared<catalogue::ReagentEditorWindow>();
         EXPECT_TRUE(w->connected());
         return [w] {
           w->组合框_生产厂家->setEditText("新厂家");
           w->offer_new_maker();
         };
       }},
      {"reagent editor: a reagent changed",
       [this] {
         StoreSeed(db()).lookup(schema::kReagentGroups, "生化", 1);  // the editor lists reagents by group
         auto w = std::make_shared<catalogue::ReagentEditorWindow>();
         EXPECT_TRUE(w->connected());
         // Choosing the row loads the reagent into the fields. The check after it makes sure that
         // the change will be applied to this reagent.
         pick(*w->高级表格_试剂信息, "血糖试剂");
         EXPECT_EQ(w->编辑框_试剂名称->text(), "血糖试剂");
         return [w] {
           w->编辑框_库存上限->setText("50");
           w->超级按钮_修改记录->click();
         };
       }},
      {"reagent editor: an unused reagent deleted",
       [this] {
         // A reagent without movements, so that a refusal cannot come from the rule that keeps
         // used reagents from being deleted.
         StoreSeed(db()).reagent({.name = "无用试剂"});
         auto w = std::make_shared<catalogue::ReagentEditorWindow>();
         EXPECT_TRUE(w->connected());
         pick(*w->高级表格_试剂信息, "无用试剂");
         return [w] { w->超级按钮_删除记录->click(); };
       }},
      {"order receiving: the order's lines received in one step",
       [this] {
         // Everything up to the check before receiving is done while the database is still this
         // program's; the take-over falls between that check and the click that receives the
         // lines.
         add_open_order_lines(db());
         auto w = std::make_shared<receiving::OrderReceivingWindow>();
         w->show();
         open_order_branch(*w);
         w->树型框_订单->set_current_item(find(*w->树型框_订单, kOrder));
         fill_order_lines(*w);
         w->按钮_入库前检查->click();
         return [w] { w->按钮_批量入库订单试剂->click(); };
       }},
      {"purchase page: an order audited",
       [this] {
         // Saves an order of two pieces, so that the page has an unaudited order to open.
         const purchasing::SaveResult saved = purchasing::save_order(
             db(), {"甲公司", 1, "管理员", QDateTime(kSeedDay, QTime(9, 0)), {{kHepatitisB, kSupplierJia, 2, 10, 5}}});
         EXPECT_EQ(saved.status, purchasing::SaveStatus::Done);
         auto* page = new purchasing::PurchasePage(*frame, &frame->window());  // the frame's to delete
         page->setGeometry(0, 0, 982, 540);
         frame->window().show();
         page->enter_page();
         page->高级选择夹_采购订单->setCurrentIndex(1);
         page->组合框_订单显示方式->set_current_index(1);
         platform::Tree& tree = *page->树型框_采购历史订单;
         // The branches are opened from the top down, the second after the first has shown its
         // children, before the order is looked up by its number.
         tree.open_item(1);
         tree.open_item(2);
         tree.set_current_item(find(tree, saved.order_number));
         // The header and the order's single line: the order is loaded, so the audit has something
         // to act on.
         EXPECT_EQ(page->高级表格_试剂采购->row_count(), 2);
         return [page] { page->management_button(6)->trigger(); };
       }},
      {"settings: the start-up switch",
       [] {
         auto w = std::make_shared<admin::SettingsWindow>(nullptr, 0, 0, admin::SettingsPorts{});
         return [w] { w->选择框_启动提示->click(); };
       }},
      {"settings: everything reset",
       [this] {
         // With a stored value that differs from the default, the reset really has something to
         // write.
         EXPECT_TRUE(admin::save_expiry_warning_days(db(), kTestSettingsKey, "30"));
         auto w = std::make_shared<admin::SettingsWindow>(nullptr, 0, 0, admin::SettingsPorts{});
         return [w] { w->restore_default_settings(); };
       }},
      {"password change",
       [] {
         auto w = std::make_shared<admin::PasswordWindow>();
         // Called by hand because the window is built without being shown; connected() then
         // confirms that it is ready.
         w->password_window_created();
         EXPECT_TRUE(w->connected());
         return [w] {
           // The old password is the right one, so the window's own check passes and the write is
           // what gets refused.
           w->编辑框_原密码->setText("pw");
           w->编辑框_新密码->setText("new");
           w->编辑框_新密码确认->setText("new");
           w->change_password();
         };
       }},
      {"users: a password changed",
       [] {
         auto w = std::make_shared<admin::UserWindow>();
         return [w] {
           w->编辑框_用户密码->setText("new");
           w->超级按钮_修改信息->click();
         };
       }},
      {"the first password",
       [this] {
         // This window is handed its connection from outside, so it gets the one opened before the
         // take-over.
         auto w = std::make_shared<shell::FirstPasswordWindow>(workstation);
         return [w] {
           w->编辑框_管理员密码->setText("first");
           w->编辑框_确认密码->setText("first");
           w->按钮_确定->click();
         };
       },
       false},
      {"department order: submitted",
       [this] {
         department_order("生化三月", false);
         auto page = std::make_shared<department::DepartmentOrderPage>(*frame);
         page->page_setup();
         platform::Tree& tree = *page->树型框_采购;
         // The year is opened before the month and the month before the order, as each find()
         // looks for an item that its parent has to show first.
         tree.open_item(find(tree, "2017年"));
         tree.open_item(find(tree, "3月"));
         tree.set_current_item(find(tree, "生化三月"));
         return [page] { page->submit_department_order(); };
       }},
      {"department order audit: returned",
       [this] {
         // Created as submitted, since the audit window lists orders that wait for an answer and
         // returns the one chosen.
         department_order("生化送审", true);
         auto w = std::make_shared<department::DepartmentOrderAuditWindow>();
         platform::Tree& tree = *w->树型框_部门订单;
         tree.open_item(find(tree, "2017年"));
         tree.open_item(find(tree, "3月"));
         tree.set_current_item(find(tree, "生化送审"));
         return [w] { w->return_department_order(); };
       }},
      {"temperature reading: corrected",
       [this] {
         const int point = labels_climate::add_record_point(db(), chemistry, "冰箱1", person).id;
         // A reading for this point and day exists before the window opens, which is why it opens
         // for a correction and not for a new entry.
         EXPECT_EQ(labels_climate::insert_reading(db(), reading(point)).status, labels_climate::ReadingStatus::Done);
         auto w = std::make_shared<labels_climate::TemperatureReadingWindow>(point, desktop->clock, 0);
         EXPECT_TRUE(w->editing());
         return [w] {
           w->编辑框_冷藏上->setText("6");
           w->save_temperature_reading();
         };
       }},
      {"order receiving: an arrival and a price cell",
       [this] {
         order_line(kHepatitisB, 1);
         auto w = std::make_shared<receiving::OrderReceivingWindow>();
         platform::Tree& tree = *w->树型框_订单;
         tree.open_item(1);
         tree.open_item(2);
         tree.set_current_item(find(tree, kOrder));
         return [w, this] {
           platform::Grid& grid = *w->高级表格_订单转入库;
           grid.put_cell(1, receiving::OrderReceivingWindow::kColQuantity, "5");
           // Putting the text into the cell and emitting the signal stand for the keeper's
           // finished edit; the signal is what the window reacts to.
           emit grid.cell_edited(1, receiving::OrderReceivingWindow::kColQuantity);
           // The first refusal is checked before the second edit, so each cell must bring its own
           // message; two messages from one cell would not pass.
           ASSERT_EQ(desktop->messages.size(), 1u);
           grid.put_cell(1, receiving::OrderReceivingWindow::kColPrice, "9.5");
           emit grid.cell_edited(1, receiving::OrderReceivingWindow::kColPrice);
           EXPECT_EQ(desktop->messages.size(), 2u);
         };
       }},
      {"usage log: a category deleted",
       [this] {
         // The log row creates the category's branch in the tree, which is then chosen for
         // deletion.
         EXPECT_TRUE(core::write_operation_log(db(), "入库操作", "入库A"));
         auto w = std::make_shared<admin::UsageLogWindow>();
         w->树型框_软件日志->set_current_item(find(*w->树型框_软件日志, "入库操作"));
         return [w] { w->delete_usage_log_group(); };
       }},
      {"usage log: a row deleted",
       [this] {
         EXPECT_TRUE(core::write_operation_log(db(), "入库操作", "入库B"));
         auto w = std::make_shared<admin::UsageLogWindow>();
         w->树型框_软件日志->set_current_item(find(*w->树型框_软件日志, "入库操作"));
         // The argument is the row's position in the list of the chosen category, here its first.
         return [w] { w->delete_usage_log_row(0); };
       }},
      {"store issuing: an issue undone",
       [this] {
         issue_to_chemistry(issued_batch());
         auto& page = show_entered_page<issuing::IssuingPage>(*frame, 982, 540);
         page.show_outbound_slip();
         // Row 1 is the first line below the header. It has to be chosen before the undo, which
         // works on the selected line.
         page.高级表格_出库信息->select_cell(1, 2);
         return [&page, this] {
           // The undo asks for the password. The right answer takes it past that question, so that
           // the write itself is reached.
           desktop->input_answers = {QString("pw")};
           page.超级按钮_撤消出库->click();
         };
       }},
      {"department: confirming the slip's lines received",
       [this] {
         // The slip is issued but not yet confirmed, so the button still has lines to take in.
         issue_to_chemistry(issued_batch());
         auto page = std::make_shared<department::RequisitionPage>(*frame);
         page->page_setup();
         platform::Tree& tree = *page->树型框_申领入库;
         tree.open_item(find(tree, "2017年"));
         tree.open_item(find(tree, "3月"));
         tree.set_current_item(find(tree, kIssueSlip));
         return [page] { page->按钮_确认入库试剂->click(); };
       }},
      {"department: an issue undone",
       [this] {
         const qint64 line = issue_to_chemistry(issued_batch());
         // The department takes the slip in first, so it has pieces of its own to use up. The page
         // then issues from them, which gives the undo its line.
         EXPECT_EQ(department::confirm_requisition_line(db(), line, chemistry), department::ConfirmStatus::Confirmed);
         auto page = std::make_shared<department::ConsumptionIssuePage>(*frame);
         page->page_setup();
         page->组合框_操作人员->set_current_index(0);
         page->编辑框_出库拼音检索->setText("血糖试剂");
         page->按钮_确定出库->click();
         page->高级表格_出库成功显示表->select_cell(1, 2);
         return [page, this] {
           desktop->input_answers = {QString("pw")};
           page->按钮_撤消出库->click();
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Before the login there is no acting user whose row could be deleted, so this window is tried
    // against the later program alone.
    if (!c.logged_in && GetParam() == Refusal::UserDeleted) continue;
    // The window must open before the take-over; opened afterwards, it would meet the changed
    // database at its start and not at its write.
    const Action act = c.open();
    // A fatal failure while opening would leave the action without its window or its data, so the
    // test stops here.
    ASSERT_FALSE(HasFatalFailure());
    take_over();
    // Opening the window may have shown messages of its own; from here on they all belong to the
    // action.
    desktop->messages.clear();
    const QStringList before = contents(db());
    // No look at the user's row before a click: the write itself finds him gone.
    int back_at_login = 0;
    // Counts how often the program is sent back to the login. No look at the account has been
    // asked for here, so the call can come from the refused write.
    core::watch_account(nullptr, [&] { ++back_at_login; });
    act();
    // The callback refers to a counter of this round, so it must be gone before the round ends.
    core::watch_account(nullptr, {});
    if (desktop->messages.empty()) {
      ADD_FAILURE() << "nothing said";
      // Even when a case fails the database has to be put back, or the cases after it would open
      // their windows on a refused one.
      give_back();
      continue;
    }
    for (const ShownMessage& m : desktop->messages) {
      // The refusal takes the place of the window's usual texts: a message of failure beside it
      // would explain the same thing twice, and one of success would be untrue.
      EXPECT_FALSE(m.text.contains("失败")) << m.text.toStdString();
      EXPECT_FALSE(m.text.contains("成功")) << m.text.toStdString();
    }
    // Looks at the last message, so a window may ask something first but has to end with the
    // reason for the refusal.
    EXPECT_EQ(desktop->messages.back().text, refusal_text());
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
    EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示：");
    // A deleted user is sent back to the login; after a later program's start the keeper stays
    // where he is.
    EXPECT_EQ(back_at_login > 0, GetParam() == Refusal::UserDeleted);
    EXPECT_EQ(changed_tables(before, contents(db())), QStringList());
    give_back();
  }
}

INSTANTIATE_TEST_SUITE_P(WhatTheOtherWorkstationDid, LaterProgramWriteRefusalTest,
                         ::testing::Values(Refusal::LaterProgram, Refusal::UserDeleted),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           // Becomes part of the test's name, where GoogleTest allows letters,
                           // digits and underscores, hence no spaces.
                           return std::string(info.param == Refusal::LaterProgram ? "later_program" : "user_deleted");
                         });

}  // namespace
