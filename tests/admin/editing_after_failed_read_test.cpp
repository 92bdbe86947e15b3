// The windows that edit what they read, when a read fails: the controls that would write stay
// off, pressing them writes nothing, and they come back once the same read succeeds. Blank or
// stale fields are never saved over what is stored.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "admin/settings_window.h"
#include "admin/users_window.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "catalogue/reagent_editor_window.h"
#include "labels_climate/climate_data.h"
#include "labels_climate/record_point_window.h"
#include "labels_climate/temperature_reading_window.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/template_data.h"
#include "purchasing/template_link_window.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

// What a save of these windows could change.
const char* const kWrittenTables[] = {"KZXX",       "报表打印设置", "用户名称及权限", "试剂基础设置",
                                      "供应商",     "厂商",         "试剂信息表",     "记录点名称",
                                      "记录数据表", "模块名称",     "关联",           "用户操作信息"};

// Fills the store so that each window opens with something to edit and its writing controls are
// on, which the test demands before it makes a read fail.
class EditingAfterFailedReadTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The order matters: the department's id goes into the user, the record point and the reading,
    // and the point's id into the reading.
    seed_store(db());
    StoreSeed seed(db());
    department = int(seed.lookup(catalogue::kDepartments, "检验科", 1));
    const int person = int(seed.lookup(catalogue::kPersons, "张三", 2));
    // The chosen-user case switches between rows 1 and 2 of the grid, so the list has to hold at
    // least two users.
    seed.user({.name = "李四", .department = "检验科", .department_id = department});
    point = labels_climate::add_record_point(db(), department, "冰箱1", person).id;
    labels_climate::Reading reading;
    reading.point_id = point;
    reading.department_id = department;
    reading.day = kSeedDay;
    reading.unit = "℃";
    reading.recorder = "张三";
    reading.c1 = "4";
    ASSERT_EQ(labels_climate::insert_reading(db(), reading).status, labels_climate::ReadingStatus::Done);
    ASSERT_EQ(purchasing::create_template(db(), purchasing::kCustomTemplate, "常规", {"管理员", true}).status,
              purchasing::TemplateWrite::Done);
  }

  // Each table's rows, in one text per table.
  std::vector<QString> stored() {
    // Call this only while no table is renamed away, since a failed read counts as a test failure
    // here.
    std::vector<QString> tables;
    for (const char* table : kWrittenTables) {
      const platform::ResultSet rs = db().query(QString("SELECT * FROM %1").arg(table));
      EXPECT_TRUE(rs.ok()) << table;
      QStringList rows;
      for (int r = 0; r < rs.size(); ++r) {
        QStringList row;
        for (int c = 0; c < rs.columns().size(); ++c) row << rs.text(r, c);
        rows << row.join('|');
      }
      // A SELECT without ORDER BY promises no order, so the rows are sorted; otherwise two equal
      // tables could compare as different.
      rows.sort();
      tables.push_back(rows.join('\n'));
    }
    return tables;
  }

  int department = 0;
  int point = 0;
};

// Buttons, actions and grids have no common base with `isEnabled()`, but each has an "enabled"
// property. An object without that property counts as off, and the pointer must not be null.
bool enabled(QObject* control) { return control->property("enabled").toBool(); }

// Presses a control as a keeper would; a control that is off does nothing.
void press(QObject* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) button->click();
  if (auto* action = qobject_cast<QAction*>(control)) action->trigger();
  // A signal emitted by hand goes out even from a disabled widget, unlike `click()`, so the state
  // is checked here. Row 0 is the header: a row count of 1 means an empty list with nothing to
  // double-click.
  if (auto* grid = qobject_cast<platform::Grid*>(control); grid && grid->isEnabled() && grid->row_count() > 1)
    emit grid->double_clicked(1, 1);
}

// The cast is unchecked, so the type named in a case's lambdas must be the one its `open` creates.
template <class Window>
Window& as(QWidget& w) {
  return static_cast<Window&>(w);
}

