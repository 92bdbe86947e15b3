/*
 * Checks how user accounts are validated, stored, changed and deleted, calling the data functions
 * directly with no window open. Plain tests cover the permission text and the field checks. The
 * fixture tests work on a database that already holds the administrator as ID 1, and seed one
 * department whose id goes into the submitted fields. Results are mostly read back with SQL of the
 * tests' own or through the login check, so a function is not judged by its own answer alone.
 */
#include <gtest/gtest.h>

#include "admin/users_data.h"
#include "core/login_data.h"
#include "core/permissions.h"
#include "schema/vocabulary.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace admin;

namespace {

class UsersDataTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The id is kept beside the name because a user row stores its department twice, as text and
    // as id.
    laboratory = int(testing_support::StoreSeed(db()).lookup(schema::kDepartments, "检验科", 1));
  }
  // The defaults describe an acceptable user with 33 rights, so a test names just the value it
  // wants to differ.
  UserFields fields(const QString& name, const QString& password = "pw", const QString& level = "超级用户",
                    const QString& rights = QString(33, '1')) {
    return {name, password, level, "检验科", laboratory, rights};
  }
  // Uses EXPECT because ASSERT needs a void function; after a failed insert the test therefore
  // runs on with whatever id came back.
  int add(const QString& name, const QString& password = "pw") {
    const UserAdded added = insert_user(db(), fields(name, password));
    EXPECT_EQ(added.status, UserStatus::Done) << name.toStdString();
    return added.id;
  }
  // A placeholder can bind a value but not a column name, so the column is spliced into the text
  // and the id is bound. Numbers come back as text.
  QString stored(int id, const char* column) {
    return db().scalar(QStringLiteral("SELECT %1 FROM 用户名称及权限 WHERE ID = ?").arg(column), {id}).toString();
  }
  void add_movement_by(int user_id) {
    ASSERT_TRUE(db().exec("INSERT INTO 试剂变动 (变动标志, 操作者ID) VALUES ('1', ?)", {user_id}));
  }
  int laboratory = 0;
};

// Padding fills up to 33 characters with "1" and cuts nothing: 28 characters gain five, 32 gain
// one, 35 stay 35.
TEST(PermissionTexts, ShortTextsArePaddedWithOnesAndLevelsDecideWhatIsBuilt) {
  const struct {
    QString text, padded;
  } pads[] = {
      {"", QString(33, '1')},
      {QString(28, '1'), QString(33, '1')},
      {QString(30, '0'), QString(30, '0') + "111"},
      {QString(32, '0'), QString(32, '0') + "1"},
      {QString(33, '0'), QString(33, '0')},
      {QString(35, '0'), QString(35, '0')},
  };
  for (const auto& c : pads) EXPECT_EQ(pad_permission_text(c.text), c.padded) << c.text.toStdString();

  std::array<bool, kPermissionCount> ticked{};
  // The first, an inner and the last position, so an index off by one at either end shows up.
  ticked[0] = ticked[19] = ticked[32] = true;
  QString expected(33, '0');
  expected[0] = expected[19] = expected[32] = '1';
  EXPECT_EQ(build_permission_text("超级用户", ticked), expected);
  // The level is compared exactly: a trailing space already makes it another level. Such levels
  // get thirty zeros whatever is ticked, three characters short of the full text.
  for (const QString& other : {QString("部门组长"), QString(), QString("超级用户 ")})
    EXPECT_EQ(build_permission_text(other, ticked), QString(30, '0')) << other.toStdString();
}

