#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/session.h"
#include "catalogue/catalogue_events.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_data.h"
#include "catalogue/lookup_field_window.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace catalogue;

namespace {

// Fixture with an opener widget that holds the combo boxes of the main window and of the reagent
// editor, in two groups that refill independently.
class LookupWindowTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // These values outlive a single window, and the category last chosen is remembered in them, so
    // each test starts from a blank set.
    catalogue_values() = CatalogueValues{};
    // The opener: a main window whose pages hold the lookup lists, and the reagent editor's
    // two; each reloads all its lists when one of its categories changes, as they do.
    for (const Listed& l : kMainLists) new_combo(l.name);
    for (const Listed& l : kEditorLists) new_combo(l.name);
    // The opener is the connection's context object: when it is destroyed the connection goes too,
    // and the lambda is not called with a dead fixture.
    QObject::connect(&catalogue_events(), &CatalogueEvents::lookup_values_changed, &opener, [this](int category) {
      reload(kMainLists, category, true);
      reload(kEditorLists, category, false);
    });
  }
  struct Listed {
    const char* name;
    int category;
  };
  // The main window's lists carry the value's key with each item; the editor's lists, below, carry
  // the text alone.
  static constexpr Listed kMainLists[] = {
      {"组合框_存放地点", kStoragePlaces}, {"组合框_出库领取部门", kDepartments}, {"组合框_报损人员", kPersons}};
  static constexpr Listed kEditorLists[] = {{"组合框_试剂组别", kReagentGroups}, {"组合框_试剂单位", kUnits}};
  void new_combo(const char* name) {
    auto* combo = new platform::ComboBox(&opener);
    combo->setObjectName(QString::fromUtf8(name));
  }
  // A change in one category refills the whole group of lists if the group has that category, and
  // nothing otherwise. A new storage place, for example, also reloads departments and persons, but
  // leaves groups and units alone.
  template <std::size_t N>
  void reload(const Listed (&lists)[N], int category, bool with_keys) {
    if (std::none_of(std::begin(lists), std::end(lists), [&](const Listed& l) { return l.category == category; }))
      return;
    for (const Listed& l : lists) refill_lookup_combo(combo(l.name), lookup_values(db(), l.category), with_keys);
  }
  // Dereferences the search result unchecked, so the name has to be one of those listed in
  // kMainLists or kEditorLists.
  platform::ComboBox& combo(const char* name) {
    return *opener.findChild<platform::ComboBox*>(QString::fromUtf8(name));
  }
  // With with_values set, an item reads as text=key, which lets one comparison cover both.
  QStringList items(const char* name, bool with_values = false) {
    QStringList out;
    platform::ComboBox& c = combo(name);
    for (int i = 0; i < c.count(); ++i)
      out << (with_values ? c.item_text(i) + "=" + QString::number(c.item_value(i)) : c.item_text(i));
    return out;
  }
  int value(int category, const QString& text, int order) {
    return static_cast<int>(testing_support::StoreSeed(db()).lookup(category, text, order));
  }
  // Starts at row 1 because row 0 is the heading. Column 1 holds the text, column 0 the running
  // number.
  QStringList grid_texts(LookupFieldWindow& w) {
    QStringList out;
    for (int r = 1; r < w.高级表格1->row_count(); ++r) out << w.高级表格1->cell_text(r, 1);
    return out;
  }
  // A window opened as a page's button would open it.
  std::unique_ptr<LookupFieldWindow> open_on(int category, const QString& who = kLookupOpenerMain) {
    // Must come before the constructor, which is told nothing but its parent and finds the
    // category here.
    catalogue_values().lookup_category = category;
    catalogue_values().lookup_opener = who;
    return std::make_unique<LookupFieldWindow>(&opener);
  }

  // Parent of the windows the tests open. Their unique_ptrs end with the test body, before this
  // member is destroyed, so a window has left its parent by then and is not deleted twice.
  QWidget opener;
};

