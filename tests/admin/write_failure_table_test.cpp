// Every write a keeper makes besides the postings (corrections, undoing a line, lone saves of the
// catalogue, settings, users and climate windows), when it does not go through: the answer to its
// COMMIT lost on the way back (the server saved it), another workstation holding the write lock,
// the database refusing the row, or the acting user deleted on another workstation while the
// window stood open. What is said, what is stored, and what the screen shows once the server
// answers again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "admin/password_window.h"
#include "admin/settings_data.h"
#include "admin/settings_window.h"
#include "admin/usage_log_window.h"
#include "admin/users_window.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "catalogue/reagent_editor_window.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/login_data.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/session.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "labels_climate/climate_data.h"
#include "labels_climate/record_point_window.h"
#include "labels_climate/temperature_reading_window.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/paged_table_model.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "receiving/movement_edit_window.h"
#include "schema/vocabulary.h"
#include "stock/warning_window.h"
#include "support/catalogue.h"
#include "support/fake_frame.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

constexpr int kCutMs = 2500;
// Upper limit for the screen to catch up after a lost answer; the wait ends as soon as the write
// is shown.
constexpr qint64 kBackMs = 20000;
// The same words are expected from every path, whatever its own failure text is.
const QString kBusy = "其他工作站正在保存数据，本次操作没有保存，请稍后再试一次！";

// row_name() turns the value into an index into its list of names, so the order here and there
// must match.
enum class Fault { LostAnswer, LockHeld, Refused, UserGone };

// What a row opens: a page on a connection opened as the main window opens it, or a window with
// its own connection.
struct Scene {
  // Declared first so that it is destroyed last: the frame is built on this connection and must be
  // gone before it closes.
  platform::Database page_db;
  std::unique_ptr<FakeFrame> frame;
  std::unique_ptr<QWidget> window;
  // Not owned here; the page belongs to the frame. It stays null when a window is used.
  QWidget* page = nullptr;
  template <class W>
  W& as() {
    // The cast is unchecked. W has to be the type that the path's open step created, and the
    // window is taken in preference to the page.
    return *static_cast<W*>(window ? window.get() : page);
  }
};

// Declared ahead because the callbacks of a path take the fixture, while the fixture in turn has a
// method that takes a path.
class WriteFailureTableTest;

// One write and what is expected of it. The open step brings the screen to the point just before
// the write, act makes that one write, stored asks the database through the test's own connection,
// and shown asks the screen. Both questions must answer no before act, since three of the four
// faults expect them to be still no afterwards.
struct WritePath {
  const char* name;
  const char* table;    // a trigger there refuses the write
  const char* failed;   // what a refused write says, with its title and icon
  const char* title;
  int icon;
  const char* where;  // where to look after a lost answer; empty: nowhere in particular
  // Runs before a refusing trigger, a held lock or a cut is in place, so it may write rows of its
  // own.
  std::function<void(WriteFailureTableTest&, Scene&)> open;
  std::function<void(WriteFailureTableTest&, Scene&)> act;
  std::function<bool(WriteFailureTableTest&)> stored;
  std::function<bool(Scene&)> shown;  // the screen shows the write; none: it shows nothing of it
};

// The parameter is a position in write_paths() and the fault to apply to it. The two using lines
// make the base's members public, because the callbacks are lambdas and free functions outside the
// class.
class WriteFailureTableTest : public AppFixture, public ::testing::WithParamInterface<std::tuple<int, Fault>> {
 public:
  using AppFixture::db;
  using AppFixture::desktop;

  void SetUp() override {
    AppFixture::SetUp();
    batch = seed_store_to_issue_from(db());
    StoreSeed seed(db());
    department = int(db().scalar("SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE 内容 = '检验科'").toLongLong());
    seed.lookup(catalogue::kDepartments, "门诊科", 2);
    seed.lookup(catalogue::kReagentGroups, "免疫", 1);
    seed.lookup(catalogue::kReagentGroups, "生化", 2);
    // The user whom the user management path renames. He is not the one acting, so he still exists
    // when the acting user's row is deleted.
    seed.user({.name = "李四", .level = "普通用户", .department = "检验科", .department_id = department});
    const int person = int(db().scalar("SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE 内容 = '张三'").toLongLong());
    // The record point that the temperature path opens its window for.
    point = labels_climate::add_record_point(db(), department, "冰箱1", person).id;
    // The old password that the password path types in, set for the administrator, ID 1.
    ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
    core::session().password_recheck_pending = 0;
  }
  void TearDown() override {
    // Windows, pages and their connections go before the base class takes down what they were
    // using.
    scene_.reset();
    AppFixture::TearDown();
  }