// An overlong name is refused before a missing password is noticed, as the eleven letters with an
// empty password show. Length counts characters, so ten Chinese characters still fit.
TEST(UserFieldChecks, NameComesBeforePasswordAndPasswordOnlyWhenRequired) {
  const struct {
    QString name, password;
    bool required;
    QString refusal;
  } cases[] = {
      {"", "", true, "请输入用户名称!"},
      {"", "pw", false, "请输入用户名称!"},
      {"张三", "", true, "请输入登陆密码!"},
      {"张三", "", false, ""},
      {"张三", "pw", true, ""},
      {"一二三四五六七八九十", "", false, ""},  // as long as the log's user name column
      {"一二三四五六七八九十一", "pw", true, "用户名称不能超过10个字符!"},
      {"abcdefghijk", "", true, "用户名称不能超过10个字符!"},
      {QString("张") + QChar(0x202E) + "三", "pw", true, "〖用户名称〗中有看不见的控制字符或文字方向符，请删除后再保存！"},
      {QString("张三") + QChar(0x2066), "", false, "〖用户名称〗中有看不见的控制字符或文字方向符，请删除后再保存！"},
      {"张\n三", "pw", true, "〖用户名称〗中有看不见的控制字符或文字方向符，请删除后再保存！"},
  };
  for (const auto& c : cases) {
    // No result means the fields are accepted; the table writes that as an empty refusal.
    const auto r = validate_user_fields(c.name, c.password, c.required);
    EXPECT_EQ(r ? r->text : QString(), c.refusal) << c.name.toStdString() << c.required;
    if (r) {
      EXPECT_EQ(r->icon, platform::kIconWarning);
      EXPECT_EQ(r->title, "禾檀软件友情提示:");
    }
  }
}

TEST_F(UsersDataTest, AddedUserLogsInWithAHashedPasswordAndDuplicatesAreRefused) {
  const int id = add("张三", "secret");
  EXPECT_NE(stored(id, "密码"), "secret");
  EXPECT_TRUE(core::login_password_matches(db(), id, "secret"));
  EXPECT_FALSE(core::login_password_matches(db(), id, "Secret"));
  EXPECT_EQ(stored(id, "权限级别"), "超级用户");
  EXPECT_EQ(stored(id, "工作部门ID"), QString::number(laboratory));
  EXPECT_EQ(log_items(), QStringList{"软件设置|新增用户[张三]"});

  // Surrounding spaces do not make a name new, and the administrator's name is taken from the
  // start.
  for (const QString& same : {QString(" 张三 "), QString("管理员")})
    EXPECT_EQ(insert_user(db(), fields(same)).status, UserStatus::Duplicate) << same.toStdString();
  // insert_user itself turns down an empty password, and reports it as a failed write. The count
  // below confirms that no row was left behind.
  EXPECT_EQ(insert_user(db(), fields("李四", "")).status, UserStatus::WriteFailed);
  EXPECT_EQ(list_users(db()).size(), 2u);
}

TEST_F(UsersDataTest, TheAdministratorKeepsEveryRightAndHisLevelAndAnEmptyPasswordKeepsTheStoredOne) {
  ASSERT_TRUE(core::store_user_password(db(), 1, "admin-pw").ok());
  const QString hash_before = stored(1, "密码");
  // The call asks for a lower level, thirty zeros and no password. It still answers Done, but
  // level, rights and hash stay as they were.
  EXPECT_EQ(update_user(db(), 1, fields("管理员", "", "部门组长", QString(30, '0'))), UserStatus::Done);
  EXPECT_EQ(stored(1, "权限"), QString(33, '1'));
  EXPECT_EQ(stored(1, "权限级别"), "超级用户");
  EXPECT_EQ(stored(1, "密码"), hash_before);
  // Neither storing the administrator's password nor updating his row leaves a log entry; the
  // ordinary user further down does get one.
  EXPECT_TRUE(log_items().isEmpty());

  const int id = add("张三", "old");
  EXPECT_EQ(update_user(db(), id, fields("张三", "new", "部门组长", QString(30, '0'))), UserStatus::Done);
  // For anyone else the thirty characters are stored as given; saving does not pad them.
  EXPECT_EQ(stored(id, "权限"), QString(30, '0'));
  EXPECT_TRUE(core::login_password_matches(db(), id, "new"));
  EXPECT_FALSE(core::login_password_matches(db(), id, "old"));
  EXPECT_EQ(log_items().last(), "软件设置|修改用户[张三]");

  // Another user's name is refused; keeping one's own is not.
  EXPECT_EQ(update_user(db(), id, fields(" 管理员")), UserStatus::Duplicate);
  EXPECT_EQ(update_user(db(), id, fields("张三")), UserStatus::Done);
  // The name is unused here, so the missing id decides the answer and not a duplicate.
  EXPECT_EQ(update_user(db(), 999, fields("王五")), UserStatus::NotFound);
}

