// The catalogue's windows when their reads fail: the keeper is told, and an empty or unchanged
// list does not pass for what is stored.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "reagent_editor_test_support.h"

using namespace catalogue;
using namespace testing_support;

namespace {

class CatalogueReadFailureTest : public reagent_tests::ReagentEditorFixture {};

// Each list window opened on a table it cannot read says so, and lists nothing.
TEST_F(CatalogueReadFailureTest, AListWindowOnATableThatCannotBeReadSaysSo) {
  catalogue_values() = CatalogueValues{};
  QWidget opener;
  struct Case {
    const char* table;
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<int(QDialog&)> rows;  // what the window lists
  };
  const Case cases[] = {
      {"供应商", [] { return std::make_unique<PartnerWindow>(PartnerMode::Supplier); },
       [](QDialog& w) { return static_cast<PartnerWindow&>(w).树型框1->count_items() - 1; }},
      {"厂商", [] { return std::make_unique<PartnerWindow>(PartnerMode::Manufacturer); },
       [](QDialog& w) { return static_cast<PartnerWindow&>(w).树型框1->count_items() - 1; }},
      {"试剂基础设置",
       [&] {
         catalogue_values().lookup_category = kReagentGroups;
         catalogue_values().lookup_opener = kLookupOpenerMain;
         return std::make_unique<LookupFieldWindow>(&opener);
       },
       [](QDialog& w) { return static_cast<LookupFieldWindow&>(w).高级表格1->row_count() - 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    exec_ok(db(), QString("ALTER TABLE %1 RENAME TO gone").arg(c.table));
    const std::unique_ptr<QDialog> w = c.open();
    expect_read_failure_said();
    EXPECT_LE(c.rows(*w), 0);
    exec_ok(db(), QString("ALTER TABLE gone RENAME TO %1").arg(c.table));
  }
}

// The reagent list that cannot be read keeps the rows and caption shown: they are what was read.
TEST_F(CatalogueReadFailureTest, AReagentListThatCannotBeReadKeepsTheListShownAndSaysSo) {
  seed("总蛋白", "生化");
  seed("血清铁", "血清");
  auto w = open_editor();
  ASSERT_TRUE(desktop->messages.empty());
  w->树型框_试剂信息->set_current_item(tree_item(*w, "生化"));
  ASSERT_EQ(listed_names(*w), QStringList{"总蛋白"});
  const QString caption = w->标签_查询信息显示->text();

  exec_ok(db(), "ALTER TABLE 试剂信息表 RENAME TO 试剂信息表_gone");
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"another group", [&] { w->树型框_试剂信息->set_current_item(tree_item(*w, "血清")); }},
      {"expired certificates", [&] { w->超级按钮_检索过期证书->click(); }},
      {"the tree's groups", [&] { w->fill_reagent_tree(); }},
  };
  for (const auto& [what, act] : actions) {
    SCOPED_TRACE(what);
    act();
    expect_read_failure_said();
    EXPECT_EQ(listed_names(*w), QStringList{"总蛋白"});
    EXPECT_EQ(w->标签_查询信息显示->text(), caption);
  }
}

// A reagent that could not be read holds its saves off; a group without reagents shows none
// whose fields could be saved over, and a new one may be added there.
TEST_F(CatalogueReadFailureTest, AGroupWithoutReagentsAfterAFailedReadTakesANewReagent) {
  seed("总蛋白", "生化");
  seed("白蛋白", "生化");
  auto w = open_editor();
  w->树型框_试剂信息->set_current_item(tree_item(*w, "生化"));
  ASSERT_EQ(w->高级表格_试剂信息->row_count(), 3);
  exec_ok(db(), "ALTER TABLE 试剂信息表 RENAME TO 试剂信息表_gone");
  w->高级表格_试剂信息->select_cell(w->高级表格_试剂信息->current_row() == 1 ? 2 : 1, 1);
  expect_read_failure_said();
  EXPECT_FALSE(w->超级按钮_添加记录->isEnabled());
  exec_ok(db(), "ALTER TABLE 试剂信息表_gone RENAME TO 试剂信息表");

  w->树型框_试剂信息->set_current_item(tree_item(*w, "血清"));
  ASSERT_EQ(w->高级表格_试剂信息->row_count(), 1);
  EXPECT_TRUE(w->超级按钮_添加记录->isEnabled());
  w->超级按钮_添加记录->click();
  EXPECT_EQ(w->超级按钮_添加记录->text(), "保存新增");
  EXPECT_TRUE(desktop->messages.empty());
}

}  // namespace