TEST_F(LookupWindowTest, AddingAStoragePlaceRefillsTheOpenersListAtOnce) {
  const int cold = value(kStoragePlaces, "冷藏柜", 1);
  const int lab = value(kDepartments, "生化室", 2);
  // Filled by hand with one item and selected, to see later that the refill keeps the user's
  // choice.
  combo("组合框_存放地点").add_item("冷藏柜", cold);
  combo("组合框_存放地点").set_current_index(0);

  // Runs in place of the user while the dialog is open. The cast to a reference throws if some
  // other dialog turns up.
  desktop->modal_handlers.push_back([](QDialog& d) {
    auto& w = dynamic_cast<LookupFieldWindow&>(d);
    EXPECT_EQ(w.lookup_field_name(), "存放地点");
    EXPECT_EQ(w.标签_编辑提示信息->text(), "当前编辑字段： 存放地点");
    w.编辑框_信息操作框->setText("冷冻柜");
    w.按钮_添加记录->click();
  });
  ASSERT_TRUE(open_lookup_field_window(&opener, kStoragePlaces, kLookupOpenerMain));
  // An empty queue proves that the dialog was really shown and took the handler.
  ASSERT_TRUE(desktop->modal_handlers.empty());

  const int frozen = db().scalar("SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE 内容 = '冷冻柜'").toInt();
  EXPECT_EQ(items("组合框_存放地点", true),
            QStringList({"冷藏柜=" + QString::number(cold), "冷冻柜=" + QString::number(frozen)}));
  EXPECT_EQ(combo("组合框_存放地点").currentText(), "冷藏柜");  // the choice on the page stays
  // This list was empty until now; it was filled because it shares a group with the storage
  // places.
  EXPECT_EQ(items("组合框_出库领取部门", true), QStringList({"生化室=" + QString::number(lab)}));
  EXPECT_TRUE(items("组合框_试剂组别").isEmpty());  // the editor's lists are not the main window's
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "〖存放地点〗添加成功！");
  EXPECT_EQ(desktop->messages[0].title, "信息：");
  EXPECT_EQ(desktop->messages[0].flags, 0);
  // The category stays behind after closing, which is what the menu entry relies on when it
  // reopens the window.
  EXPECT_EQ(catalogue_values().lookup_category, kStoragePlaces);
}

TEST_F(LookupWindowTest, TheEditorsGroupAndUnitListsAreRefilledWithTextsOnly) {
  value(kReagentGroups, "生化", 1);
  value(kUnits, "盒", 2);
  value(kStoragePlaces, "冷藏柜", 3);
  // Opened for units, yet the group list is filled as well, since both belong to the editor. The
  // =0 after each item means that no key was stored with it.
  auto w = open_on(kUnits, kLookupOpenerReagentEditor);
  w->编辑框_信息操作框->setText("瓶");
  w->按钮_添加记录->click();
  EXPECT_EQ(items("组合框_试剂单位", true), QStringList({"盒=0", "瓶=0"}));
  EXPECT_EQ(items("组合框_试剂组别"), QStringList({"生化"}));
  EXPECT_TRUE(items("组合框_存放地点").isEmpty());
}

TEST_F(LookupWindowTest, OpeningIsRefusedWithoutTheRight) {
  // Switches off the first right and leaves the other 32 on, so the refusal depends on that one
  // position.
  core::session().current_permission_text = "0" + QString(32, '1');
  // Differs from the category asked for below, so a refusal that came after storing the request
  // would show.
  catalogue_values().lookup_category = 2;
  desktop->modal_handlers.push_back([](QDialog&) {});
  EXPECT_FALSE(open_lookup_field_window(&opener, kStoragePlaces, kLookupOpenerReagentEditor));
  EXPECT_EQ(desktop->modal_handlers.size(), 1u);
  desktop->modal_handlers.clear();  // the sentinel: no window may take it
  EXPECT_EQ(catalogue_values().lookup_category, 2);
  EXPECT_TRUE(catalogue_values().lookup_opener.isEmpty());
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
}

