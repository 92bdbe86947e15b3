/*
 * Drives the reagent editor window as a user would, by clicks, key strokes and picked rows, and
 * compares its widgets with the database and the operation log. The fixture's desktop object
 * stands in for the user in dialogs: a test queues answers for questions, inputs, file choices and
 * modal windows before the click that needs them, then reads the recorded messages. A question
 * without a queued answer is taken as confirmed, so most tests queue only refusals. Since edits
 * reach the database only through a save, tests check the boxes and the stored columns separately.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "core/installation.h"
#include "core/session.h"
#include "platform/ini_file.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/catalogue_events.h"
#include "catalogue/lookup_data.h"
#include "platform/barcode_control.h"
#include "platform/colours.h"
#include "platform/date_box.h"
#include "platform/password_hash.h"
#include "reagent_editor_test_support.h"

using namespace catalogue;
using reagent_tests::ReagentEditorFixture;

namespace {

class ReagentEditorWindowTest : public ReagentEditorFixture {
 protected:
  // Fills the add state's fields the way a user would and saves.
  void add_through_window(ReagentEditorWindow& w, const QString& name, const QString& unit) {
    // One button does both steps: the first click enters the add state and fills in a fresh
    // barcode, the second one saves. Its caption tells which state the window is in.
    w.超级按钮_添加记录->click();
    ASSERT_EQ(w.超级按钮_添加记录->text(), "保存新增");
    // The box holds twelve digits; the check digit has a box of its own.
    ASSERT_EQ(w.编辑框_条形码->text().size(), 12);
    w.编辑框_试剂名称->setText(name);
    w.编辑框_试题规格->setText("2x50mL");
    choose(w.组合框_试剂单位, unit);
    choose(w.组合框_生产厂家, "罗氏");
    w.编辑框_库存下限->setText("1");
    w.编辑框_库存上限->setText("10");
    w.超级按钮_添加记录->click();
  }
};

TEST_F(ReagentEditorWindowTest, NewUserAddsThreeReagentsInTwoGroupsFindsAndCopiesOne) {
  // Counts the notices sent to the rest of the program, one for each successful add.
  QSignalSpy changed(&catalogue_events(), &CatalogueEvents::reagents_changed);
  auto w = open_editor();
  EXPECT_EQ(w->windowTitle(), "试剂信息编辑");
  EXPECT_EQ(w->树型框_试剂信息->item_caption(0), "全部试剂[0]");
  EXPECT_EQ(w->树型框_试剂信息->current_item(), 1);  // the first group is listed

  add_through_window(*w, "总蛋白", "盒");
  EXPECT_EQ(desktop->last_message(), "试剂〖总蛋白〗添加成功！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示：");
  EXPECT_EQ(last_log(), "试剂编辑|新增[总蛋白]试剂信息");
  EXPECT_EQ(w->超级按钮_添加记录->text(), "新增记录");
  add_through_window(*w, "白蛋白", "瓶");
  // No group is chosen by hand in the helper, so moving the tree to another group decides where
  // the next reagent goes.
  w->树型框_试剂信息->set_current_item(tree_item(*w, "血清"));
  add_through_window(*w, "乙肝表面抗原", "盒");
  EXPECT_EQ(changed.count(), 3);

  // The group followed the chosen tree item; the new rows are listed and counted.
  EXPECT_EQ(column(id_of("总蛋白"), "组别"), "生化");
  EXPECT_EQ(column(id_of("白蛋白"), "单位"), "瓶");
  EXPECT_EQ(column(id_of("乙肝表面抗原"), "组别"), "血清");
  EXPECT_EQ(column(id_of("总蛋白"), "拼音代码"), "ZDB");
  EXPECT_EQ(column(id_of("总蛋白"), "厂商ID").toLongLong(), roche);
  EXPECT_EQ(column(id_of("总蛋白"), "证书效期"), "2019-03-11 00:00:00");  // two years ahead
  // The list shows the group of the last add only, though three reagents now exist.
  EXPECT_EQ(listed_names(*w), QStringList{"乙肝表面抗原"});
  EXPECT_EQ(w->高级表格_试剂信息->current_row(), 1);
  EXPECT_EQ(w->树型框_试剂信息->item_caption(0), "全部试剂[3]");
  EXPECT_EQ(w->树型框_试剂信息->item_caption(tree_item(*w, "生化")), "生化[2]");
  QSet<QString> barcodes;
  for (const char* name : {"总蛋白", "白蛋白", "乙肝表面抗原"}) {
    const QString code = column(id_of(name), "条形码");
    EXPECT_TRUE(code.startsWith("9625168") && platform::is_valid_ean13(code)) << code.toStdString();
    barcodes.insert(code);
  }
  EXPECT_EQ(barcodes.size(), 3);

  // Find by pinyin code, then by barcode digits, over all reagents.
  w->树型框_试剂信息->set_current_item(0);
  QTest::keyClicks(w->编辑框_拼音检索, "ygbm");
  EXPECT_EQ(listed_names(*w), QStringList{"乙肝表面抗原"});
  EXPECT_EQ(w->标签_查询信息显示->text(), "〖全部试剂[3]〗共有1试剂信息。");
  const QString albumin_code = column(id_of("白蛋白"), "条形码");
  // Takes the last prefix digit and the five drawn digits, which shows that a search matches
  // inside the barcode. Another random number might contain the same digits, so the next check
  // asks for 白蛋白 among the results, not for it alone.
  w->编辑框_拼音检索->setText(albumin_code.mid(6, 6));
  EXPECT_TRUE(listed_names(*w).contains("白蛋白"));
  EXPECT_EQ(w->编辑框_试剂名称->text(), listed_names(*w).first());  // the first row is shown

  // Copy: the shown reagent becomes the start of a new one.
  w->编辑框_拼音检索->setText("ZDB");
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  w->超级按钮_复制试剂信息->click();
  EXPECT_EQ(w->编辑框_试剂名称->text(), "复制的 总蛋白");
  // FZD are the initials of the added 复制的, so the code was built anew from the changed name.
  EXPECT_TRUE(w->编辑框_拼音代码->text().startsWith("FZD"));
  EXPECT_EQ(w->超级按钮_添加记录->text(), "保存新增");
  EXPECT_EQ(w->编辑框_条形码->text().size(), 12);
  // The check digit is cut off because the box shows only twelve digits. A copy must get its own
  // number.
  EXPECT_NE(w->编辑框_条形码->text(), column(id_of("总蛋白"), "条形码").left(12));
  w->超级按钮_修改记录->click();  // refused in the add state
  EXPECT_EQ(desktop->last_message(), "你处于新增编辑状态，不能进行修改试剂信息操作，单击表项可以取消新增！");
  w->超级按钮_添加记录->click();
  EXPECT_EQ(desktop->last_message(), "试剂〖复制的 总蛋白〗添加成功！");
  const qint64 copy = id_of("复制的 总蛋白");
  ASSERT_GT(copy, 0);
  EXPECT_EQ(column(copy, "规格"), "2x50mL");
  EXPECT_EQ(column(copy, "组别"), "生化");
  EXPECT_TRUE(platform::is_valid_ean13(column(copy, "条形码")));
  // Three added reagents and the copy; the refused change has added nothing.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂信息表").toInt(), 4);
}

TEST_F(ReagentEditorWindowTest, SaveChecksComeInOrderAndNothingIsWrittenOnRefusal) {
  const qint64 other = seed("白蛋白", "生化", "9625168100006");
  seed("总蛋白", "生化", "9625168200003");
  auto w = open_editor();
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  struct Case {
    std::function<void(ReagentEditorWindow&)> change;
    QString message;
  };
  // Each change spoils one field of an otherwise valid reagent. Seeded reagents have an upper
  // limit of 10, so a lower limit of 11 breaks the order of the two. In the last case the typed
  // twelve digits only match the other reagent's number once the check digit 6 is added.
  const Case cases[] = {
      {[](auto& w) { w.编辑框_试剂名称->clear(); }, "请输入试剂名称才能进行〖修改记录〗操作!"},
      {[](auto& w) { w.编辑框_试题规格->clear(); }, "请输入试剂规格才能进行〖修改记录〗操作!"},
      {[](auto& w) { w.组合框_试剂单位->setEditText("不存在"); }, "请输入试剂单位才能进行〖修改记录〗操作!"},
      {[](auto& w) { w.编辑框_可测人数->setText("-1"); }, "可测次数不能为负数!"},
      {[](auto& w) { w.组合框_试剂组别->set_current_index(-1); }, "请输入试剂组别才能进行〖修改记录〗操作!"},
      {[](auto& w) { w.组合框_生产厂家->set_current_index(-1); }, "请输入试剂生产厂家才能进行〖修改记录〗操作!"},
      {[](auto& w) { w.编辑框_库存上限->clear(); }, "试剂库存上限值、下限值为必填项，否软件库存报警功能将失效!"},
      {[](auto& w) { w.编辑框_库存下限->setText("-1"); }, "试剂上下限值不能小于0,请重新输入!"},
      {[](auto& w) { w.编辑框_库存下限->setText("11"); }, "试剂上限值不能小于下限值,请重新输入!"},
      {[](auto& w) { w.编辑框_条形码->setText("962516810000"); }, "条码〖962516810000〗已被使用,请重新输入!"},
  };
  for (const Case& c : cases) {
    // Picking the row again reloads the fields, so the damage done by the case before does not
    // reach this one.
    ASSERT_TRUE(pick_row(*w, "总蛋白"));
    c.change(*w);
    w->超级按钮_修改记录->click();
    EXPECT_EQ(desktop->last_message(), c.message);
    // This title ends with a half-width colon, the one after a successful add with a full-width
    // colon. Texts are compared exactly, so the two must not be merged.
    EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
  }
  EXPECT_EQ(column(id_of("总蛋白"), "条形码"), "9625168200003");
  EXPECT_EQ(column(other, "条形码"), "9625168100006");

  // Equal limits, an empty test count and the reagent's own barcode pass.
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  // Equal to the seeded upper limit of 10: only a lower limit above the upper one is refused.
  w->编辑框_库存下限->setText("10");
  w->编辑框_可测人数->clear();
  w->编辑框_试剂名称->setText("总蛋白(新)");
  w->超级按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为[总蛋白]信息修改成功！");  // named as listed before
  EXPECT_EQ(last_log(), "试剂编辑|修改[总蛋白(新)]试剂信息");
  // The emptied test count is stored as 0.
  EXPECT_EQ(column(id_of("总蛋白(新)"), "测试"), "0");
  EXPECT_EQ(w->高级表格_试剂信息->cell_text(w->高级表格_试剂信息->current_row(), 1), "总蛋白(新)");
}

// A stored value may be missing from the lists on offer, or not fit its box. The window must show
// it, marked where needed, and a save of some other field must leave it as it was.
TEST_F(ReagentEditorWindowTest, SavingOtherFieldsKeepsStoredValuesTheListsDoNotHold) {
  const qint64 disabled_maker = db().insert("INSERT INTO 厂商 (名称, 拼音代码, 停用) VALUES ('雅培', 'YP', '已停用')");
  catalogue::Reagent r;
  r.name = "总蛋白";
  r.pinyin = "ZDB";
  r.spec = "100T";
  r.unit = "支";  // no longer a lookup value
  r.group = "生化";
  r.maker_id = disabled_maker;
  r.barcode = "ABC-1234567890X";  // typed by hand, not EAN-13, longer than the box
  r.upper_limit = 5;
  // Saved while 支 was a unit, which has left the list since (as the old program allowed).
  db().exec("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('4', '支', 90)");
  const qint64 id = add_reagent(db(), r).key;
  db().exec("DELETE FROM 试剂基础设置 WHERE FID = '4' AND 内容 = '支'");
  auto w = open_editor();
  ASSERT_EQ(listed_names(*w), QStringList{"总蛋白"});
  EXPECT_EQ(w->组合框_生产厂家->currentText(), "雅培(已停用)");
  EXPECT_EQ(w->组合框_试剂单位->currentText(), "支(不在列表中)");
  EXPECT_FALSE(w->日期框1->has_date());
  // The box shows the first 12 of the 15 characters.
  EXPECT_EQ(w->编辑框_条形码->text(), "ABC-12345678");

  // The barcode box stays untouched here, which is what lets the save keep the full stored text.
  w->编辑框_试题规格->setText("200T");
  w->超级按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为[总蛋白]信息修改成功！");
  EXPECT_EQ(column(id, "规格"), "200T");
  EXPECT_EQ(column(id, "厂商ID").toLongLong(), disabled_maker);
  EXPECT_EQ(column(id, "单位"), "支");
  EXPECT_EQ(column(id, "条形码"), "ABC-1234567890X");  // not cut down to what the box shows
  EXPECT_TRUE(db().scalar("SELECT 证书效期 IS NULL FROM 试剂信息表 WHERE 试剂ID = ?", {id}).toBool());

  // A changed barcode box is stored with its check digit.
  w->编辑框_条形码->setText("962516812345");
  // For 962516812345 the odd places add up to 26 and so do the even ones: 26 + 3 * 26 = 104, and 6
  // is missing to 110.
  EXPECT_EQ(w->编辑框_校验->text(), "6");
  w->超级按钮_修改记录->click();
  EXPECT_EQ(column(id, "条形码"), "9625168123456");
  EXPECT_EQ(w->高级表格_试剂信息->cell_text(1, 3), "9625168123456");
}

TEST_F(ReagentEditorWindowTest, UnusedReagentIsDeletedAndAReceivedOneIsRefused) {
  const qint64 received = seed("已入库", "生化");
  // A received quantity makes the reagent count as used, which rules out its deletion.
  db().exec("INSERT INTO 试剂变动 (变动标志, 试剂ID, 数量) VALUES ('1', ?, 5)", {received});
  seed("未使用", "生化");
  seed("乙肝", "血清");
  auto w = open_editor();
  ASSERT_EQ(w->树型框_试剂信息->item_caption(1), "生化[2]");

  ASSERT_TRUE(pick_row(*w, "已入库"));
  w->超级按钮_删除记录->click();
  // The question is the message before last, since the refusal follows it: use is checked only
  // after the user has confirmed.
  EXPECT_EQ(desktop->messages.at(desktop->messages.size() - 2).text, "你直的要删除〖已入库〗试剂信息吗？");
  EXPECT_EQ(desktop->messages.at(desktop->messages.size() - 2).title, "删除提示");
  EXPECT_EQ(desktop->last_message(), "〖已入库〗的试剂信息已被使用,不能对期进行删除操作！");
  EXPECT_GT(id_of("已入库"), 0);

  // Serves one question only. The first click is cancelled, and the second click below finds no
  // queued answer and goes through.
  desktop->message_answers = {platform::kAnswerCancel};
  ASSERT_TRUE(pick_row(*w, "未使用"));
  w->超级按钮_删除记录->click();
  EXPECT_GT(id_of("未使用"), 0);

  w->超级按钮_删除记录->click();
  EXPECT_EQ(desktop->last_message(), "〖未使用〗删除成功！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀友情提示");
  EXPECT_EQ(id_of("未使用"), 0);
  EXPECT_EQ(last_log(), "试剂编辑|删除[未使用]试剂信息");
  EXPECT_EQ(listed_names(*w), QStringList{"已入库"});
  EXPECT_EQ(w->高级表格_试剂信息->cell_text(1, 0), "1");
  // The total and the group both go down by one, so the captions are rebuilt after a delete.
  EXPECT_EQ(w->树型框_试剂信息->item_caption(0), "全部试剂[2]");
  EXPECT_EQ(w->树型框_试剂信息->item_caption(1), "生化[1]");
}

// The limit buttons act on the reagents in the list, here one group with a disabled reagent in it.
// The other group serves as a control and must keep its seeded values to the end.
TEST_F(ReagentEditorWindowTest, GroupLimitsAreSetInOneGo) {
  const qint64 a = seed("A试剂", "生化");
  const qint64 b = seed("B试剂", "生化", {}, "0");
  const qint64 other = seed("C试剂", "血清");
  auto w = open_editor();
  ASSERT_EQ(listed_names(*w).size(), 2);

  desktop->input_answers = {QString("2.5")};
  w->超级按钮_设置试剂下限->click();
  EXPECT_EQ(desktop->input_prompts.back(), "请输入你想设置的试剂下限值");
  EXPECT_EQ(desktop->messages.at(0).text, "所有试剂下限值将设置为:〖2.5〗,你确定本次操作吗?");
  EXPECT_EQ(desktop->last_message(), "试剂下限值设置成功!");
  EXPECT_EQ(last_log(), "试剂编辑|一键设置试剂下限");
  EXPECT_EQ(column(a, "下限"), "2.5");
  EXPECT_EQ(column(b, "下限"), "2.5");
  EXPECT_EQ(column(other, "下限"), "0");
  // The grid must show the new limits without a new search: column 9 is the lower limit, column 10
  // the upper one.
  EXPECT_EQ(w->高级表格_试剂信息->cell_text(2, 9), "2.5");

  desktop->input_answers = {QString("12.5")};
  w->超级按钮_设置试剂上限->click();
  EXPECT_EQ(column(a, "上限"), "12");  // whole numbers only
  EXPECT_EQ(w->高级表格_试剂信息->cell_text(1, 10), "12");

  // Refused after the input, so the 12 from the step before stays.
  desktop->input_answers = {QString("-3")};
  w->超级按钮_设置试剂上限->click();
  EXPECT_EQ(desktop->last_message(), "试剂上下限值不能小于0,请重新输入!");
  EXPECT_EQ(column(a, "上限"), "12");

  // The first click is answered with No and changes nothing; the second has no queued answer and
  // clears both limits.
  desktop->message_answers = {platform::kAnswerNo};
  w->超级按钮_一键取消上下限->click();
  EXPECT_EQ(column(a, "下限"), "2.5");
  w->超级按钮_一键取消上下限->click();
  EXPECT_EQ(desktop->last_message(), "你已成功取消试剂上下限报警设置!");
  EXPECT_EQ(column(a, "下限"), "0");
  EXPECT_EQ(column(b, "上限"), "0");
  EXPECT_EQ(column(other, "上限"), "10");

  // A list without reagents sets nothing, and says so.
  w->编辑框_拼音检索->setText("没有这种试剂");
  w->search_reagents_by_text();
  ASSERT_TRUE(listed_names(*w).empty());
  // Kept to show that the command on an empty list writes no log entry.
  const QString logged = last_log();
  w->超级按钮_一键取消上下限->click();
  EXPECT_EQ(desktop->last_message(), "列表中没有试剂，没有设置任何试剂的上下限！");
  EXPECT_EQ(last_log(), logged);
}

TEST_F(ReagentEditorWindowTest, AdministratorGivesAGroupBarcodesInBatch) {
  // The stored value is a hash, so the password has to be hashed for the later check to succeed.
  db().exec("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = 1", {platform::hash_password("pw")});
  std::vector<qint64> chemistry;
  for (const char* name : {"A试剂", "B试剂", "C试剂"}) chemistry.push_back(seed(name, "生化", "1234"));
  const qint64 other = seed("D试剂", "血清", "1234");
  auto w = open_editor();

  // The administrator is the row with key 1, not whoever is called 管理员.
  core::session().current_user_id = "2";
  w->超级按钮_批量定义条码->click();
  EXPECT_EQ(desktop->last_message(), "只有系统管理员才有[批量定义条码]这个权限！");
  // The right is checked before the password is asked for.
  EXPECT_TRUE(desktop->input_prompts.empty());
  core::session().current_user_id = "1";

  desktop->input_answers = {QString("wrong")};
  w->超级按钮_批量定义条码->click();
  EXPECT_EQ(desktop->last_message(), "密码不正确,批量定义条码信息失败，请重新输入验证密码!");
  // A wrong password leaves the old numbers in place.
  EXPECT_EQ(column(chemistry[0], "条形码"), "1234");

  desktop->input_answers = {QString("pw")};
  w->超级按钮_批量定义条码->click();
  EXPECT_EQ(desktop->input_prompts.back(), "请输入你的登陆密码:");
  EXPECT_EQ(desktop->last_message(), "〖生化[3]〗条码信息生成成功！共为3种试剂生成了条码。");
  EXPECT_EQ(last_log(), "试剂编辑|批量定义试剂条码信息");
  QSet<QString> codes;
  for (qint64 id : chemistry) {
    const QString code = column(id, "条形码");
    EXPECT_TRUE(code.startsWith("9625168") && platform::is_valid_ean13(code)) << code.toStdString();
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), 3);
  EXPECT_EQ(column(other, "条形码"), "1234");
  // Column 17 carries the reagent's key and column 3 its barcode, so each row is compared with its
  // own record whatever the order of the list.
  for (int row = 1; row <= 3; ++row) {
    const qint64 id = w->高级表格_试剂信息->cell_text(row, 17).toLongLong();
    EXPECT_EQ(w->高级表格_试剂信息->cell_text(row, 3), column(id, "条形码"));
  }
  // The shown reagent shows its new number.
  const qint64 shown = w->高级表格_试剂信息->cell_text(w->高级表格_试剂信息->current_row(), 17).toLongLong();
  // Twelve digits from one box and the check digit from the other make up the stored 13.
  EXPECT_EQ(w->编辑框_条形码->text() + w->编辑框_校验->text(), column(shown, "条形码"));
}

// Text typed into a combo box chooses nothing by itself. The offer functions either pick a
// matching entry without a word or ask whether to add the text as a new one; only then does the
// window have a chosen unit or manufacturer.
TEST_F(ReagentEditorWindowTest, TypedUnitIsPickedByItsBeginningOrOfferedForAdding) {
  seed("总蛋白", "生化");
  auto w = open_editor();
  w->组合框_试剂单位->setEditText("瓶");
  w->offer_new_unit();
  EXPECT_EQ(w->chosen_unit(), "瓶");
  EXPECT_TRUE(desktop->messages.empty());

  w->组合框_试剂单位->setEditText("支");
  w->offer_new_unit();
  // The question comes first, and with no answer queued it is confirmed, so the unit is added and
  // chosen at once.
  EXPECT_EQ(desktop->messages.at(0).text, "试剂单位中没有单位名称为[支]信息,是否将其添加到数据库中？");
  EXPECT_EQ(desktop->last_message(), "试剂单位〖支〗添加成功！");
  EXPECT_EQ(desktop->messages.back().title, "信息：");
  EXPECT_EQ(w->chosen_unit(), "支");

  // Covers the first offer only; the second offer for the same text is confirmed and creates the
  // manufacturer.
  desktop->message_answers = {platform::kAnswerNo};
  w->组合框_生产厂家->setEditText("新厂家");
  w->offer_new_maker();
  EXPECT_EQ(w->chosen_maker_id(), 0);  // typed, not chosen: a save refuses it
  EXPECT_EQ(w->组合框_生产厂家->currentText(), "新厂家");
  w->offer_new_maker();
  EXPECT_GT(w->chosen_maker_id(), 0);
  EXPECT_EQ(w->组合框_生产厂家->currentText(), "新厂家");
}

TEST_F(ReagentEditorWindowTest, EnterAndArrowsHopThroughTheFields) {
  auto w = open_editor();
  // A field counts as entered when its background has the highlight colour. The window is not
  // shown in this test, so the colour is checked and not the keyboard focus.
  auto lit = [](QWidget* field) {
    return platform::bgr_from_colour(field->palette().color(QPalette::Base)) == platform::kEntryHighlight;
  };
  QTest::keyClick(w->编辑框_试剂名称, Qt::Key_Return);
  EXPECT_TRUE(lit(w->编辑框_试题规格));
  EXPECT_FALSE(lit(w->编辑框_试剂名称));
  QTest::keyClick(w->编辑框_试题规格, Qt::Key_Right);
  EXPECT_TRUE(lit(w->编辑框_条形码));
  QTest::keyClick(w->编辑框_条形码, Qt::Key_Return);
  EXPECT_TRUE(lit(w->组合框_试剂单位));
  QTest::keyClick(w->组合框_试剂单位, Qt::Key_Return);  // Enter stays in a combo box
  EXPECT_TRUE(lit(w->组合框_试剂单位));
  QTest::keyClick(w->组合框_试剂单位, Qt::Key_Right);
  EXPECT_TRUE(lit(w->组合框_试剂组别));
  // The key goes straight to this box, wherever the highlight was before.
  QTest::keyClick(w->组合框_是否停用, Qt::Key_Left);
  EXPECT_TRUE(lit(w->编辑框_条形码));
  QTest::keyClick(w->编辑框_招标编码, Qt::Key_Return);  // into the date box, nothing painted
  for (QWidget* f : std::initializer_list<QWidget*>{w->编辑框_条形码, w->编辑框_招标编码, w->组合框_试剂组别})
    EXPECT_FALSE(lit(f));
}

// While a list is open it receives the keys, so the side arrows must close it, move to the
// neighbouring field and, on the way forward, take the highlighted item.
TEST_F(ReagentEditorWindowTest, TheSideArrowsLeaveTheOpenListOfUnitsGroupsAndMakers) {
  auto w = open_editor();
  w->show();
  // Focus can only be checked in an active window.
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  // A loop, because closing one popup may leave another one open.
  auto close_popups = [] {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  };
  struct Case {
    platform::ComboBox* combo;
    int key;
    QWidget* to;
    QString chosen;  // the highlighted item, taken on the way forward
  };
  // In the last case the arrow points back: the highlighted item is not taken, and the text stays
  // empty as it was reset.
  const Case cases[] = {
      {w->组合框_试剂单位, Qt::Key_Right, w->组合框_试剂组别, "瓶"},
      {w->组合框_试剂组别, Qt::Key_Right, w->组合框_生产厂家, "血清"},
      {w->组合框_生产厂家, Qt::Key_Right, w->编辑框_可测人数, "罗氏"},
      {w->组合框_试剂组别, Qt::Key_Left, w->组合框_试剂单位, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo->objectName().toStdString() + " " + std::to_string(c.key));
    close_popups();
    // Starts with nothing chosen, so the text checked at the end can only come from the key
    // stroke.
    c.combo->set_current_index(-1);
    c.combo->setFocus();
    c.combo->showPopup();
    QAbstractItemView* list = c.combo->view();
    ASSERT_TRUE(list->isVisible());
    // Highlights the last item without choosing it.
    list->setCurrentIndex(list->model()->index(c.combo->count() - 1, 0));
    // Sent to the list and not to the combo box, since the open list has the focus.
    QTest::keyClick(list, Qt::Key(c.key));
    EXPECT_FALSE(list->isVisible());
    // A combo box arrived at drops its own list down, which then holds the focus.
    auto* next_combo = qobject_cast<QComboBox*>(c.to);
    EXPECT_EQ(QApplication::focusWidget(), next_combo ? next_combo->view() : c.to);
    EXPECT_EQ(c.combo->currentText(), c.chosen);
  }
  close_popups();
}

TEST_F(ReagentEditorWindowTest, TestsAndLimitsTakeNumbersOnly) {
  auto w = open_editor();
  struct Case {
    QLineEdit* box;
    const char* typed;
    QString kept;
  };
  // A refused character is dropped and typing goes on: the test count takes no decimal point, so
  // 2.5 becomes 25, and 1.5e3 loses its e and becomes 1.53. Limits keep four decimals, and the
  // tenth digit of a long number is dropped. A minus sign can be typed; negative counts are
  // refused later, by the save.
  const Case cases[] = {
      {w->编辑框_可测人数, "abc", ""},          {w->编辑框_可测人数, "4x8", "48"},
      {w->编辑框_可测人数, "2.5", "25"},        {w->编辑框_可测人数, "-3", "-3"},
      {w->编辑框_库存下限, "ten", ""},          {w->编辑框_库存下限, "1.5e3", "1.53"},
      {w->编辑框_库存上限, "12O", "12"},        {w->编辑框_库存上限, "10.123456", "10.1234"},
      {w->编辑框_库存上限, "1234567890", "123456789"},
  };
  for (const Case& c : cases) {
    c.box->clear();
    // Typed key by key, because setText would not show how single characters are dropped.
    QTest::keyClicks(c.box, c.typed);
    EXPECT_EQ(c.box->text().toStdString(), c.kept.toStdString()) << c.box->objectName().toStdString() << " " << c.typed;
  }
}

TEST_F(ReagentEditorWindowTest, AnAddInAnotherGroupListsThatGroupWithItsCount) {
  seed("总蛋白", "生化");
  auto w = open_editor();
  auto caption = [&] { return w->findChild<QLabel*>("标签_查询信息显示")->text(); };
  struct Case {
    const char* node;  // the tree node shown while adding; empty: the whole catalogue
    const char* name;
    QString listed_node;
    QString caption;
  };
  // The second case builds on the first: one seeded and two added reagents make the 3. When a
  // group node was shown, the list moves to the new reagent's group; with the whole catalogue
  // shown it stays there.
  const Case cases[] = {
      {"生化", "乙肝表面抗原", "血清[1]", "〖血清[1]〗共有1试剂信息。"},
      {"", "丙肝抗体", "全部试剂[3]", "〖全部试剂[3]〗共有3试剂信息。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Node 0 is the whole catalogue.
    w->树型框_试剂信息->set_current_item(*c.node ? tree_item(*w, c.node) : 0);
    w->超级按钮_添加记录->click();
    w->编辑框_试剂名称->setText(c.name);
    w->编辑框_试题规格->setText("48T");
    choose(w->组合框_试剂单位, "盒");
    choose(w->组合框_试剂组别, "血清");
    choose(w->组合框_生产厂家, "罗氏");
    w->超级按钮_添加记录->click();
    ASSERT_EQ(desktop->last_message(), QString("试剂〖%1〗添加成功！").arg(c.name));
    EXPECT_EQ(w->树型框_试剂信息->item_caption(w->树型框_试剂信息->current_item()), c.listed_node);
    EXPECT_EQ(caption(), c.caption);
    // The new reagent must be the current row and the one in the fields, so that a following
    // change applies to it.
    const int row = w->高级表格_试剂信息->current_row();
    ASSERT_GE(row, 1);
    EXPECT_EQ(w->高级表格_试剂信息->cell_text(row, 1), c.name);
    EXPECT_EQ(w->编辑框_试剂名称->text(), c.name);
    EXPECT_EQ(w->超级按钮_添加记录->text(), "新增记录");
  }
  EXPECT_EQ(listed_names(*w).size(), 3);
}

TEST_F(ReagentEditorWindowTest, AGroupCountThatCannotBeReadLeavesTheTreeAsItWas) {
  seed("总蛋白", "生化");
  auto w = open_editor();
  QStringList before;
  for (int i = 0; i < w->树型框_试剂信息->count_items(); ++i) before << w->树型框_试剂信息->item_caption(i);
  ASSERT_EQ(before, (QStringList{"全部试剂[1]", "生化[1]", "血清[0]"}));
  // Renaming the lookup table makes the next count query fail. A tree emptied before that query
  // would lose its items here.
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂基础设置 RENAME TO 试剂基础设置_gone"));
  w->fill_reagent_tree();
  QStringList after;
  for (int i = 0; i < w->树型框_试剂信息->count_items(); ++i) after << w->树型框_试剂信息->item_caption(i);
  EXPECT_EQ(after, before);
}

TEST_F(ReagentEditorWindowTest, ExpiredCertificatesOfTheChosenGroup) {
  const qint64 old = seed("过期", "生化");
  // Set by SQL because the seeding helper leaves the date empty.
  db().exec("UPDATE 试剂信息表 SET 证书效期 = '2017-03-11 00:00:00' WHERE 试剂ID = ?", {old});
  seed("未过期", "生化");
  auto w = open_editor();
  // The search works on one group, so with the whole catalogue chosen it only asks for a group.
  w->树型框_试剂信息->set_current_item(0);
  w->超级按钮_检索过期证书->click();
  EXPECT_EQ(desktop->last_message(), "请选择试剂组别!");
  w->树型框_试剂信息->set_current_item(1);
  w->超级按钮_检索过期证书->click();
  EXPECT_EQ(listed_names(*w), QStringList{"过期"});
  EXPECT_EQ(w->标签_查询信息显示->text(), "生化共有1条证书过期记录!");
  // Stored as 2017-03-11 00:00:00 but shown in the Chinese date form, without leading zeros.
  EXPECT_EQ(w->高级表格_试剂信息->cell_text(1, 14), "2017年3月11日");
}

TEST_F(ReagentEditorWindowTest, OpensOnlyWithTheRightAndClosesByItsButtons) {
  // Each character stands for one right; the 0 in fourth place is enough to keep this editor shut.
  core::session().current_permission_text = "111011111111111111111111111111111";
  EXPECT_FALSE(open_reagent_editor(nullptr));
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
  EXPECT_TRUE(desktop->modal_handlers.empty());

  core::session().current_permission_text = QString(33, '1');
  QString shown;
  // Runs while the modal dialog is open. It must close the editor itself, and the caption it
  // stores shows that the window did open.
  desktop->modal_handlers.push_back([&shown](QDialog& dialog) {
    auto* editor = qobject_cast<ReagentEditorWindow*>(&dialog);
    ASSERT_NE(editor, nullptr);
    shown = editor->标签_中->text();
    editor->超级按钮_退出编辑->click();
  });
  EXPECT_TRUE(open_reagent_editor(nullptr));
  EXPECT_EQ(shown, "试 剂 信 息 库");
}

TEST_F(ReagentEditorWindowTest, LayoutFollowsTheSizeAndTheToggleComesBack) {
  auto w = open_editor();
  EXPECT_EQ(w->size(), QSize(1149, 638));
  // The heading leaves 101 pixels free on either side, hence 202 less than the window.
  EXPECT_EQ(w->标签_中->geometry(), QRect(101, 0, 1149 - 202, 45));
  EXPECT_EQ(w->图形按钮_关闭->geometry(), QRect(1149 - 38, 1, 38, 23));
  EXPECT_EQ(w->外形框_框架->geometry(), QRect(0, 45, 1149, 638 - 45));
  EXPECT_EQ(w->外形框_试剂信息输入->geometry().height(), 235);
  // QRect::bottom() is top plus height minus one, which explains the last 1; the 5 is the margin
  // to the frame, which itself is 638 - 45 high.
  EXPECT_EQ(w->外形框_试剂信息输入->geometry().bottom(), 638 - 45 - 5 - 1);
  EXPECT_EQ(w->树型框_试剂信息->width(), 135);
  EXPECT_EQ(w->editor_window_state(), "原始");
  w->图形按钮_还原->click();
  EXPECT_EQ(w->editor_window_state(), "最大化");
  EXPECT_EQ(w->pos(), QPoint(0, 0));
  // The content follows the window, or keeps its designed size and scrolls on a smaller screen.
  EXPECT_EQ(w->外形框_检索->width(), w->外形框_框架->width() - 140);
  EXPECT_EQ(w->外形框_框架->width(), std::max(w->width(), 1149));
  w->图形按钮_还原->click();
  EXPECT_EQ(w->editor_window_state(), "原始");
  // The height after going back is 639, one more than at opening, and both sides are capped by the
  // free screen area.
  EXPECT_EQ(w->size(), QSize(1149, 639).boundedTo(w->screen()->availableGeometry().size()));
}

TEST_F(ReagentEditorWindowTest, HelpTipsOnlyWhenReminded) {
  EXPECT_TRUE(open_editor()->编辑框_条形码->toolTip().isEmpty());
  // The setting is written before the second window is opened; the first one was built without it
  // and has no tips.
  platform::IniFile(core::settings_ini_path()).write("设置", "帮助提醒", "打开");
  auto w = open_editor();
  EXPECT_EQ(w->编辑框_条形码->toolTip(),
            "1、条形码在新增试剂时自动生成，你也可以自定义，自定义输入时请输入12位条码，前七位是：9625168，右侧校验码自动生成；"
            "\n\n2、软件目前只支持EAN-13格式条码信息，如果条码格式不对有可能出现扫描枪无法识别条码现象。");
  EXPECT_FALSE(w->超级按钮_批量定义条码->toolTip().isEmpty());
}

// Importing or clearing a picture changes only the path the window holds. The database follows
// with the next save, and what is stored is the path, not the image.
TEST_F(ReagentEditorWindowTest, CertificatePicturesAreHeldPathsStoredBySave) {
  const QString picture = run_dir() + "/注册证.png";
  QImage image(40, 60, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  const qint64 id = seed("总蛋白", "生化");
  auto w = open_editor();

  w->preview_certificate_picture(ReagentEditorWindow::kCertificatePicture);
  EXPECT_EQ(desktop->last_message(), "没有可预览的图片信息，请单击右键导入照片后再预览！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconError);
  w->preview_certificate_picture(ReagentEditorWindow::kRegisterFormPicture);
  EXPECT_EQ(desktop->last_message(), "没有可预览的图片信息，请导入照片后再预览！");

  // Answers the file dialog that the menu action opens.
  desktop->file_answers = {picture};
  w->注册证右键->findChild<QAction*>("加入注册照片")->trigger();
  EXPECT_EQ(w->certificate_picture_path(), picture);
  QString caption;
  // Reads the shared caption while the preview is open.
  desktop->modal_handlers.push_back(
      [&caption](QDialog&) { caption = catalogue::catalogue_values().preview_caption; });
  w->preview_certificate_picture(ReagentEditorWindow::kCertificatePicture);
  EXPECT_EQ(caption, "〖总蛋白〗医疗器械注册证图片");

  w->超级按钮_修改记录->click();
  EXPECT_EQ(column(id, "注册证"), picture);
  // A second window has to read the path from the database, so this shows it was really stored.
  auto again = open_editor();
  EXPECT_EQ(again->certificate_picture_path(), picture);

  w->登记表右键->findChild<QAction*>("清除登记表照片")->trigger();
  w->注册证右键->findChild<QAction*>("清除注册照片")->trigger();
  w->超级按钮_修改记录->click();
  EXPECT_EQ(column(id, "注册证"), "");

  // A path longer than its column is not stored: the save fails as a whole.
  desktop->file_answers = {run_dir() + "/" + QString(210, 'a') + ".png"};
  w->import_certificate_picture(ReagentEditorWindow::kRegisterFormPicture);
  w->超级按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为[总蛋白]信息修改失败！");
  EXPECT_EQ(column(id, "登记表"), "");
}

TEST_F(ReagentEditorWindowTest, ManufacturerListFollowsPartnerChanges) {
  seed("总蛋白", "生化");
  auto w = open_editor();
  ASSERT_EQ(w->组合框_生产厂家->count(), 1);
  // Inserted by SQL, which sends no notice; the signal on the next line is what makes the window
  // reload its list.
  db().exec("INSERT INTO 厂商 (名称, 拼音代码, 停用) VALUES ('贝克曼', 'BKM', '使用中')");
  emit catalogue_events().manufacturers_changed();
  EXPECT_EQ(w->组合框_生产厂家->count(), 2);
  EXPECT_EQ(w->组合框_生产厂家->item_text(0), "贝克曼");    // in pinyin order
  // The new entry now has the first place that 罗氏 held, so the choice must be restored by key and
  // not by position.
  EXPECT_EQ(w->chosen_maker_id(), roche);                   // the shown reagent's stays chosen
}

TEST_F(ReagentEditorWindowTest, GroupAndUnitListsFollowLookupChanges) {
  seed("总蛋白", "生化");
  auto w = open_editor();
  const int groups = w->组合框_试剂组别->count();
  const int units = w->组合框_试剂单位->count();
  // Both rows are in the table before the first signal, so unchanged counts show that the window
  // ignored that signal, not that there was nothing to load.
  db().exec("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES (?, '免疫', 90), (?, '支', 91)",
            QVariantList{QString::number(kReagentGroups), QString::number(kUnits)});
  emit catalogue_events().lookup_values_changed(kStoragePlaces);  // not the editor's lists
  EXPECT_EQ(w->组合框_试剂组别->count(), groups);
  emit catalogue_events().lookup_values_changed(kUnits);
  // The signal names the units only, yet the groups are reloaded as well.
  EXPECT_EQ(w->组合框_试剂组别->count(), groups + 1);
  EXPECT_EQ(w->组合框_试剂单位->count(), units + 1);
  EXPECT_EQ(w->chosen_group(), "生化");  // the shown reagent's stays chosen
}

// Deleting moves the other reagent up in the list while the fields still hold the deleted one. If
// that row became current by itself, a save would write the old fields into the wrong record.
TEST_F(ReagentEditorWindowTest, AfterADeleteASaveNeverWritesTheDeletedReagentOverAnother) {
  seed("甲试剂", "生化");
  const qint64 kept = seed("乙试剂", "生化");
  auto w = open_editor();
  ASSERT_TRUE(pick_row(*w, "甲试剂"));
  w->超级按钮_删除记录->click();
  ASSERT_EQ(desktop->last_message(), "〖甲试剂〗删除成功！");
  // The fields still show the deleted reagent; no row is current until one is picked.
  EXPECT_EQ(w->编辑框_试剂名称->text(), "甲试剂");
  w->超级按钮_修改记录->click();
  EXPECT_EQ(desktop->last_message(), "请选择你要修改的试剂信息记录！");
  EXPECT_EQ(column(kept, "试剂名称"), "乙试剂");
  ASSERT_TRUE(pick_row(*w, "乙试剂"));
  EXPECT_EQ(w->编辑框_试剂名称->text(), "乙试剂");
}

TEST_F(ReagentEditorWindowTest, ASaveAfterABulkLimitKeepsTheNewLimit) {
  const qint64 id = seed("甲试剂", "生化");
  auto w = open_editor();
  ASSERT_TRUE(pick_row(*w, "甲试剂"));
  desktop->input_answers = {QString("3")};
  w->超级按钮_设置试剂下限->click();
  ASSERT_EQ(column(id, "下限"), "3");
  // A save writes the limit boxes as they stand, so a box still showing the old limit would undo
  // the bulk change.
  EXPECT_EQ(w->编辑框_库存下限->text(), "3");  // the shown reagent shows its new limit
  w->编辑框_试题规格->setText("200T");
  w->超级按钮_修改记录->click();
  EXPECT_EQ(column(id, "规格"), "200T");
  EXPECT_EQ(column(id, "下限"), "3");
  EXPECT_EQ(column(id, "上限"), "10");
}

TEST_F(ReagentEditorWindowTest, PickingTheShownRowAgainDropsAHandTypedPinyinCode) {
  const qint64 id = seed("总蛋白", "生化");
  auto w = open_editor();
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  w->编辑框_拼音代码->setText("XYZ");
  // The row is already current, yet picking it must load the fields again; otherwise XYZ would
  // stay and be saved.
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  EXPECT_EQ(w->编辑框_拼音代码->text(), "ZDB");
  w->超级按钮_修改记录->click();
  EXPECT_EQ(column(id, "拼音代码"), "ZDB");
}

}  // namespace
