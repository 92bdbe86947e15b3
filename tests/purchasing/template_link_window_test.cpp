// The purchase templates window as a user works it: creating a template, linking reagents,
// editing tests per person, and renaming and deleting under the owner rule.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/template_link_window.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using purchasing::TemplateLinkWindow;

namespace {

// Drives the real window through its buttons, grids and search box. The fixture's desktop supplies
// the queued answers to prompts and keeps the messages shown.
class TemplateLinkWindowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    // The window offers received reagents as candidates, so each of the four needs a receipt
    // before it can be linked.
    for (const int reagent : {kHepatitisB, kHepatitisC, kGlucose, kHiv})
      seed.receive({.reagent = reagent, .supplier = kSupplierJia, .quantity = 2, .price = 5});
    // The acting users' rows: every write looks for the acting user's.
    seed.user({.name = "张三", .id = 2});
    seed.user({.name = "李四", .id = 3});
    as("张三", "2");
  }
  // Switches the acting user in the session. A window that is already open goes by the new user at
  // its next action, which is how the owner rule is tested without building a second window.
  void as(const QString& name, const QString& id) {
    core::session().current_user_name = name;
    core::session().current_user_id = id;
  }
  // Flattens the tree into one list in item order, children included. The item numbers used in the
  // tests are positions in this list.
  static QStringList captions(const platform::Tree& tree) {
    QStringList out;
    for (int i = 0; i < tree.count_items(); ++i) out << tree.item_caption(i);
    return out;
  }
  // Reads from row 1 because row 0 is the header. A grid with four reagents therefore has a row
  // count of 5.
  static QStringList column(const platform::Grid& grid, int c) {
    QStringList out;
    for (int r = 1; r < grid.row_count(); ++r) out << grid.cell_text(r, c);
    return out;
  }
  // Finds a reagent by the name in column 2. It returns 0, the header row, when the name is not
  // listed, so a result of 0 is never a reagent.
  static int row_of(const platform::Grid& grid, const QString& name) {
    for (int r = 1; r < grid.row_count(); ++r)
      if (grid.cell_text(r, 2) == name) return r;
    return 0;
  }
  int links_stored() { return db().scalar("SELECT COUNT(*) FROM 关联").toInt(); }
};