TEST_F(LookupWindowTest, TheMenuKeepsTheCategoryLastChosenByAButton) {
  value(kPersons, "张三", 1);
  // -2 is neither the root nor a category, so the first comparison also proves that the handler
  // ran.
  int selected = -2;
  auto remember = [&selected](QDialog& d) {
    selected = dynamic_cast<LookupFieldWindow&>(d).树型框_资料设置->current_item();
  };
  desktop->modal_handlers.push_back(remember);
  // kKeepLookupCategory asks for the category already stored. After the reset in SetUp there is
  // none, so the tree stands on its root, item 0; after a call with kPersons the same request
  // lands on persons.
  open_lookup_field_window(&opener, kKeepLookupCategory, kLookupOpenerMain);
  EXPECT_EQ(selected, 0);  // right after start: the root
  desktop->modal_handlers.push_back(remember);
  open_lookup_field_window(&opener, kPersons, kLookupOpenerMain);
  EXPECT_EQ(selected, kPersons);
  desktop->modal_handlers.push_back(remember);
  open_lookup_field_window(&opener, kKeepLookupCategory, kLookupOpenerMain);
  EXPECT_EQ(selected, kPersons);
}

TEST_F(LookupWindowTest, WithTheRootCurrentAddingIsRefusedAndNoCategoryIsMade) {
  auto w = open_on(0);
  EXPECT_EQ(w->树型框_资料设置->item_caption(0), "试剂基础信息设置");
  // The root plus the five categories.
  EXPECT_EQ(w->树型框_资料设置->count_items(), 6);
  w->编辑框_信息操作框->setText("新字段");
  w->按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "请先在左侧选择要添加记录的字段！");
  // Just the category rows are there: with the root current the text had no category to go under,
  // and it must not become one.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂基础设置").toInt(), 5);

  // Choosing the root after a category leaves that category's rows, and they still act as its.
  value(kReagentGroups, "生化", 1);
  db().exec("INSERT INTO 试剂信息表 (试剂名称, 组别) VALUES ('甲', '生化')");
  w->树型框_资料设置->set_current_item(kReagentGroups);
  w->树型框_资料设置->set_current_item(0);
  EXPECT_EQ(grid_texts(*w), QStringList({"生化"}));
  // The rename below reaches the reagent's 组别, which happens for groups alone, so the rows were
  // still treated as groups although the root is current.
  w->高级表格1->select_cell(1, 1);
  w->编辑框_信息操作框->setText("生化组");
  w->按钮_修改记录->click();
  EXPECT_EQ(db().scalar("SELECT 组别 FROM 试剂信息表").toString(), "生化组");
  EXPECT_EQ(grid_texts(*w), QStringList({"生化组"}));
}