  // A connection of a window or page waits for the write lock only briefly (the program waits 5 s).
  static void short_wait(platform::Database& d) {
    // Both settings count in milliseconds, so a write that meets the held lock gives up after 0.2
    // seconds.
    ASSERT_TRUE(d.exec(d.is_postgresql() ? "SET lock_timeout = 200" : "PRAGMA busy_timeout = 200"));
  }
  // Windows and pages opened from now on reach the server through the cable.
  void route_through(const platform::DatabaseLocation& cable) {
    // Windows and pages look their server up in the installation's settings, so changing host and
    // port there is enough. The test's own db() is already connected and keeps its direct way,
    // which lets it read what was stored while the cable is cut.
    platform::IniFile ini(core::install_ini_path());
    ini.write("database", "host", cable.host);
    ini.write("database", "port", QString::number(cable.port));
    core::reload_install_settings();
  }
  void open_page_connection(Scene& s) {
    // The order matters: the frame takes a connection that is already open and has its short wait.
    // A failed ASSERT leaves just this helper; the test notices it after the open step.
    ASSERT_TRUE(core::open_database_connection(s.page_db, nullptr));
    short_wait(s.page_db);
    s.frame = std::make_unique<FakeFrame>(s.page_db);
  }
  // Parameters are bound in the order of the question marks; an empty result counts as 0.
  int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

  // The path's window opened by a keeper whose user row another workstation then deletes: the write
  // is refused, nothing is stored, the keeper is told so (and nothing else but questions) and is
  // sent back to the login.
  void write_as_deleted_user(const WritePath& path);

  SeedBatch batch;
  int department = 0;
  int point = 0;
  std::unique_ptr<Scene> scene_;
};

bool grid_has(const platform::Grid& grid, int column, const QString& text) {
  // Starts at 1 because row 0 holds the headings.
  for (int r = 1; r < grid.row_count(); ++r)
    if (grid.cell_text(r, column) == text) return true;
  return false;
}

// Chooses the row named so in column 1, as a click on it would.
void pick(platform::Grid& grid, const QString& name) {
  // When no row has the name, the selection stays as it was without a word. The callers therefore
  // compare the name field afterwards.
  for (int r = 1; r < grid.row_count(); ++r)
    if (grid.cell_text(r, 1) == name) grid.select_cell(r, 1);
}

void choose(platform::ComboBox& combo, const QString& text) {
  const int i = combo.findText(text);
  // Without this check a missing entry would pass -1 on and leave the box with nothing chosen, and
  // the write would then fail for a reason the test is not about.
  ASSERT_GE(i, 0) << text.toStdString();
  combo.set_current_index(i);
}

// The issuing or loss page entered, then an issue or loss of one unit on the seeded batch, its slip
// listed and its line chosen.
void open_slip_page(WriteFailureTableTest& t, Scene& s, bool loss) {
  t.open_page_connection(s);
  StoreSeed seed(t.db());
  const SeedDraw draw{.batch = t.batch.movement, .department = "检验科", .person = "张三", .reason = "试剂过期"};
  platform::Grid* slip = nullptr;
  if (loss) {
    auto& page = show_entered_page<issuing::LossPage>(*s.frame, 982, 540);
    s.page = &page;
    // The draw is written after the page was entered, past the page itself, so the page is told to
    // read its slip again before its line can be chosen.
    seed.loss(draw);
    page.show_loss_slip();
    slip = page.高级表格_报损信息;
  } else {
    auto& page = show_entered_page<issuing::IssuingPage>(*s.frame, 982, 540);
    s.page = &page;
    seed.issue(draw);
    page.show_outbound_slip();
    slip = page.高级表格_出库信息;
  }
  // The heading and the one line just seeded.
  ASSERT_EQ(slip->row_count(), 2);
  slip->select_cell(1, 2);
}