TEST_F(TemplateLinkWindowTest, ACustomTemplateIsMadeLinkedEditedRenamedAndDeleted) {
  TemplateLinkWindow w(purchasing::kTemplateOpenerMain);
  ASSERT_TRUE(w.connected());
  platform::Tree& tree = *w.树型框_模块名称;
  platform::Grid& links = *w.高级表格_模块关联试剂;
  platform::Grid& candidates = *w.高级表格_侯选;
  // A kind that has not been read yet holds one placeholder child, 正在读取..... Item 0 is the root, 1
  // and 3 are the kinds, 2 and 4 their placeholders.
  EXPECT_EQ(captions(tree), QStringList({"采购订单模块", "按体检人数采购模块", "正在读取....", "自定义采购模块",
                                         "正在读取...."}));
  EXPECT_EQ(tree.current_item(), 1);

  // A template is made under a kind, never under the root.
  tree.set_current_item(0);
  w.toolbar_button(0)->trigger();
  EXPECT_EQ(desktop->last_message(), "请在左侧列表中选择模块类型！");
  tree.set_current_item(3);
  // The answer must be queued before the button is triggered, because the prompt is asked and
  // answered inside the trigger call.
  desktop->input_answers.push_back(QStringLiteral("入职体检"));
  w.toolbar_button(0)->trigger();
  // The new template stands at 4, directly below its kind at 3, where the placeholder was. It is
  // also chosen at once, so reagents can be linked without another click.
  ASSERT_EQ(tree.item_caption(4), "入职体检");
  EXPECT_EQ(tree.current_item(), 4);
  // The stored kind is the short 自定义, not the caption 自定义采购模块 shown in the tree.
  EXPECT_EQ(db().scalar("SELECT 生成人员 FROM 模块名称 WHERE 名称 = '入职体检' AND 模块类型 = '自定义'"), "张三");
  EXPECT_EQ(w.标签_提示信息->text(), "  [入职体检]已关联了0种试剂。");
  desktop->input_answers.push_back(QStringLiteral("入职体检"));
  w.toolbar_button(0)->trigger();
  EXPECT_EQ(desktop->last_message(), "模块名称为[ 入职体检 ]模块已存在，不能重复添加！");

  // Three reagents are linked from the search; each link empties the box and lists the whole set.
  w.编辑框1->setText(QStringLiteral("肝"));
  EXPECT_EQ(column(candidates, 2), QStringList({"丙肝抗体", "乙肝表面抗原"}));
  // Emitting the signal stands for the user's double click. Row 1 is 丙肝抗体, the first of the two
  // matches.
  emit candidates.double_clicked(1, 2);
  EXPECT_EQ(w.编辑框1->text(), "");
  EXPECT_EQ(candidates.row_count(), 5);
  for (const char* name : {"血糖试剂", "HIV抗体"}) emit candidates.double_clicked(row_of(candidates, name), 2);
  emit candidates.double_clicked(row_of(candidates, "血糖试剂"), 2);
  EXPECT_EQ(desktop->last_message(), "试剂[血糖试剂]已被关联不能重复添加！");
  // The links stand in the order they were made, not in the pinyin order of the candidates. The
  // refused repeat added no row.
  EXPECT_EQ(column(links, 2), QStringList({"丙肝抗体", "血糖试剂", "HIV抗体"}));
  EXPECT_EQ(column(links, 6), QStringList({"1", "1", "1"}));
  EXPECT_EQ(w.标签_提示信息->text(), "  [入职体检]已关联了3种试剂，双击下表中的试剂可以解除关联。");

  // Tests per person: a whole number of at least 1 is stored; anything else puts the stored one back.
  emit links.double_clicked(1, 6);
  EXPECT_TRUE(links.editable());
  // The first edit stores 4, so the refused ones after it must bring back 4 and not the initial 1.
  // The last edit aims at the name column: the name returns and the stored tests stay as they are.
  const struct {
    int column;
    const char* typed;
    const char* shown;
    int stored;
  } edits[] = {{6, "4", "4", 4}, {6, "0", "4", 4}, {6, "2.5", "4", 4}, {2, "改名", "丙肝抗体", 4}};
  for (const auto& e : edits) {
    links.put_cell(1, e.column, e.typed);
    emit links.cell_edited(1, e.column);
    EXPECT_EQ(links.cell_text(1, e.column), e.shown) << e.typed;
    // Column 8 of the links grid holds the key of the link, which leads to the stored row.
    EXPECT_EQ(db().scalar("SELECT 测试 FROM 关联 WHERE ID = ?", {links.cell_text(1, 8)}).toInt(), e.stored);
  }

  // A removal asks first and the count follows.
  desktop->message_answers.push_back(platform::kAnswerYes);
  // The column decides what a double click does: on the tests in column 6 it opens the cell for
  // editing, on the name in column 2 it removes the link. The answer to the question was queued
  // beforehand.
  emit links.double_clicked(2, 2);
  EXPECT_FALSE(links.editable());
  EXPECT_EQ(desktop->last_message(), "试剂名称[血糖试剂]从[入职体检]中删除成功！");
  EXPECT_EQ(column(links, 2), QStringList({"丙肝抗体", "HIV抗体"}));
  EXPECT_EQ(w.标签_提示信息->text(), "  [入职体检]已关联了2种试剂。");

  // Another user may neither rename nor delete it.
  as("李四", "3");
  // Button 0 creates, button 1 renames and button 2 deletes.
  w.toolbar_button(1)->trigger();
  EXPECT_EQ(desktop->messages.back().text, "模块〖入职体检〗由[ 张三 ]生成,只有[ 管理员 ]或者[ 本人 ]才能修改模块名称");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
  w.toolbar_button(2)->trigger();
  EXPECT_EQ(desktop->last_message(), "模块〖入职体检〗由[ 张三 ]生成,只有[ 管理员 ]或者[ 本人 ]才能删除采购模块!");
  // The owner rule already applies when editing starts. The removal above had left the grid
  // read-only, and this double click must not open it.
  emit links.double_clicked(1, 6);
  EXPECT_FALSE(links.editable());
  EXPECT_EQ(links_stored(), 2);

  as("张三", "2");
  desktop->input_answers.push_back(QStringLiteral("年度体检"));
  w.toolbar_button(1)->trigger();
  EXPECT_EQ(desktop->last_message(), "模块名称修改成功！");
  EXPECT_EQ(tree.item_caption(4), "年度体检");
  // Deleting asks for confirmation, so a Yes is queued; the renaming above needed only the new
  // name.
  desktop->message_answers.push_back(platform::kAnswerYes);
  w.toolbar_button(2)->trigger();
  EXPECT_EQ(desktop->last_message(), "模块名称[年度体检]删除成功!");
  EXPECT_EQ(links_stored(), 0);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 模块名称").toInt(), 0);
  // The tree is back to its five items from the start, with the first kind chosen.
  EXPECT_EQ(tree.count_items(), 5);
  EXPECT_EQ(tree.current_item(), 1);

  // With a kind chosen there is nothing to rename or delete.
  w.toolbar_button(2)->trigger();
  EXPECT_EQ(desktop->last_message(), "请在左侧列表中选择具体的模块名称！");
  // The search needs a chosen template, because the candidates depend on it. With a kind selected,
  // typing brings a message.
  w.编辑框1->setText(QStringLiteral("x"));
  EXPECT_EQ(desktop->last_message(), "请在左侧列表中选择具体的模块名称才能检索试剂!");
}

