#pragma once
// Login passwords are kept as salted Argon2id hashes in PHC string form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"); the password is taken as UTF-8.
#include <QString>

namespace platform {

QString hash_password(const QString& password);
// False for a wrong password and for a stored text that is not a readable hash.
bool verify_password_hash(const QString& password, const QString& stored);
// True when the stored text is such a hash (rather than an enciphered value of an older installation).
bool is_password_hash(const QString& stored);

}  // namespace platform