TEST_F(LookupWindowTest, WithNoValueRowCurrentModifyDeleteAndMovesActOnNothing) {
  value(kStoragePlaces, "冷藏柜", 1);
  value(kStoragePlaces, "冷冻柜", 2);
  auto w = open_on(kStoragePlaces);
  // After opening, the heading row is current, so no value is chosen. All four buttons have to
  // notice this before they use a row.
  EXPECT_EQ(w->高级表格1->current_row(), 0);
  EXPECT_EQ(w->高级表格1->cell_text(0, 1), "存放地点");
  // The box only hints at the field: typing there gives the value alone.
  EXPECT_EQ(w->编辑框_信息操作框->text(), "");
  EXPECT_EQ(w->编辑框_信息操作框->placeholderText(), "存放地点");
  w->编辑框_信息操作框->insert("冷藏室");  // typed at the cursor
  EXPECT_EQ(w->编辑框_信息操作框->text(), "冷藏室");
  w->编辑框_信息操作框->clear();
  w->按钮_修改记录->click();
  w->按钮_删除记录->click();
  w->按钮_上移->click();
  w->按钮_下移->click();
  ASSERT_EQ(desktop->messages.size(), 4u);
  // The box is empty too, yet the message is the failed modification and not the request to fill
  // in a text: the missing row is noticed first.
  EXPECT_EQ(desktop->messages[0].text, "〖存放地点〗修改失败！");
  EXPECT_EQ(desktop->messages[0].title, "失败");
  EXPECT_EQ(desktop->messages[1].text, "请选择你要删除的存放地点!");
  EXPECT_EQ(desktop->messages[2].text, "请选择要移动的项目!");
  EXPECT_EQ(desktop->messages[2].title, "禾檀软件友情提示");
  EXPECT_EQ(desktop->messages[3].title, "禾檀软件友情提示：");
  EXPECT_EQ(grid_texts(*w), QStringList({"冷藏柜", "冷冻柜"}));
}

TEST_F(LookupWindowTest, ModifyRefusesADuplicateAndAnEmptyText) {
  value(kUnits, "盒", 1);
  value(kUnits, "瓶", 2);
  auto w = open_on(kUnits);
  w->高级表格1->select_cell(2, 1);
  // Selecting a row copies its text into the box, ready for editing.
  EXPECT_EQ(w->编辑框_信息操作框->text(), "瓶");
  w->编辑框_信息操作框->setText(" 盒");
  w->按钮_修改记录->click();
  // The blank in front is ignored for the comparison but quoted in the message as typed.
  EXPECT_EQ(desktop->last_message(), "列表中已有 【 盒】记录，请检查后再执行修改操作！");
  w->编辑框_信息操作框->clear();
  w->按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "请在信息操作框中填写相关内容！");
  EXPECT_EQ(grid_texts(*w), QStringList({"盒", "瓶"}));
}

TEST_F(LookupWindowTest, ATextLongerThanItsColumnsHoldIsCutInTheBox) {
  value(kPersons, "张三", 1);
  auto w = open_on(kPersons);
  // A person's name is copied into 记录人, which holds ten characters.
  w->编辑框_信息操作框->setText(QString(10000, QChar(u'长')));
  // The box cuts 10000 characters to ten by itself, so the add succeeds where
  // insert_lookup_value() would answer TooLong for the full text.
  EXPECT_EQ(w->编辑框_信息操作框->text(), QString(10, QChar(u'长')));
  w->按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "〖人员〗添加成功！");
  w->高级表格1->select_cell(1, 1);
  w->编辑框_信息操作框->setText(QString(11, QChar(u'短')));
  w->按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "〖人员〗修改成功！");
  // The first row is 张三 renamed with a text cut from eleven to ten; the second is the one added
  // before.
  EXPECT_EQ(grid_texts(*w), QStringList({QString(10, QChar(u'短')), QString(10, QChar(u'长'))}));
}