TEST_F(TemplateLinkWindowTest, TheDepartmentSeesItsKindAndAnUnknownOpenerNothing) {
  // The department name must be set before the window is built, because the caption of the root is
  // made from it.
  core::session().current_department_name = QStringLiteral("检验科");
  // The department's kind offers counted reagents, which need tests per package. Only 血糖试剂 is
  // given them here.
  exec_ok(db(), "UPDATE 试剂信息表 SET 测试 = 50 WHERE 试剂ID = ?", {kGlucose});
  // The creator is someone other than the acting user 张三, so the link attempted below is refused.
  ASSERT_EQ(purchasing::create_template(db(), purchasing::kDepartmentTemplate, "门诊", {"王五", false}).status,
            purchasing::TemplateWrite::Done);
  TemplateLinkWindow w(purchasing::kTemplateOpenerDepartment);
  platform::Tree& tree = *w.树型框_模块名称;
  // Opening the kind reads its templates and puts them in place of the placeholder. The selection
  // stays on the kind.
  tree.open_item(1);
  EXPECT_EQ(captions(tree), QStringList({"检验科采购订单模块", "部门自定义模块", "门诊"}));
  EXPECT_EQ(tree.current_item(), 1);
  tree.set_current_item(2);
  w.编辑框1->setText(QStringLiteral("xt"));
  EXPECT_EQ(column(*w.高级表格_侯选, 2), QStringList({"血糖试剂"}));
  emit w.高级表格_侯选->double_clicked(1, 2);
  EXPECT_EQ(desktop->last_message(),
            "模块〖门诊〗由[ 王五 ]生成,只有[ 管理员 ]或者[ 本人 ]才能对模块的试剂信息进行增加!");
  EXPECT_EQ(links_stored(), 0);

  // An unknown opener gets an empty tree, without even a root item.
  TemplateLinkWindow other(QStringLiteral("其他"));
  EXPECT_EQ(other.树型框_模块名称->count_items(), 0);
}

}  // namespace
