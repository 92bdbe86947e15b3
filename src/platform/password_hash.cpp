/*
 * Makes and checks login password hashes through Botan. Each hash carries its own salt and cost
 * parameters, so checking needs only the stored text, and changed constants affect new hashes
 * alone.
 */
#include "platform/password_hash.h"

#include <botan/argon2.h>
#include <botan/auto_rng.h>

#include <exception>
#include <string>

namespace platform {
namespace {

// OWASP's moderate Argon2id choice: 19 MiB, two passes, one lane.
constexpr size_t kMemoryKiB = 19456;
constexpr size_t kPasses = 2;
constexpr size_t kLanes = 1;
constexpr uint8_t kArgon2id = 2;

}  // namespace

QString hash_password(const QString& password) {
  const QByteArray utf8 = password.toUtf8();
  Botan::AutoSeeded_RNG rng;
  // The generator supplies a fresh salt, so hashing one password twice gives different texts;
  // compare through verify_password_hash, not by equality.
  const std::string phc = Botan::argon2_generate_pwhash(utf8.constData(), static_cast<size_t>(utf8.size()), rng,
                                                        kLanes, kMemoryKiB, kPasses, kArgon2id);
  return QString::fromStdString(phc);
}

bool verify_password_hash(const QString& password, const QString& stored) {
  // Anything without the Argon2id prefix is turned down before Botan sees it.
  if (!is_password_hash(stored)) return false;
  const QByteArray utf8 = password.toUtf8();
  try {
    return Botan::argon2_check_pwhash(utf8.constData(), static_cast<size_t>(utf8.size()), stored.toStdString());
  } catch (const std::exception&) {
    return false;  // damaged or unsupported parameters
  }
}

bool is_password_hash(const QString& stored) { return stored.startsWith(QStringLiteral("$argon2id$")); }

}  // namespace platform