const std::vector<WritePath>& write_paths() {
  using namespace catalogue;
  using W = WriteFailureTableTest;
  // Built on the first call and kept, so the size asked for while the tests are being registered
  // and the rows they use later come from the same table. A new row here adds four tests by
  // itself.
  static const std::vector<WritePath> paths = {
      {"供应商管理 修改记录", "供应商", "供应商信息资料修改失败", "失败", platform::kIconError, "供应商管理",
       [](W&, Scene& s) {
         // No supplier is picked: the record renamed is the one the window has current on opening.
         s.window = std::make_unique<PartnerWindow>(PartnerMode::Supplier);
         W::short_wait(s.as<PartnerWindow>().外部数据库1);
       },
       [](W&, Scene& s) {
         auto& w = s.as<PartnerWindow>();
         w.编辑框_名称->setText("康达试剂");
         w.超级按钮_修改记录->click();
       },
       [](W& t) { return t.count("SELECT count(*) FROM 供应商 WHERE 名称 = '康达试剂'") == 1; },
       [](Scene& s) {
         // Looks through the tree's captions, because this window lists its records in a tree and
         // not in a grid.
         const platform::Tree& tree = *s.as<PartnerWindow>().树型框1;
         for (int i = 0; i < tree.count_items(); ++i)
           if (tree.item_caption(i) == "康达试剂") return true;
         return false;
       }},
      {"试剂信息库 修改记录", "试剂信息表", "试剂名称为[乙肝表面抗原]信息修改失败！", "禾檀软件友情提示：",
       platform::kIconError, "试剂信息库",
       [](W&, Scene& s) {
         s.window = std::make_unique<ReagentEditorWindow>();
         auto& w = s.as<ReagentEditorWindow>();
         W::short_wait(w.外部数据库1);
         pick(*w.高级表格_试剂信息, "乙肝表面抗原");
         // An ASSERT inside a lambda returns from the lambda alone; the test asks
         // HasFatalFailure() after the open step and stops there.
         ASSERT_EQ(w.编辑框_试剂名称->text(), "乙肝表面抗原");
       },
       [](W&, Scene& s) {
         auto& w = s.as<ReagentEditorWindow>();
         w.编辑框_试剂名称->setText("乙肝表面抗原(新)");
         w.超级按钮_修改记录->click();
       },
       [](W& t) { return t.count("SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 = '乙肝表面抗原(新)'") == 1; },
       [](Scene& s) { return grid_has(*s.as<ReagentEditorWindow>().高级表格_试剂信息, 1, "乙肝表面抗原(新)"); }},
      {"基础字段设置 修改记录", "试剂基础设置", "〖存放地点〗修改失败！", "失败", platform::kIconInformation,
       "基础字段设置",
       [](W&, Scene& s) {
         // The category and the opener are handed over in shared values, so they must be set
         // before the window is constructed.
         catalogue_values().lookup_category = kStoragePlaces;
         catalogue_values().lookup_opener = kLookupOpenerMain;
         s.window = std::make_unique<LookupFieldWindow>();
         auto& w = s.as<LookupFieldWindow>();
         W::short_wait(w.外部数据库1);
         // The first entry under the heading is the one that gets the new text.
         w.高级表格1->select_cell(1, 1);
       },
       [](W&, Scene& s) {
         auto& w = s.as<LookupFieldWindow>();
         w.编辑框_信息操作框->setText("常温柜A");
         w.按钮_修改记录->click();
       },
       [](W& t) { return t.count("SELECT count(*) FROM 试剂基础设置 WHERE 内容 = '常温柜A'") == 1; },
       [](Scene& s) { return grid_has(*s.as<LookupFieldWindow>().高级表格1, 1, "常温柜A"); }},
      {"软件选项 保存单位名称", "KZXX", "单位名称保存失败，请稍后重试！", "禾檀软件友情提示:", platform::kIconError,
       "软件选项",
       [](W&, Scene& s) {
         s.window = std::make_unique<admin::SettingsWindow>(nullptr, 0, 0);
         W::short_wait(s.as<admin::SettingsWindow>().外部数据库1);
       },
       [](W&, Scene& s) {
         auto& w = s.as<admin::SettingsWindow>();
         w.编辑框_单位名称->setText("新医院检验科");
         w.按钮_保存单位名称->click();
       },
       [](W& t) {
         // Read through the settings functions under the installation's own key, the same key the
         // expiry path below uses.
         return admin::read_settings_view(t.db(), core::install_settings().settings_key).unit_name == "新医院检验科";
       },
       nullptr},
      {"软件选项 一键恢复初始设置", "KZXX", "效期报警天数没有恢复到初始值，请稍后重试！", "禾檀软件友情提示：",
       platform::kIconError, "软件选项",
       [](W& t, Scene& s) {
         // Moves the value away from the initial 60 first. Otherwise the stored check, which looks
         // for "60", would already hold before the click and a failed restore would pass for a
         // saved one.
         ASSERT_TRUE(admin::save_expiry_warning_days(t.db(), core::install_settings().settings_key, "30").ok());
         s.window = std::make_unique<admin::SettingsWindow>(nullptr, 0, 0);
         W::short_wait(s.as<admin::SettingsWindow>().外部数据库1);
       },
       [](W&, Scene& s) { s.as<admin::SettingsWindow>().按钮_一键恢复初始设置->click(); },
       [](W& t) { return admin::read_expiry_days_text(t.db(), core::install_settings().settings_key) == "60"; },
       nullptr},
      {"用户管理 修改信息", "用户名称及权限", "用户〖李组长〗的信息修改失败！", "禾檀软件友情提示：",
       platform::kIconError, "用户管理",
       [](W&, Scene& s) {
         s.window = std::make_unique<admin::UserWindow>();
         auto& w = s.as<admin::UserWindow>();
         W::short_wait(w.外部数据库1);
         // The acting administrator is in the same list, so the row is picked by name and not by
         // position.
         pick(*w.高级表格_用户列表, "李四");
         ASSERT_EQ(w.编辑框_用户名称->text(), "李四");
       },
       [](W&, Scene& s) {
         auto& w = s.as<admin::UserWindow>();
         w.编辑框_用户名称->setText("李组长");
         w.超级按钮_修改信息->click();
       },
       [](W& t) { return t.count("SELECT count(*) FROM 用户名称及权限 WHERE 用户 = '李组长'") == 1; },
       [](Scene& s) { return grid_has(*s.as<admin::UserWindow>().高级表格_用户列表, 1, "李组长"); }},
      {"修改登陆密码", "用户名称及权限", "密码修改失败!", "禾檀软件友情提示:", platform::kIconInformation, "",
       [](W&, Scene& s) {
         s.window = std::make_unique<admin::PasswordWindow>();
         W::short_wait(s.as<admin::PasswordWindow>().外部数据库1);
       },
       [](W&, Scene& s) {
         auto& w = s.as<admin::PasswordWindow>();
         // Matches the password given to the administrator in SetUp; with another one the window
         // would have a different reason not to save.
         w.编辑框_原密码->setText("pw");
         w.编辑框_新密码->setText("pw2");
         w.编辑框_新密码确认->setText("pw2");
         w.按钮_修改密码->click();
       },
       [](W& t) { return core::login_password_matches(t.db(), 1, "pw2"); }, nullptr},
      {"软件使用日志 删除所选日志", "用户操作信息", "操作事项为[领用登记]的操作信息删除失败！", "禾檀软件工作室",
       platform::kIconError, "软件使用日志",
       [](W& t, Scene& s) {
         // Written before the window opens, so that the log view has exactly one row to delete.
         // For this path stored means that the row is gone.
         ASSERT_TRUE(core::write_operation_log(t.db(), "试剂出库", "领用登记").ok());
         s.window = std::make_unique<admin::UsageLogWindow>();
         auto& w = s.as<admin::UsageLogWindow>();
         W::short_wait(w.外部数据库1);
         w.树型框_软件日志->set_current_item(1);
         ASSERT_EQ(w.log_model().rowCount(), 1);
       },
       [](W&, Scene& s) { s.as<admin::UsageLogWindow>().delete_usage_log_row(0); },
       [](W& t) { return t.count("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 = '领用登记'") == 0; },
       [](Scene& s) { return s.as<admin::UsageLogWindow>().log_model().rowCount() == 0; }},
      {"新增温度记录点", "记录点名称", "记录点[冰箱2]添加失败！", "禾檀软件友情提示：", platform::kIconWarning,
       "温度记录",
       [](W&, Scene& s) {
         s.window = std::make_unique<labels_climate::RecordPointWindow>(labels_climate::RecordPointOpener::Main);
         W::short_wait(s.as<labels_climate::RecordPointWindow>().外部数据库1);
       },
       [](W&, Scene& s) {
         auto& w = s.as<labels_climate::RecordPointWindow>();
         choose(*w.组合框_工作部门, "检验科");
         // SetUp already made 冰箱1, so this has to be another name to count as a new point.
         w.编辑框1->setText("冰箱2");
         choose(*w.组合框_责任人, "张三");
         w.按钮_保存新增->click();
       },
       [](W& t) { return t.count("SELECT count(*) FROM 记录点名称 WHERE 名称 = '冰箱2'") == 1; }, nullptr},
      {"温度记录 保存新增", "记录数据表", "温度和湿度信息保存失败", "禾檀软件友情提示", platform::kIconError,
       "温度记录",
       [](W& t, Scene& s) {
         // Opens on the desktop's clock and not on the real one, so the day it edits is fixed by
         // the test.
         s.window =
             std::make_unique<labels_climate::TemperatureReadingWindow>(t.point, t.desktop->clock, t.department);
         W::short_wait(s.as<labels_climate::TemperatureReadingWindow>().外部数据库1);
       },
       [](W&, Scene& s) {
         auto& w = s.as<labels_climate::TemperatureReadingWindow>();
         // One temperature and a recorder are filled in. No reading is seeded, so a single row in
         // the whole table is the saved one.
         w.编辑框_冷藏上->setText("4");
         choose(*w.组合框_记录人员, "张三");
         w.按钮1->click();
       },
       [](W& t) { return t.count("SELECT count(*) FROM 记录数据表") == 1; },
       // The day read again has its row: the next save corrects it instead of adding a second.
       [](Scene& s) { return s.as<labels_climate::TemperatureReadingWindow>().editing(); }},
      {"警示窗口 证件信息修改", "供应商", "证件信息修改失败!", "禾檀软件友情提示:", platform::kIconError, "警示窗口",
       [](W& t, Scene& s) {
         // The tax licence ran out one day before the seed day, which puts this supplier in the
         // list of expired ones.
         t.db().insert("INSERT INTO 供应商 (名称, 税务效期) VALUES ('康达', ?)", {kSeedDay.addDays(-1)});
         s.window = std::make_unique<stock::WarningWindow>();
         auto& w = s.as<stock::WarningWindow>();
         W::short_wait(w.外部数据库1);
         w.高级选择夹_警示信息->setCurrentIndex(2);
         w.树型框_证书过期->set_current_item(4);  // 供应商-税务登记证
         // The heading and this one supplier; after a renewal just the heading is left.
         ASSERT_EQ(w.高级表格_证件过期->row_count(), 2);
       },
       [](W&, Scene& s) {
         auto& w = s.as<stock::WarningWindow>();
         // Two years after the seed day is 2019-03-11, the date the stored check compares with;
         // yesterday's date seeded above lies well before it.
         w.日期框1->set_date(kSeedDay.addYears(2));
         w.按钮_保存信息->click();
       },
       [](W& t) { return t.count("SELECT count(*) FROM 供应商 WHERE 税务效期 >= '2019-03-11'") == 1; },
       // Renewed, the licence leaves the list of expired ones.
       [](Scene& s) { return s.as<stock::WarningWindow>().高级表格_证件过期->row_count() == 1; }},
      {"试剂入库 撤消入库", "试剂变动", "试剂名称为〖血糖试剂〗的入库记录撤消失败！", "禾檀软件友情提示：",
       platform::kIconError, "入库单",
       [](W& t, Scene& s) {
         // The receipt is the only movement of this reagent, so after a successful undo the count
         // of its movements is 0.
         StoreSeed(t.db()).receive({.reagent = kGlucose, .supplier = kSupplierJia, .slip = "[入]20170311-001",
                                    .batch = "B1", .expiry = {2018, 3, 11}, .quantity = 2, .price = 1,
                                    .place = "冷藏柜"});
         t.open_page_connection(s);
         // No delete is needed: as a child of the frame's window the page is destroyed together
         // with it.
         auto* page = new receiving::InboundPage(*s.frame, &s.frame->window());
         s.page = page;
         page->setGeometry(0, 0, 982, 540);
         s.frame->window().show();
         page->inbound_page_setup();
         // Setting a text the box already holds emits no textChanged(). The dash makes sure the
         // number on the next line is a change, and so the slip gets read.
         page->编辑框_入库单号->setText("-");
         page->编辑框_入库单号->setText("[入]20170311-001");
         ASSERT_EQ(page->高级表格_入库信息->row_count(), 2);
         page->高级表格_入库信息->select_cell(1, 2);
       },
       [](W&, Scene& s) { s.as<receiving::InboundPage>().超级按钮_撤消入库->click(); },
       [](W& t) { return t.count("SELECT count(*) FROM 试剂变动 WHERE 试剂ID = ?", {kGlucose}) == 0; },
       [](Scene& s) { return s.as<receiving::InboundPage>().高级表格_入库信息->row_count() == 1; }},
      {"试剂出库 撤消出库", "试剂变动", "试剂名称为〖乙肝表面抗原〗的出库记录撤消失败！", "禾檀软件友情提示：",
       platform::kIconError, "出库单", [](W& t, Scene& s) { open_slip_page(t, s, false); },
       [](W&, Scene& s) { s.as<issuing::IssuingPage>().超级按钮_撤消出库->click(); },
       [](W& t) { return t.count("SELECT count(*) FROM 试剂变动 WHERE 变动标志 = ?", {schema::kFlagIssuing}) == 0; },
       [](Scene& s) { return s.as<issuing::IssuingPage>().高级表格_出库信息->row_count() == 1; }},
      {"试剂报损 撤消报损", "试剂变动", "试剂名称为〖乙肝表面抗原〗的报损记录撤消失败！", "禾檀软件友情提示：",
       platform::kIconError, "报损单", [](W& t, Scene& s) { open_slip_page(t, s, true); },
       [](W&, Scene& s) { s.as<issuing::LossPage>().超级按钮_撤消报损->click(); },
       [](W& t) { return t.count("SELECT count(*) FROM 试剂变动 WHERE 变动标志 = ?", {schema::kFlagLoss}) == 0; },
       [](Scene& s) { return s.as<issuing::LossPage>().高级表格_报损信息->row_count() == 1; }},
      {"出库修改 确定修改", "试剂变动", "试剂出库信息修改失败!", "禾檀软件友情提示", platform::kIconError, "出库单",
       [](W& t, Scene& s) { open_slip_page(t, s, false); },
       [](W& t, Scene& s) {
         auto& page = s.as<issuing::IssuingPage>();
         // Gives the page the real edit window to open. The callbacks for a saved and for an
         // uncertain result are passed through, so the page hears of both from that window.
         page.open_movement_edit_window = [&page](qint64 id, const movements::DrawnSaved& saved,
                                                  const std::function<void()>& unsure) {
           receiving::open_drawn_movement_edit_window(&page, receiving::kOutboundEditTag, id, saved, unsure);
         };
         // Has to be queued before the click, which does not return until the dialog is closed.
         // The work on the dialog is therefore done from inside the handler.
         t.desktop->modal_handlers.push_back([](QDialog& d) {
           // Casting a reference throws if some other dialog was opened, so the click cannot land
           // on the wrong window unnoticed.
           auto& w = dynamic_cast<receiving::MovementEditWindow&>(d);
           // This window has a connection of its own that does not exist before now, so its wait
           // could not be shortened in the open step.
           W::short_wait(w.外部数据库1);
           choose(*w.组合框_出库领取部门, "门诊科");
           w.超级按钮_确定修改出库或报损->click();
         });
         page.超级按钮_出库修改->click();
       },
       [](W& t) {
         // Exactly one issue must carry the new department; the slip was seeded with 检验科.
         return t.count("SELECT count(*) FROM 试剂变动 WHERE 变动标志 = ? AND 认领部门 = '门诊科'",
                        {schema::kFlagIssuing}) == 1;
       },
       [](Scene& s) {
         const platform::Grid& grid = *s.as<issuing::IssuingPage>().高级表格_出库信息;
         // Still two rows: the line was corrected and none was added beside it.
         return grid.row_count() == 2 && grid_has(grid, 6, "门诊科");
       }},
  };
  return paths;
}