TEST_F(LookupWindowTest, DeletingAPlaceInUseIsRefusedAnUnusedOneAfterConfirmation) {
  value(kStoragePlaces, "冷藏柜", 1);
  value(kStoragePlaces, "冷冻柜", 2);
  value(kStoragePlaces, "常温架", 3);
  db().exec("INSERT INTO 试剂变动 (变动标志, 存放地点) VALUES ('1', '冷藏柜')");
  auto w = open_on(kStoragePlaces);

  // A place in use is refused at once: the single message is the refusal, and the question about
  // really deleting is not asked.
  w->高级表格1->select_cell(1, 1);
  w->按钮_删除记录->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "存放地点[冷藏柜]已被使用,不能删除!");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");

  w->高级表格1->select_cell(2, 1);
  // Answers the next question with cancel. All three rows must then still be in the grid.
  desktop->message_answers = {platform::kAnswerCancel};
  w->按钮_删除记录->click();
  EXPECT_EQ(desktop->last_message(), "您真的要删除〖存放地点〗--〖冷冻柜〗记录吗？");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning | platform::kOkCancel);
  EXPECT_EQ(grid_texts(*w).size(), 3);

  // No answer is queued this time and the deletion goes through, so the scripted desktop agrees by
  // default.
  w->高级表格1->select_cell(2, 1);
  w->按钮_删除记录->click();
  EXPECT_EQ(desktop->last_message(), "〖存放地点〗删除成功！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀友情提示");
  EXPECT_EQ(grid_texts(*w), QStringList({"冷藏柜", "常温架"}));
  EXPECT_EQ(items("组合框_存放地点"), QStringList({"冷藏柜", "常温架"}));
  // Sorted by descending ID and read as a scalar, this is the newest log entry.
  EXPECT_EQ(db().scalar("SELECT 操作事项 FROM 用户操作信息 ORDER BY ID DESC").toString(),
            "删除了〖存放地点〗中的[冷冻柜]信息");
}

TEST_F(LookupWindowTest, MovesShiftTheValueAndStopAtTheEnds) {
  value(kDepartments, "甲", 1);
  value(kDepartments, "乙", 2);
  value(kDepartments, "丙", 3);
  auto w = open_on(kDepartments);
  // Selects column 0, the running number: the buttons go by the current row, not by the cell.
  w->高级表格1->select_cell(1, 0);
  w->按钮_上移->click();
  EXPECT_EQ(desktop->last_message(), "〖甲〗为第一条记录,不能进行上移操作!");
  w->按钮_下移->click();
  EXPECT_EQ(grid_texts(*w), QStringList({"乙", "甲", "丙"}));
  // The selection follows the moved value from row 1 to row 2, so repeated clicks keep moving 甲.
  // The list goes from 甲乙丙 to 乙甲丙, then to 乙丙甲, where the third click is refused.
  EXPECT_EQ(w->高级表格1->current_row(), 2);
  EXPECT_EQ(w->编辑框_信息操作框->text(), "甲");
  EXPECT_EQ(w->高级表格1->cell_text(1, 0), "1");  // the running number stays with its place
  w->按钮_下移->click();
  w->按钮_下移->click();
  EXPECT_EQ(desktop->last_message(), "〖甲〗为最后一条记录,不能进行下移操作!");
  QStringList stored;
  // Read from the database, to show that the new sequence was stored and not just drawn in the
  // grid.
  for (const LookupValue& v : lookup_values(db(), kDepartments)) stored << v.text;
  EXPECT_EQ(stored, QStringList({"乙", "丙", "甲"}));
  EXPECT_TRUE(items("组合框_出库领取部门").isEmpty());  // moves leave the opener's lists alone
}

TEST_F(LookupWindowTest, RenamingAGroupRenamesItsReagentsAndTheEditorsList) {
  value(kReagentGroups, "生化", 1);
  value(kReagentGroups, "免疫", 2);
  db().exec("INSERT INTO 试剂信息表 (试剂名称, 组别) VALUES ('甲', '生化'), ('乙', '生化'), ('丙', '免疫')");
  auto w = open_on(kReagentGroups, kLookupOpenerReagentEditor);
  w->高级表格1->select_cell(1, 1);
  w->编辑框_信息操作框->setText("生化组");
  w->按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "〖试剂组别〗修改成功！");
  EXPECT_EQ(desktop->messages.back().title, "成功");
  // Both reagents of the renamed group follow; the third stays in 免疫.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂信息表 WHERE 组别 = '生化组'").toInt(), 2);
  // The opener's list shows the new name in the old place, without being reopened.
  EXPECT_EQ(items("组合框_试剂组别"), QStringList({"生化组", "免疫"}));
  EXPECT_EQ(grid_texts(*w), QStringList({"生化组", "免疫"}));
}

}  // namespace
