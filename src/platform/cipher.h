#pragma once
// Enciphered stored values: Base64 of Blowfish in 8-bit cipher feedback, keyed by the SHA-1 of
// a role's key text. The scheme is fixed bit for bit so that values of existing installations
// stay readable; the cipher reports nothing, a wrong key merely gives wrong bytes.
#include <QByteArray>
#include <QString>

namespace platform {

// Plain bytes -> Base64 text of as many cipher bytes; empty in, empty out.
QString encrypt_stored_value(const QByteArray& plain, const QString& key_text);
// Base64 text -> plain bytes; empty or malformed Base64 gives empty bytes.
QByteArray decrypt_stored_value(const QString& stored, const QString& key_text);

// Text forms: the plain text is taken as its GBK bytes and read back up to its first zero byte.
QString encrypt_text(const QString& plain, const QString& key_text);
QString decrypt_text(const QString& stored, const QString& key_text);

// The stored length of `plain_bytes` enciphered (Base64 of as many bytes), and the most plain
// bytes whose stored form takes at most `stored_length` characters.
constexpr int enciphered_length(int plain_bytes) { return (plain_bytes + 2) / 3 * 4; }
constexpr int plain_bytes_within(int stored_length) { return stored_length / 4 * 3; }

// Key texts for a new installation, from a cryptographic random source.
// count characters of the first level of GB2312 Chinese characters.
QString random_hanzi_key(int count);
// count upper-case letters A-Z.
QString random_latin_key(int count);

}  // namespace platform