void WriteFailureTableTest::write_as_deleted_user(const WritePath& path) {
  // The administrator: some of the writes are his alone.
  const QString acting = core::session().current_user_id;
  // Kept in the fixture, so the scene also outlives an early return and is taken down in
  // TearDown().
  scene_ = std::make_unique<Scene>();
  Scene& scene = *scene_;
  path.open(*this, scene);
  ASSERT_FALSE(HasFatalFailure());
  // Done after the window opened, over another connection, so the window still takes the user for
  // present.
  ASSERT_TRUE(db().exec("DELETE FROM 用户名称及权限 WHERE ID = ?", {acting}));
  // No look at the row before a click: the write itself must find the user gone.
  int back_at_login = 0;
  core::watch_account(nullptr, [&] { ++back_at_login; });
  desktop->messages.clear();
  path.act(*this, scene);
  // The callback holds a reference to a local counter, so it must be removed before this function
  // returns.
  core::watch_account(nullptr, {});
  std::vector<ShownMessage> told;
  QStringList texts;
  for (const ShownMessage& m : desktop->messages) {
    texts << m.text;
    // The low four bits say which buttons a message has; 0 is a plain message with nothing to
    // decide. With OK and Cancel they are not 0, and the message is passed over here.
    if ((m.flags & 0x0f) == 0) told.push_back(m);  // questions aside
  }
  // One message in all: a path that added its own failure text to the notice would be caught. The
  // texts are joined so that a failure prints what was said.
  ASSERT_EQ(told.size(), 1u) << texts.join(" / ").toStdString();
  EXPECT_EQ(told[0].text, "你的用户账号〖管理员〗已被删除，请重新登陆！");
  EXPECT_EQ(told[0].title, core::kTipTitle);
  // The mask leaves the icon bits and drops the buttons.
  EXPECT_EQ(told[0].flags & 0x70, platform::kIconWarning);
  EXPECT_EQ(back_at_login, 1);
  EXPECT_FALSE(path.stored(*this));
  if (path.shown) {
    EXPECT_FALSE(path.shown(scene));
  }
}

