/*
 * Enciphers short values for storage as Base64 text, deciphers them again and makes random key
 * texts. Both directions run through one routine that derives key and initial vector from the key
 * text alone, so nothing but the cipher bytes has to be stored. The text forms wrap the byte forms
 * with a conversion to and from GBK.
 */
#include "platform/cipher.h"

#include <botan/auto_rng.h>
#include <botan/base64.h>
#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gbk.h"

namespace platform {
namespace {

using Bytes = Botan::secure_vector<uint8_t>;

// The key stays in Botan's secure vector, which wipes its memory when released.
struct KeyAndIv {
  Bytes key;
  std::vector<uint8_t> iv;
};

// Key: SHA-1 of the key text's GBK bytes, all 20 bytes. IV: that key's encryption of a zero block.
KeyAndIv derive(const QString& key_text) {
  // The GBK bytes are what is hashed; another encoding of the same key text would give another key
  // and make stored values unreadable.
  const QByteArray key_bytes = to_gbk(key_text);
  auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
  sha1->update(reinterpret_cast<const uint8_t*>(key_bytes.constData()), static_cast<size_t>(key_bytes.size()));
  KeyAndIv result;
  result.key = sha1->final();

  auto blowfish = Botan::BlockCipher::create_or_throw("Blowfish");
  blowfish->set_key(result.key);
  result.iv.assign(blowfish->block_size(), 0);
  blowfish->encrypt(result.iv.data());
  return result;
}

// Feedback by single bytes needs no padding, so the output is as long as the input. The key must
// be set before start takes the initial vector.
QByteArray run_cfb8(const QByteArray& input, const QString& key_text, Botan::Cipher_Dir direction) {
  const KeyAndIv k = derive(key_text);
  auto mode = Botan::Cipher_Mode::create_or_throw("Blowfish/CFB(8)", direction);
  mode->set_key(k.key);
  mode->start(k.iv);
  Bytes buffer(input.begin(), input.end());
  mode->finish(buffer);
  return QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<int>(buffer.size()));
}

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict form: groups of four, alphabet characters only, "=" padding only at the very end.
bool is_strict_base64(const QString& text) {
  const int n = static_cast<int>(text.size());
  if (n % 4 != 0) return false;
  int padding = 0;
  if (n >= 1 && text[n - 1] == u'=') ++padding;
  if (n >= 2 && text[n - 2] == u'=') ++padding;
  // Any "=" outside the counted padding fails here: "AB=C" counts one padding character, yet its
  // "=" at index 2 is still checked and refused. An empty text passes, so the caller tests for
  // that itself.
  for (int i = 0; i < n - padding; ++i) {
    const char16_t c = text[i].unicode();
    // The range test comes first, since the cast to char could turn a wider character into a
    // letter of the alphabet.
    if (c > 0x7F || !is_base64_char(static_cast<char>(c))) return false;
  }
  return true;
}

}  // namespace

QString encrypt_stored_value(const QByteArray& plain, const QString& key_text) {
  if (plain.isEmpty()) return {};
  const QByteArray cipher = run_cfb8(plain, key_text, Botan::ENCRYPTION);
  return QString::fromLatin1(QByteArray::fromStdString(
      Botan::base64_encode(reinterpret_cast<const uint8_t*>(cipher.constData()), static_cast<size_t>(cipher.size()))));
}

QByteArray decrypt_stored_value(const QString& stored, const QString& key_text) {
  if (stored.isEmpty() || !is_strict_base64(stored)) return {};
  Bytes cipher;
  try {
    cipher = Botan::base64_decode(stored.toStdString(), false);
  } catch (const std::exception&) {
    return {};
  }
  if (cipher.empty()) return {};
  return run_cfb8(QByteArray(reinterpret_cast<const char*>(cipher.data()), static_cast<int>(cipher.size())),
                  key_text, Botan::DECRYPTION);
}

QString encrypt_text(const QString& plain, const QString& key_text) {
  // Lengths follow the GBK bytes, not the characters: two Chinese characters are four bytes and
  // give eight characters of Base64.
  return encrypt_stored_value(to_gbk(plain), key_text);
}

QString decrypt_text(const QString& stored, const QString& key_text) {
  return from_gbk(decrypt_stored_value(stored, key_text));
}

namespace {

// Uniform in [0, bound) by rejection, so no value is favoured.
uint32_t uniform_below(Botan::RandomNumberGenerator& rng, uint32_t bound) {
  // The limit is a multiple of the bound, so each remainder is equally likely below it. For 26 it
  // is 4294967274, and the few values from there up are drawn again. The bound must not be zero.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
  for (;;) {
    uint32_t value = 0;
    rng.randomize(reinterpret_cast<uint8_t*>(&value), sizeof value);
    if (value < limit) return value % bound;
  }
}

// First level of GB2312: rows 0xB0-0xD7 of 94 cells each; the last five cells of 0xD7 are empty.
constexpr int kCellsPerRow = 94;
// 40 rows of 94 cells less 5, so 3755 characters.
constexpr int kLevelOneCells = (0xD7 - 0xB0 + 1) * kCellsPerRow - 5;

}  // namespace

QString random_hanzi_key(int count) {
  if (count <= 0) return {};
  Botan::AutoSeeded_RNG rng;
  QByteArray bytes;
  bytes.reserve(count * 2);
  for (int i = 0; i < count; ++i) {
    const int cell = static_cast<int>(uniform_below(rng, kLevelOneCells));
    // The row gives the first byte and the place within it the second. Cell 100 becomes B1 A7, and
    // the last cell, 3754, becomes D7 F9, just before the empty cells.
    bytes.append(static_cast<char>(0xB0 + cell / kCellsPerRow));
    bytes.append(static_cast<char>(0xA1 + cell % kCellsPerRow));
  }
  return from_gbk(bytes);
}

QString random_latin_key(int count) {
  if (count <= 0) return {};
  Botan::AutoSeeded_RNG rng;
  QString key;
  key.reserve(count);
  for (int i = 0; i < count; ++i) key.append(QChar(u'A' + static_cast<char16_t>(uniform_below(rng, 26))));
  return key;
}

}  // namespace platform