// Each case runs one cycle: the writers are on after opening, go off when the read fails, stay off
// and write nothing once the table is back, and come on again when the same read succeeds. To
// cover another window, add a case with a table its read cannot do without.
TEST_F(EditingAfterFailedReadTest, ControlsThatWouldWriteStayOffUntilTheReadSucceeds) {
  using namespace admin;
  using namespace catalogue;
  using namespace labels_climate;
  using purchasing::TemplateLinkWindow;
  struct Case {
    const char* what;
    const char* table;  // away while the window reads
    std::function<std::unique_ptr<QWidget>()> open;
    // Called twice, first with the table away and then with it back, so it has to trigger a real
    // read both times.
    std::function<void(QWidget&)> read;
    // Lists the controls that must go off. The pointers are fetched once and used across both
    // reads, so the window must not recreate these controls while reading.
    std::function<std::vector<QObject*>(QWidget&)> writers;
  };
  const Case cases[] = {
      {"the unit's names, start-up warning and near-expiry days", "KZXX",
       [] { return std::make_unique<SettingsWindow>(nullptr, 0, 0); },
       [](QWidget& w) { as<SettingsWindow>(w).load_settings(); },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& s = as<SettingsWindow>(w);
         return {s.按钮_保存单位名称, s.选择框_启动提示, s.按钮1, s.按钮_一键恢复初始设置};
       }},
      {"a report's header and footer", "报表打印设置", [] { return std::make_unique<SettingsWindow>(nullptr, 1, 2); },
       [](QWidget& w) { as<SettingsWindow>(w).load_report_header_footer(); },
       [](QWidget& w) -> std::vector<QObject*> { return {as<SettingsWindow>(w).按钮_保存编辑}; }},
      {"the departments a user is saved with", "试剂基础设置", [] { return std::make_unique<UserWindow>(); },
       [](QWidget& w) { as<UserWindow>(w).fill_department_combo(); },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& u = as<UserWindow>(w);
         return {u.超级按钮_新增用户, u.超级按钮_修改信息, u.超级按钮_删除用户};
       }},
      // The fields would still show the user chosen before.
      {"the chosen user", "用户名称及权限", [] { return std::make_unique<UserWindow>(); },
       [](QWidget& w) {
         platform::Grid& grid = *as<UserWindow>(w).高级表格_用户列表;
         // Goes to whichever of rows 1 and 2 is not current, so that every call is a real change
         // of selection: from 1 to 2, and the next time from 2 to 1.
         grid.select_cell(grid.current_row() == 1 ? 2 : 1, 0);
       },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& u = as<UserWindow>(w);
         return {u.超级按钮_新增用户, u.超级按钮_修改信息, u.超级按钮_删除用户};
       }},
      {"a lookup list", "试剂基础设置",
       [] {
         // The window's constructor takes no arguments; the list to show and the opener are passed
         // through these shared values, which have to be set before it is created.
         catalogue_values().lookup_category = kStoragePlaces;
         catalogue_values().lookup_opener = kLookupOpenerMain;
         return std::make_unique<LookupFieldWindow>();
       },
       [](QWidget& w) { as<LookupFieldWindow>(w).list_lookup_values(); },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& l = as<LookupFieldWindow>(w);
         return {l.按钮_添加记录, l.按钮_修改记录, l.按钮_删除记录, l.按钮_上移, l.按钮_下移};
       }},
      {"the chosen supplier", "供应商", [] { return std::make_unique<PartnerWindow>(PartnerMode::Supplier); },
       [](QWidget& w) { as<PartnerWindow>(w).load_partner(); },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& p = as<PartnerWindow>(w);
         return {p.超级按钮_添加记录, p.超级按钮_修改记录, p.超级按钮_删除记录};
       }},
      {"the manufacturers", "厂商", [] { return std::make_unique<PartnerWindow>(PartnerMode::Manufacturer); },
       [](QWidget& w) { as<PartnerWindow>(w).fill_partner_tree(); },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& p = as<PartnerWindow>(w);
         return {p.超级按钮_添加记录, p.超级按钮_修改记录, p.超级按钮_删除记录};
       }},
      // The fields would still show the reagent chosen before.
      {"the chosen reagent", "试剂信息表",
       [] {
         auto w = std::make_unique<ReagentEditorWindow>();
         // This choice fills the grid, which gives the read step below its rows 1 and 2 to switch
         // between.
         w->树型框_试剂信息->set_current_item(0);  // every reagent
         return w;
       },
       [](QWidget& w) {
         platform::Grid& grid = *as<ReagentEditorWindow>(w).高级表格_试剂信息;
         grid.select_cell(grid.current_row() == 1 ? 2 : 1, 1);
       },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& e = as<ReagentEditorWindow>(w);
         // Fewer buttons than in the list case below: here the list was read and only the chosen
         // reagent was not, so commands such as delete are not expected to go off.
         return {e.超级按钮_添加记录, e.超级按钮_修改记录, e.超级按钮_复制试剂信息};
       }},
      // The list commands would act on the reagents of a list that is not there.
      {"the reagent list", "试剂信息表",
       [] {
         auto w = std::make_unique<ReagentEditorWindow>();
         w->树型框_试剂信息->set_current_item(0);  // every reagent
         return w;
       },
       [](QWidget& w) { as<ReagentEditorWindow>(w).list_reagents_by_status(); },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& e = as<ReagentEditorWindow>(w);
         return {e.超级按钮_添加记录,     e.超级按钮_修改记录,     e.超级按钮_删除记录,
                 e.超级按钮_复制试剂信息, e.超级按钮_设置试剂下限, e.超级按钮_设置试剂上限,
                 e.超级按钮_一键取消上下限, e.超级按钮_批量定义条码};
       }},
      {"a record point's choices", "试剂基础设置",
       [] { return std::make_unique<RecordPointWindow>(RecordPointOpener::Main); },
       [](QWidget& w) { as<RecordPointWindow>(w).fill_record_point_choices(); },
       [](QWidget& w) -> std::vector<QObject*> { return {as<RecordPointWindow>(w).按钮_保存新增}; }},
      // A day whose reading is unread would be saved as a new one.
      {"the day's temperature reading", "记录数据表",
       [&] { return std::make_unique<TemperatureReadingWindow>(point, desktop->clock, department); },
       [](QWidget& w) { as<TemperatureReadingWindow>(w).reading_date_changed(); },
       [](QWidget& w) -> std::vector<QObject*> { return {as<TemperatureReadingWindow>(w).按钮1}; }},
      {"the chosen template's reagents", "关联",
       [] {
         auto w = std::make_unique<TemplateLinkWindow>(purchasing::kTemplateOpenerMain);
         w->树型框_模块名称->open_item(3);
         w->树型框_模块名称->set_current_item(4);
         w->编辑框1->setText("乙肝");
         return w;
       },
       [](QWidget& w) {
         // Item 4 is already current after `open`, so the tree moves to 3 and back to 4 to have
         // the template chosen, and its reagents read, anew.
         platform::Tree& tree = *as<TemplateLinkWindow>(w).树型框_模块名称;
         tree.set_current_item(3);
         tree.set_current_item(4);
       },
       [](QWidget& w) -> std::vector<QObject*> {
         auto& t = as<TemplateLinkWindow>(w);
         // The candidate grid is a writer too; `press` double-clicks its first data row instead of
         // clicking it.
         return {t.toolbar_button(0), t.toolbar_button(1), t.toolbar_button(2), t.高级表格_侯选};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<QWidget> w = c.open();
    const std::vector<QObject*> writers = c.writers(*w);
    // Without this check, a control that was off from the start would pass the later "off" check
    // and prove nothing.
    for (QObject* writer : writers) EXPECT_TRUE(enabled(writer)) << writer->objectName().toStdString();
    ASSERT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();

    // Renaming makes the read fail while the rows stay intact, so the same table can be put back
    // for the second read.
    exec_ok(db(), QString("ALTER TABLE %1 RENAME TO gone").arg(c.table));
    c.read(*w);
    expect_read_failure_said();
    // The table returns before the controls are pressed. A press that got through could then
    // really write, and the comparison would show it; with the table still away the write would
    // merely fail.
    exec_ok(db(), QString("ALTER TABLE gone RENAME TO %1").arg(c.table));

    const std::vector<QString> before = stored();
    for (QObject* writer : writers) {
      EXPECT_FALSE(enabled(writer)) << writer->objectName().toStdString();
      press(writer);
    }
    // A control that is off must also stay silent. This relies on `expect_read_failure_said`
    // having taken the read's own message off the list.
    EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
    desktop->messages.clear();
    const std::vector<QString> after = stored();
    // Both snapshots follow the order of `kWrittenTables`, so the index also names the table that
    // changed.
    for (std::size_t t = 0; t < after.size(); ++t) EXPECT_EQ(after[t], before[t]) << kWrittenTables[t];

    // The same window reads again without being reopened, so the failed state has to be undone by
    // the read itself.
    c.read(*w);
    EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
    for (QObject* writer : writers) EXPECT_TRUE(enabled(writer)) << writer->objectName().toStdString();
  }
}

}  // namespace
