#include <gtest/gtest.h>

#include "core/permissions.h"
#include "core/session.h"
#include "support/fixture.h"

using core::CheckKind;

class PermissionsTest : public testing_support::AppFixture {};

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

  core::session().current_permission_text = QString(33, '1');
  EXPECT_TRUE(core::check_permission(20, CheckKind::RefusedOnZero, "用户管理"));
  EXPECT_EQ(desktop->messages.size(), 1u);
}

TEST_F(PermissionsTest, AdministratorIsTheFirstRowWhateverItsName) {
  core::session().current_user_id = "1";
  core::session().current_user_name = "主任";
  EXPECT_TRUE(core::is_administrator());
  core::session().current_user_id = "2";
  core::session().current_user_name = "管理员";
  EXPECT_FALSE(core::is_administrator());
}