// Runs one path under one fault. The path's open step comes first, then the fault is put in place,
// then the write is made. After that the last message, the database and the screen are compared
// with what this fault must lead to.
TEST_P(WriteFailureTableTest, IsToldAsItHappenedAndTheScreenShowsWhatIsStored) {
  const auto [index, fault] = GetParam();
  const WritePath& path = write_paths()[size_t(index)];
  // Has a course of its own, because here the row is deleted between opening and writing and other
  // things are expected than a message of the path.
  if (fault == Fault::UserGone) {
    write_as_deleted_user(path);
    return;
  }
  // The fault is a connection that breaks during the COMMIT, which needs a server at the other
  // end; without PostgreSQL the case is skipped.
  if (fault == Fault::LostAnswer && !on_postgresql()) GTEST_SKIP() << "about a database server's answer";
  std::unique_ptr<FaultProxy> cable;
  if (fault == Fault::LostAnswer) {
    // Must stand before the open step: a connection made earlier would go round it and could not
    // be cut.
    cable = std::make_unique<FaultProxy>(db().location(), kCutMs);
    ASSERT_TRUE(cable->ready());
    route_through(cable->location());
  }
  scene_ = std::make_unique<Scene>();
  Scene& scene = *scene_;
  path.open(*this, scene);
  ASSERT_FALSE(HasFatalFailure());
  // Refused from here on and not earlier, since an open step may write too, as the expiry path
  // does with its "30".
  if (fault == Fault::Refused) {
    ASSERT_TRUE(refuse_writes(db(), path.table)) << db().last_error().toStdString();
  }
  desktop->messages.clear();

  // Armed after the open step, so a COMMIT sent while the scene was being set up is not the one
  // that gets cut.
  if (fault == Fault::LostAnswer) cable->cut_when_sent("COMMIT", 1, true);
  if (fault == Fault::LockHeld) {
    // Holds the write lock until the end of this block, so the write has to be made inside it. The
    // lock is free again before the checks below read the database.
    platform::Transaction saving(db(), platform::unchecked());  // another workstation's long posting
    ASSERT_TRUE(saving.active());
    path.act(*this, scene);
  } else {
    path.act(*this, scene);
  }
  ASSERT_FALSE(desktop->messages.empty());
  // The last message is the one that counts, as a path may ask a question first. It is copied
  // because the list can still grow while the test waits.
  const ShownMessage said = desktop->messages.back();
  switch (fault) {
    case Fault::LostAnswer: {
      EXPECT_TRUE(cable->was_cut());
      // A path that names a place sends the keeper there to look; the password path has none and
      // gets the general sentence.
      const QString look = QString(path.where).isEmpty() ? QString("请在网络恢复后先查看：已经保存就不要重做")
                                                         : QString("请在网络恢复后先到") + path.where + "中查看";
      EXPECT_TRUE(said.text.startsWith("保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。"))
          << said.text.toStdString();
      EXPECT_TRUE(said.text.contains(look)) << said.text.toStdString();
      break;
    }
    case Fault::LockHeld: EXPECT_EQ(said.text, kBusy); break;
    case Fault::Refused: EXPECT_EQ(said.text, path.failed); break;
    case Fault::UserGone: break;  // write_as_deleted_user()
  }
  // A path's own title and icon appear for a refused row alone; a held lock and a lost answer
  // share the common title and the warning icon.
  EXPECT_EQ(said.title, fault == Fault::Refused ? QString(path.title) : core::kTipTitle);
  EXPECT_EQ(said.flags & 0x70, fault == Fault::Refused ? path.icon : platform::kIconWarning);
  // Only with the lost answer did the server finish the COMMIT, so only then is the write there.
  EXPECT_EQ(path.stored(*this), fault == Fault::LostAnswer);

  if (fault != Fault::LostAnswer) {
    if (path.shown) {
      // The rejected values must not stand in the list as if they had been saved.
      EXPECT_FALSE(path.shown(scene));
    }
    return;
  }
  // Once the server answers, the screen shows what was stored, without another word.
  const size_t told = desktop->messages.size();
  QElapsedTimer back;
  back.start();
  while (path.shown && !path.shown(scene) && back.elapsed() < kBackMs) QTest::qWait(200);
  if (path.shown) {
    EXPECT_TRUE(path.shown(scene));
  }
  // Also gives the paths with nothing to show on the screen a second in which a late message could
  // appear.
  QTest::qWait(1000);  // a read again that said a failure would have said it by now
  EXPECT_EQ(desktop->messages.size(), told) << desktop->last_message().toStdString();
}

std::string row_name(const ::testing::TestParamInfo<std::tuple<int, Fault>>& info) {
  // Test names may hold just letters, digits and underscores, so the path appears by its number
  // and not by its Chinese name: index 5 with a refused row gives path5_refused.
  const auto [index, fault] = info.param;
  const char* const faults[] = {"lost_answer", "lock_held", "refused", "user_gone"};
  return "path" + std::to_string(index) + "_" + faults[int(fault)];
}

// Crosses each path with each fault, 15 paths by 4 faults making 60 tests.
INSTANTIATE_TEST_SUITE_P(EveryWritePath, WriteFailureTableTest,
                         ::testing::Combine(::testing::Range(0, int(write_paths().size())),
                                            ::testing::Values(Fault::LostAnswer, Fault::LockHeld, Fault::Refused,
                                                              Fault::UserGone)),
                         row_name);

}  // namespace
