/*
 * Tests how rights are read from a user's permission text and how a login password is compared
 * with the stored one. The rights tests set the shared session directly and then ask about a
 * position in the text, counted from 1; the kind of check decides how a missing or odd character
 * is taken. A refusal by check_permission or check_right also shows a message, which the fixture's
 * desktop records, while has_right just answers. The password test rewrites one user's row before
 * each comparison.
 */
#include <gtest/gtest.h>

#include "core/permissions.h"
#include "platform/cipher.h"
#include "platform/password_hash.h"
#include "core/session.h"
#include "support/fixture.h"

using core::CheckKind;

class PermissionsTest : public testing_support::AppFixture {};

// RefusedOnZero allows unless the character is '0'; GrantedOnOne demands a '1'. They part where
// the character is missing or something else: position 29 of a 28-character text passes the first
// and fails the second, as does the 'x' at position 5.
TEST_F(PermissionsTest, TwoKindsOfCheckOnFullShortAndEmptyTexts) {
  struct Case {
    QString text;
    int position;
    bool refused_on_zero_allows;
    bool granted_on_one_allows;
  };
  const Case cases[] = {
      {QString(33, '1'), 33, true, true},
      {QString(28, '1'), 29, true, false},  // older rows: missing positions read empty
      {QString(28, '1'), 33, true, false},
      {QString(), 5, true, false},
      {QString(30, '0'), 5, false, false},
      {"1111x", 5, true, false},
  };
  for (const Case& c : cases) {
    core::session().current_permission_text = c.text;
    EXPECT_EQ(core::permission_allows(c.position, CheckKind::RefusedOnZero), c.refused_on_zero_allows)
        << c.text.toStdString() << " @" << c.position;
    EXPECT_EQ(core::permission_allows(c.position, CheckKind::GrantedOnOne), c.granted_on_one_allows)
        << c.text.toStdString() << " @" << c.position;
  }
}

TEST_F(PermissionsTest, RefusalNamesTheUserAndTheRight) {
  core::session().current_user_name = "张 三";
  core::session().current_permission_text = QString(33, '0');
  EXPECT_FALSE(core::check_permission(20, CheckKind::RefusedOnZero, "用户管理"));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖张 三〗目前没有用户管理的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);

  // An allowed check must stay silent, so the count below remains at the one message from the
  // refusal.
  core::session().current_permission_text = QString(33, '1');
  EXPECT_TRUE(core::check_permission(20, CheckKind::RefusedOnZero, "用户管理"));
  EXPECT_EQ(desktop->messages.size(), 1u);
}

// The user ID decides, held as text: "1" is the administrator even under another name, and "2" is
// not, even when named 管理员.
TEST_F(PermissionsTest, AdministratorIsTheFirstRowWhateverItsName) {
  core::session().current_user_id = "1";
  core::session().current_user_name = "主任";
  EXPECT_TRUE(core::is_administrator());
  core::session().current_user_id = "2";
  core::session().current_user_name = "管理员";
  EXPECT_FALSE(core::is_administrator());
}

TEST_F(PermissionsTest, LoginPasswordMatchesHashOrOlderEncipheredValueButNeverAnEmptyOne) {
  struct Case {
    QString stored;
    QString typed;
    bool matches;
  };
  // Hashes and older enciphered values share one column, and the call gets just the user ID and
  // the typed text, so the stored value itself must show which comparison applies.
  const Case cases[] = {
      {platform::hash_password("s3cret"), "s3cret", true},
      {platform::hash_password("s3cret"), "S3CRET", false},
      {platform::hash_password("s3cret"), "", false},
      {platform::encrypt_text("旧密码1", testing_support::kTestUserKey), "旧密码1", true},
      {platform::encrypt_text("旧密码1", testing_support::kTestUserKey), "旧密码", false},
      {"", "", false},  // an empty stored password matches nothing, not even an empty answer
      {"", "x", false},
  };
  for (const Case& c : cases) {
    db().exec("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = 1", {c.stored});
    EXPECT_EQ(core::login_password_matches(db(), 1, c.typed), c.matches) << c.typed.toStdString();
  }
  EXPECT_FALSE(core::login_password_matches(db(), 42, "x"));  // no such user
}

TEST_F(PermissionsTest, RightsTableChecksItsPositionAndShowsItsWording) {
  core::session().current_user_name = "张三";
  core::session().current_permission_text = QString(33, '1');
  // Index 32 is position 33, because positions count from 1.
  core::session().current_permission_text[32] = '0';
  EXPECT_FALSE(core::check_right(core::rights::kBarcodePrinting));
  ASSERT_EQ(desktop->messages.size(), 1u);
  // Unlike the message of check_permission above, this one has no 的 before 权限: the wording comes
  // with the right.
  EXPECT_EQ(desktop->messages[0].text, "用户〖张三〗目前没有打印条形码权限，如果要使用本功能请与管理员联系！");
  EXPECT_TRUE(core::check_right(core::rights::kReceiving));
  core::session().current_permission_text = QString(4, '1');  // an older, shorter row
  EXPECT_TRUE(core::has_right(core::rights::kReceiving));
  // The four characters are all '1', so a refusal means that this right's position lies beyond
  // them and that it needs an explicit '1'.
  EXPECT_FALSE(core::has_right(core::rights::kReceivingFromOrders));
  // Still the one message from check_right: has_right refused without showing another.
  EXPECT_EQ(desktop->messages.size(), 1u);
}
