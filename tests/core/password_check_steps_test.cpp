// What runs while a password's hash is checked: the steps in turn, none begun once the check is
// done, and the answer the same whatever they did.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/login_data.h"
#include "platform/password_hash.h"
#include "support/fixture.h"

class PasswordCheckStepsTest : public testing_support::AppFixture {};

TEST_F(PasswordCheckStepsTest, StepsRunInTurnUntilTheCheckIsDone) {
  const QString stored = platform::hash_password(QStringLiteral("Lab-2017"));
  for (const QString& typed : {QStringLiteral("Lab-2017"), QStringLiteral("lab-2017")}) {
    std::vector<int> ran;
    // Quick steps all run, in their order.
    EXPECT_EQ(core::verify_user_password(db(), 1, stored, typed,
                                         {[&] { ran.push_back(1); }, [&] { ran.push_back(2); }}),
              typed == QStringLiteral("Lab-2017"));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // A step that outlasts the check leaves the next one out.
    ran.clear();
    EXPECT_EQ(core::verify_user_password(db(), 1, stored, typed,
                                         {[&] {
                                            ran.push_back(1);
                                            std::this_thread::sleep_for(std::chrono::seconds(2));
                                          },
                                          [&] { ran.push_back(2); }}),
              typed == QStringLiteral("Lab-2017"));
    EXPECT_EQ(ran, std::vector<int>{1});
  }
}
