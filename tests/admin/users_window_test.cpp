/*
 * Drives the user management window as a keeper would, by choosing rows, filling fields and
 * clicking buttons, and then compares the screen, the messages shown, the stored row and the log.
 * The window reads its lists while it is being built, so rows a test needs must be inserted before
 * that, and changes from another workstation are made after it. Messages collect in the fixture's
 * desktop and are checked by position, which makes the order of clicks part of each expectation.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "admin/users_window.h"
#include "core/login_data.h"
#include "core/permissions.h"
#include "core/session.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "schema/tables.h"
#include "support/fixture.h"

using namespace admin;

namespace {

class UsersWindowTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Inserted before a test builds its window, because the department box is filled on opening.
    // Later tests store users with 1 and 2 as the ids of these two.
    ASSERT_TRUE(db().exec("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('1', '生化室', 1), ('1', '免疫室', 2)"));
  }
  QString stored(int id, const char* column) {
    return db().scalar(QStringLiteral("SELECT %1 FROM 用户名称及权限 WHERE ID = ?").arg(column), {id}).toString();
  }
  // Gives 0 when no such user exists, since an empty result converts to 0; a test below relies on
  // that to show that nothing was written.
  int id_of(const QString& name) {
    return db().scalar("SELECT ID FROM 用户名称及权限 WHERE 用户 = ?", {name}).toInt();
  }
  // The index counts from the last clearing of the messages. Titles are compared exactly, and the
  // window uses both a half-width and a full-width colon at their end. The ASSERT keeps a missing
  // message from being read out of range.
  void expect_message(std::size_t index, const QString& text, const QString& title, int flags) {
    ASSERT_GT(desktop->messages.size(), index);
    EXPECT_EQ(desktop->messages[index].text, text);
    EXPECT_EQ(desktop->messages[index].title, title);
    EXPECT_EQ(desktop->messages[index].flags, flags);
  }
  // Boxes are numbered from 1 and characters from 0, so box 20 is character 19 of the text.
  QString ticked_boxes(UserWindow& w) {
    QString out;
    for (int n = 1; n <= kPermissionCount; ++n) out += w.permission_box(n)->isChecked() ? '1' : '0';
    return out;
  }
};

TEST_F(UsersWindowTest, ANewUserWithSomeRightsLogsInAndMeetsOneAllowedAndOneRefusedAction) {
  UserWindow w;
  ASSERT_TRUE(w.connected());
  // Row 0 of the grid is the heading, so one user makes two rows.
  EXPECT_EQ(w.高级表格_用户列表->row_count(), 2);
  EXPECT_EQ(w.编辑框_用户名称->text(), "管理员");
  EXPECT_TRUE(w.编辑框_用户密码->text().isEmpty());
  EXPECT_EQ(w.编辑框_用户密码->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w.组合框_工作部门->count(), 2);
  // Every log row carries the name.
  EXPECT_EQ(w.编辑框_用户名称->maxLength(), schema::find_column("用户操作信息", "用户名")->width);

  // One button both starts the add and saves it; its caption tells which of the two the next click
  // does. The other two buttons stay off meanwhile.
  w.超级按钮_新增用户->click();
  EXPECT_EQ(w.超级按钮_新增用户->text(), "保存新增用户");
  EXPECT_FALSE(w.超级按钮_修改信息->isEnabled());
  EXPECT_FALSE(w.超级按钮_删除用户->isEnabled());
  EXPECT_TRUE(w.编辑框_用户名称->text().isEmpty());

  // Without a password nothing is saved and the add goes on.
  w.编辑框_用户名称->setText("张三");
  w.超级按钮_新增用户->click();
  expect_message(0, "请输入登陆密码!", "禾檀软件友情提示:", platform::kIconWarning);
  EXPECT_EQ(w.超级按钮_新增用户->text(), "保存新增用户");

  w.编辑框_用户密码->setText("pw1");
  w.组合框_工作部门->set_current_index(w.组合框_工作部门->findText("免疫室"));
  w.选择框_权限->setChecked(true);
  // Called by hand, as setChecked() emits no clicked().
  w.select_all_permissions();
  // The one right taken away. It becomes the single "0" at index 19 of the stored text and is what
  // closes the users window to him below.
  w.permission_box(20)->setChecked(false);
  w.超级按钮_新增用户->click();
  expect_message(1, "用户〖张三〗添加成功，请牢记你的登陆密码！", "禾檀软件友情提示:", platform::kIconInformation);
  EXPECT_EQ(w.超级按钮_新增用户->text(), "新增用户及权限");
  EXPECT_EQ(w.高级表格_用户列表->row_count(), 3);
  EXPECT_EQ(w.高级表格_用户列表->cell_text(2, 1), "张三");
  EXPECT_EQ(w.高级表格_用户列表->cell_text(2, 3), "免疫室");
  const int id = id_of("张三");
  QString rights(33, '1');
  rights[19] = '0';
  EXPECT_EQ(stored(id, "权限"), rights);
  EXPECT_EQ(log_items(), QStringList{"软件设置|新增用户[张三]"});

  // He logs in.
  ASSERT_TRUE(core::login_password_matches(db(), id, "pw1"));
  const auto row = core::read_user_row(db(), id);
  // Fills the session from the stored row, so the rights checked next are those that were saved
  // and not those on the screen.
  core::session().current_user_name = row->name;
  core::session().current_user_id = QString::number(id);
  core::session().current_permission_text = row->permission_text;
  desktop->messages.clear();
  // An allowed action says nothing: the single message counted at the end belongs to the refusal
  // that follows.
  EXPECT_TRUE(core::check_right(core::rights::kReceiving));
  EXPECT_FALSE(open_user_window(nullptr));
  expect_message(0, "用户〖张三〗目前没有用户管理的权限，如果要使用本功能请与管理员联系！", "禾檀软件友情提示：",
                 platform::kIconInformation);
  EXPECT_EQ(desktop->messages.size(), 1u);
}

// The department list was read before another workstation deleted one of its values: the new user
// is refused by name, nothing is written, and the list is read again without it.
TEST_F(UsersWindowTest, ANewUserGivenADepartmentDeletedMeanwhileIsRefusedByName) {
  // The window has to be open before the deletion, or its list would not offer the deleted
  // department.
  UserWindow w;
  ASSERT_TRUE(w.connected());
  ASSERT_EQ(w.组合框_工作部门->count(), 2);
  ASSERT_TRUE(open_second_connection()->exec("DELETE FROM 试剂基础设置 WHERE 内容 = '免疫室'"));

  w.超级按钮_新增用户->click();
  w.编辑框_用户名称->setText("张三");
  w.编辑框_用户密码->setText("pw1");
  w.组合框_工作部门->set_current_index(w.组合框_工作部门->findText("免疫室"));
  w.超级按钮_新增用户->click();
  expect_message(0, "部门〖免疫室〗已被删除，不能保存用户！", "禾檀软件友情提示：", platform::kIconError);
  EXPECT_EQ(id_of("张三"), 0);
  EXPECT_EQ(w.组合框_工作部门->count(), 1);
  EXPECT_EQ(w.组合框_工作部门->findText("免疫室"), -1);
}

TEST_F(UsersWindowTest, ChosenRowsArePaddedAndTheAdministratorKeepsHisLevelRightsAndRow) {
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = 1", {QString(28, '1')}));
  ASSERT_TRUE(db().exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                        "VALUES (5, '组长', '', ?, '部门组长', '生化室', 1)",
                        {QString(30, '0')}));
  // Opening the window chooses the first user, and choosing pads the stored text: the
  // administrator's 28 ones are 33 before any click.
  UserWindow w;
  EXPECT_EQ(stored(1, "权限"), QString(33, '1'));
  ASSERT_TRUE(w.高级表格_用户列表->select_cell(2, 0));
  EXPECT_EQ(stored(5, "权限"), QString(30, '0') + "111");
  // Padding ticks boxes 31 to 33, which the thirty stored zeros did not cover.
  EXPECT_EQ(ticked_boxes(w), QString(30, '0') + "111");
  EXPECT_EQ(w.组合框_权限类别->currentText(), "部门组长");
  EXPECT_EQ(w.组合框_工作部门->currentText(), "生化室");

  // Choosing the leader level clears the boxes, and saving stores thirty "0".
  w.permission_box(1)->setChecked(true);
  // The signal is emitted by hand because Qt sends activated() when a user picks an entry, not
  // when code sets one.
  emit w.组合框_权限类别->activated(1);
  EXPECT_EQ(ticked_boxes(w), QString(33, '0'));
  w.超级按钮_修改信息->click();
  expect_message(0, "用户〖组长〗的信息修改成功，请牢记你的登陆密码！", "禾檀软件友情提示：", platform::kIconInformation);
  // Shorter than the 33 characters stored a moment ago: saving a leader replaces the padded text
  // with thirty zeros.
  EXPECT_EQ(stored(5, "权限"), QString(30, '0'));

  // The administrator: never a leader, all rights whatever the boxes say, never deleted.
  desktop->messages.clear();
  ASSERT_TRUE(w.高级表格_用户列表->select_cell(1, 0));
  w.组合框_权限类别->set_current_index(1);
  emit w.组合框_权限类别->activated(1);
  expect_message(0, "管理员必须是[超级用户]!", "禾檀软件友情提示:", platform::kIconInformation);
  EXPECT_EQ(w.组合框_权限类别->currentText(), "超级用户");
  // The box is cleared on the screen alone; the save still stores 33 ones.
  w.permission_box(4)->setChecked(false);
  w.超级按钮_修改信息->click();
  expect_message(1, "你已成功修改管理员的登陆密码！请牢记你的登陆密码！", "禾檀软件友情提示：",
                 platform::kIconInformation);
  EXPECT_EQ(stored(1, "权限"), QString(33, '1'));
  w.超级按钮_删除用户->click();
  expect_message(2, "不能对管理员用户进行删除操作！", "禾檀软件友情提示：", platform::kIconWarning);
  // The refused deletion is the third and last message, so no question whether to delete came
  // before it.
  EXPECT_EQ(desktop->messages.size(), 3u);

  // Renaming to another user's name is refused.
  w.编辑框_用户名称->setText(" 组长 ");
  w.超级按钮_修改信息->click();
  expect_message(3, "用户列表中已有用户名为〖 组长 〗的用户,请重新填写用户名称！", "禾檀软件友情提示：",
                 platform::kIconInformation);
  EXPECT_EQ(stored(1, "用户"), "管理员");
}

// A stored level the list does not offer is shown as stored, whichever level the user chosen before
// had, and a save of the user's other fields keeps it.
TEST_F(UsersWindowTest, ALevelTheListDoesNotOfferIsShownAndKeptAsStored) {
  ASSERT_TRUE(db().exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                        "VALUES (5, '组长', '', ?, '部门组长', '生化室', 1), (6, '访客', '', ?, '普通用户', '生化室', 1)",
                        {QString(30, '0'), QString(33, '0')}));
  UserWindow w;
  platform::Grid& users = *w.高级表格_用户列表;
  // Looks a user up by name, so the test does not depend on the order of the list. A result of 0
  // is the heading row and means not found.
  const auto row_of = [&users](const QString& name) {
    for (int r = 1; r < users.row_count(); ++r)
      if (users.cell_text(r, 1) == name) return r;
    return 0;
  };
  const int guest = row_of("访客");
  ASSERT_GT(guest, 0);
  platform::ComboBox& level = *w.组合框_权限类别;
  // Before the guest, one user of each offered level is chosen, so a level left over from either
  // would be noticed.
  for (const char* before : {"管理员", "组长"}) {
    SCOPED_TRACE(before);
    ASSERT_TRUE(users.select_cell(row_of(before), 0));
    ASSERT_TRUE(users.select_cell(guest, 0));
    // With no entry current, the box shows its placeholder, which is how a level outside the list
    // can be displayed without adding it.
    EXPECT_EQ(level.currentIndex(), -1);
    EXPECT_EQ(level.placeholderText(), "普通用户");
  }
  // Changes another field and leaves the level alone; the save must not write an empty or a
  // first-listed level instead.
  w.编辑框_用户名称->setText("来宾");
  w.超级按钮_修改信息->click();
  expect_message(0, "用户〖来宾〗的信息修改成功，请牢记你的登陆密码！", "禾檀软件友情提示：", platform::kIconInformation);
  EXPECT_EQ(stored(6, "权限级别"), "普通用户");
  EXPECT_EQ(users.cell_text(guest, 2), "普通用户");
  // An offered level is chosen again.
  ASSERT_TRUE(users.select_cell(row_of("组长"), 0));
  EXPECT_EQ(level.currentText(), "部门组长");
}

TEST_F(UsersWindowTest, DeletingAsksFirstAndAUserWithMovementsStays) {
  ASSERT_TRUE(db().exec("INSERT INTO 用户名称及权限 (ID, 用户, 权限, 权限级别) VALUES (5, '甲', ?, '超级用户'), "
                        "(6, '乙', ?, '超级用户')",
                        {QString(33, '1'), QString(33, '1')}));
  ASSERT_TRUE(db().exec("INSERT INTO 试剂变动 (变动标志, 操作者ID) VALUES ('1', 5)"));
  UserWindow w;
  // Rows follow the heading and the administrator: 甲 is row 2 and 乙 is row 3.
  ASSERT_TRUE(w.高级表格_用户列表->select_cell(2, 0));
  w.超级按钮_删除用户->click();
  expect_message(0, "用户〖甲〗已被使用不能对其进行删除操作？", "禾檀软件友情提示:",
                 platform::kIconWarning | platform::kOkCancel);
  // A user with movements is not asked about at all; the refusal is the only message.
  EXPECT_EQ(desktop->messages.size(), 1u);

  ASSERT_TRUE(w.高级表格_用户列表->select_cell(3, 0));
  // One answer is prepared, and it serves the first question. The second click asks again as
  // message 2 and this time goes through, which is why the success is message 3.
  desktop->message_answers = {platform::kAnswerCancel};
  w.超级按钮_删除用户->click();
  expect_message(1, "您真的要删除〖乙〗的用户信息吗？", "删除提示:", platform::kIconWarning | platform::kOkCancel);
  // Cancelling leaves the heading and three users.
  EXPECT_EQ(w.高级表格_用户列表->row_count(), 4);
  w.超级按钮_删除用户->click();
  expect_message(3, "〖乙〗删除成功!", "禾檀软件友情提示:", platform::kIconInformation);
  EXPECT_EQ(w.高级表格_用户列表->row_count(), 3);
  EXPECT_EQ(log_items(), QStringList{"软件设置|删除用户[乙]"});

  // An add abandoned by choosing a row returns the button to idle.
  w.超级按钮_新增用户->click();
  ASSERT_TRUE(w.高级表格_用户列表->select_cell(1, 0));
  EXPECT_EQ(w.超级按钮_新增用户->text(), "新增用户及权限");
  EXPECT_TRUE(w.超级按钮_删除用户->isEnabled());
  EXPECT_EQ(w.编辑框_用户名称->text(), "管理员");
  w.超级按钮_新增用户->click();
  w.超级按钮_删除用户->setEnabled(true);  // as if reached by keys: still nothing to delete
  desktop->messages.clear();
  // Called directly while an add is under way, when no stored user is chosen; the window has to
  // notice that itself.
  w.delete_user();
  expect_message(0, "请选择你要删除的用户信息!", "禾檀软件友情提示:", platform::kIconWarning);
}

}  // namespace

// The administrator works in no department: chosen first or after a user of one, the field shows
// none, and saving him stores none.
TEST_F(UsersWindowTest, AUserOfNoDepartmentShowsAndKeepsNone) {
  // The user belongs to the second department, so a selection left over from him, or a fallback to
  // the first entry, would show when the administrator is chosen again.
  ASSERT_TRUE(
      db().exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                "VALUES (5, '组长', '', ?, '部门组长', '免疫室', 2)",
                {QString(30, '0')}));
  UserWindow w;
  ASSERT_EQ(w.编辑框_用户名称->text(), "管理员");
  EXPECT_EQ(w.组合框_工作部门->currentText(), "");
  ASSERT_TRUE(w.高级表格_用户列表->select_cell(2, 0));
  EXPECT_EQ(w.组合框_工作部门->currentText(), "免疫室");
  ASSERT_TRUE(w.高级表格_用户列表->select_cell(1, 0));
  EXPECT_EQ(w.组合框_工作部门->currentText(), "");
  EXPECT_EQ(w.高级表格_用户列表->cell_text(1, 3), "");
  w.超级按钮_修改信息->click();
  EXPECT_EQ(stored(1, "工作部门"), "");
  // No department is stored as an empty name together with id 0.
  EXPECT_EQ(stored(1, "工作部门ID"), "0");
}