// The department was deleted at another workstation after the users window read its list: the
// user is refused by name and nothing is written. A user whose stored department is gone is still
// edited as long as the edit keeps it.
TEST_F(UsersDataTest, AUserGivenADepartmentDeletedMeanwhileIsRefusedByName) {
  const int keeper = add("张三");
  const int immunology = int(testing_support::StoreSeed(db()).lookup(schema::kDepartments, "免疫组", 2));
  ASSERT_TRUE(open_second_connection()->exec("DELETE FROM 试剂基础设置 WHERE 试剂基础设置ID = ?", {immunology}));
  const QString refusal = "部门〖免疫组〗已被删除，不能保存用户！";
  UserFields moved = fields("李四");
  moved.department = "免疫组";
  moved.department_id = immunology;
  const UserAdded added = insert_user(db(), moved);
  EXPECT_EQ(added.status, UserStatus::Deleted);
  EXPECT_EQ(added.refusal, refusal);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 用户名称及权限 WHERE 用户 = '李四'").toInt(), 0);
  // Back to the keeper's own name, so that the department is the reason for the refusal and not a
  // duplicate name.
  moved.name = "张三";
  QString said;
  EXPECT_EQ(update_user(db(), keeper, moved, &said), UserStatus::Deleted);
  EXPECT_EQ(said, refusal);
  EXPECT_EQ(stored(keeper, "工作部门ID").toInt(), laboratory);

  // Puts the keeper into the deleted department behind the functions' back. The very fields
  // refused above now pass, because they no longer change his department.
  ASSERT_TRUE(
      db().exec("UPDATE 用户名称及权限 SET 工作部门 = '免疫组', 工作部门ID = ? WHERE ID = ?", {immunology, keeper}));
  EXPECT_EQ(update_user(db(), keeper, moved), UserStatus::Done);
}

TEST_F(UsersDataTest, MovementsKeepAUserEvenTheAdministratorAndTheAdministratorIsNeverDeleted) {
  const int used = add("张三");
  const int free = add("李四");
  add_movement_by(used);
  // Without movements the administrator is refused for who he is; after the next line the answer
  // becomes InUse, so movements are looked at first.
  EXPECT_EQ(check_user_deletion(db(), 1), UserStatus::Administrator);
  add_movement_by(1);
  const struct {
    int id;
    UserStatus expected;
  } cases[] = {{1, UserStatus::InUse}, {used, UserStatus::InUse}, {free, UserStatus::Done}, {999, UserStatus::NotFound}};
  for (const auto& c : cases) EXPECT_EQ(check_user_deletion(db(), c.id), c.expected) << c.id;

  // remove_user refuses by itself, without a call to check_user_deletion before it.
  EXPECT_EQ(remove_user(db(), used, "张三"), UserStatus::InUse);
  EXPECT_EQ(remove_user(db(), free, "李四"), UserStatus::Done);
  EXPECT_EQ(list_users(db()).size(), 2u);
  EXPECT_EQ(log_items().last(), "软件设置|删除用户[李四]");
}

TEST_F(UsersDataTest, AShortStoredPermissionTextIsPaddedInPlace) {
  const int id = add("组长");
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = ?", {QString(30, '0'), id}));
  // 28 ones need five more, while the other user's thirty zeros need three; both must end at 33.
  ASSERT_TRUE(db().exec("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = 1", {QString(28, '1')}));
  EXPECT_TRUE(store_padded_permission_text(db(), id).ok());
  EXPECT_TRUE(store_padded_permission_text(db(), 1).ok());
  EXPECT_EQ(stored(id, "权限"), QString(30, '0') + "111");
  EXPECT_EQ(stored(1, "权限"), QString(33, '1'));
  EXPECT_EQ(store_padded_permission_text(db(), 999).status, platform::WriteStatus::NotFound);
}

// Passwords are compared with their spaces, unlike user names: " pw " and "pw" are different.
TEST_F(UsersDataTest, PasswordChangeComparesTheOldPasswordAsTheLoginDoesAndRefusesAnEmptyOne) {
  const int id = add("张三", " pw ");
  EXPECT_TRUE(old_password_matches(db(), id, " pw "));
  EXPECT_FALSE(old_password_matches(db(), id, "pw"));
  EXPECT_FALSE(change_user_password(db(), id, "").ok());
  // The refused change must leave the old password working.
  EXPECT_TRUE(old_password_matches(db(), id, " pw "));
  EXPECT_TRUE(change_user_password(db(), id, "new").ok());
  EXPECT_TRUE(core::login_password_matches(db(), id, "new"));
}

}  // namespace
