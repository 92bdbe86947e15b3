/*
 * Hashes passwords and checks them against the stored text; every test makes its own hashes, and
 * as the salt varies them, results are judged by verifying, not by comparing with a fixed text.
 */
#include "platform/password_hash.h"

#include <gtest/gtest.h>

namespace {

using platform::hash_password;
using platform::is_password_hash;
using platform::verify_password_hash;

TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
  const QString password = QStringLiteral("检验科Lab-2024");
  const QString stored = hash_password(password);
  EXPECT_TRUE(is_password_hash(stored));
  EXPECT_TRUE(verify_password_hash(password, stored));
  EXPECT_FALSE(verify_password_hash(QStringLiteral("检验科Lab-2025"), stored));
  // Differs only in the case of one letter, so a check that folds case fails here.
  EXPECT_FALSE(verify_password_hash(QStringLiteral("检验科lab-2024"), stored));
  EXPECT_FALSE(verify_password_hash(QString(), stored));
}

TEST(PasswordHash, EmptyPasswordIsHashedToo) {
  const QString stored = hash_password(QString());
  EXPECT_TRUE(verify_password_hash(QString(), stored));
  EXPECT_FALSE(verify_password_hash(QStringLiteral(" "), stored));
}

TEST(PasswordHash, SaltMakesEveryHashDifferent) {
  const QString a = hash_password(QStringLiteral("123456"));
  const QString b = hash_password(QStringLiteral("123456"));
  EXPECT_NE(a, b);
  // Only the password and the stored text are passed, so the salt must be read back from that
  // text.
  EXPECT_TRUE(verify_password_hash(QStringLiteral("123456"), a));
  EXPECT_TRUE(verify_password_hash(QStringLiteral("123456"), b));
}

TEST(PasswordHash, OtherStoredTextsAreNotHashes) {
  // Enciphered values of older installations are Base64 and never start with "$".
  for (const QString& stored : {QString(), QStringLiteral("vMA="), QStringLiteral("$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaA"),
                                QStringLiteral("argon2id")}) {
    EXPECT_FALSE(is_password_hash(stored)) << stored.toStdString();
    // The password equals the second stored text, so a fallback to plain comparison would be
    // caught.
    EXPECT_FALSE(verify_password_hash(QStringLiteral("vMA="), stored)) << stored.toStdString();
  }
}

TEST(PasswordHash, DamagedHashIsRejectedWithoutThrowing) {
  const QString stored = hash_password(QStringLiteral("secret"));
  const QString truncated = stored.left(stored.size() - 10);
  QString flipped = stored;
  // The last character of unpadded Base64 can carry unused bits, so the one before it is changed;
  // an A becomes B, so the text always differs.
  flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == u'A' ? u'B' : u'A';
  for (const QString& damaged : {truncated, flipped, QStringLiteral("$argon2id$"),
                                 QStringLiteral("$argon2id$v=19$m=x,t=2,p=1$$")}) {
    EXPECT_FALSE(verify_password_hash(QStringLiteral("secret"), damaged)) << damaged.toStdString();
  }
}

}  // namespace
