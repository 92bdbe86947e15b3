/*
 * Checks the stored-value cipher and the random key makers of platform/cipher.h. The cipher is
 * held against two yardsticks: fixed stored texts, and a byte-by-byte loop over raw Blowfish that
 * repeats the scheme for arbitrary bytes. Further tests fix what callers can count on: the stored
 * length, repeatable output, round trips of Chinese text, and empty results for malformed input.
 * The text functions work on GBK bytes and the stored form is base64, so lengths here are counted
 * in GBK bytes, not characters.
 */
#include "platform/cipher.h"

#include <botan/block_cipher.h>
#include <botan/hash.h>
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstring>

#include "platform/gbk.h"

namespace {

using platform::decrypt_stored_value;
using platform::decrypt_text;
using platform::encrypt_stored_value;
using platform::encrypt_text;

const QString kHanziKey = QStringLiteral("甲乙丙丁戊己");
const QString kLatinKey = QStringLiteral("QWERTYUI");

// The scheme spelled out one byte at a time over the raw block cipher, without Botan's CFB mode.
QByteArray reference_cfb8(const QByteArray& input, const QString& key_text, bool decrypt) {
  // The key text is hashed as GBK bytes, so the 20-byte SHA-1 digest is the Blowfish key whatever
  // the length of the text.
  const QByteArray key_bytes = platform::to_gbk(key_text);
  auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
  const auto key = sha1->process(reinterpret_cast<const uint8_t*>(key_bytes.constData()),
                                 static_cast<size_t>(key_bytes.size()));
  auto blowfish = Botan::BlockCipher::create_or_throw("Blowfish");
  blowfish->set_key(key);

  uint8_t reg[8] = {};
  blowfish->encrypt(reg);  // initial vector: the zero block enciphered
  QByteArray output;
  for (const char in : input) {
    uint8_t stream[8];
    // The register is enciphered in both directions, since deciphering needs the same stream. Only
    // the first of the eight bytes is used, so the block cipher runs once per input byte.
    blowfish->encrypt_n(reg, stream, 1);
    const uint8_t out = static_cast<uint8_t>(in) ^ stream[0];
    // The feedback is the ciphertext byte either way: the result when enciphering, the input when
    // deciphering. Feeding back the plain byte would make the two directions drift apart after the
    // first byte.
    const uint8_t cipher_byte = decrypt ? static_cast<uint8_t>(in) : out;
    // Drops the oldest byte to free the last place; the ranges overlap, hence memmove.
    std::memmove(reg, reg + 1, 7);
    reg[7] = cipher_byte;
    output.append(static_cast<char>(out));
  }
  return output;
}

// Values computed outside Botan (OpenSSL's Blowfish with a 20-byte key and a hand-written
// CFB-8 loop); they pin the key derivation, the IV and the feedback width together.
TEST(StoredValueCipher, MatchesIndependentlyComputedValues) {
  struct Case {
    QString plain;
    QString key;
    QString stored;
  };
  const Case cases[] = {
      {QStringLiteral("试剂管理123"), kHanziKey, QStringLiteral("TkBbCKtaghL2Yi4=")},
      {QStringLiteral("a"), QStringLiteral("ABCD"), QStringLiteral("rw==")},
      {QStringLiteral("30"), kLatinKey, QStringLiteral("vMA=")},
      {QStringLiteral("加载窗口"), kLatinKey, QStringLiteral("M8/o9kAGOfs=")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain.toStdString());
    EXPECT_EQ(encrypt_text(c.plain, c.key), c.stored);
    EXPECT_EQ(decrypt_text(c.stored, c.key), c.plain);
  }
}

TEST(StoredValueCipher, MatchesByteWiseFeedbackLoopForAllLengths) {
  QByteArray plain;
  for (int n = 1; n <= 40; ++n) {
    // The buffer grows by one byte per round, from 48 at n = 1 to 48, 85 at n = 2. Beyond eight
    // bytes the register holds ciphertext alone, with nothing left of the initial vector.
    plain.append(static_cast<char>((n * 37 + 11) & 0xFF));  // every byte value range, zeros included
    for (const QString& key : {kHanziKey, kLatinKey, QStringLiteral("ABCD")}) {
      SCOPED_TRACE(n);
      const QByteArray expected = reference_cfb8(plain, key, false);
      const QString stored = encrypt_stored_value(plain, key);
      EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()), expected);
      EXPECT_EQ(reference_cfb8(expected, key, true), plain);  // the loop itself inverts
      EXPECT_EQ(decrypt_stored_value(stored, key), plain);
    }
  }
}

TEST(StoredValueCipher, StoredLengthFollowsPlainLength) {
  for (int n = 1; n <= 10; ++n) {
    const QString stored = encrypt_stored_value(QByteArray(n, 'x'), kLatinKey);
    // Base64 writes four characters for each started group of three bytes: n = 4 gives 6 / 3 = 2
    // groups, so 8 characters.
    EXPECT_EQ(stored.size(), 4 * ((n + 2) / 3)) << n;
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), n) << n;
  }
  const QString one = encrypt_text(QStringLiteral("7"), kLatinKey);
  EXPECT_EQ(one.size(), 4);
  EXPECT_TRUE(one.endsWith(QStringLiteral("==")));
}

TEST(StoredValueCipher, SameInputSameOutputOtherKeyOtherBytes) {
  const QString password = QStringLiteral("检验科2024");
  EXPECT_EQ(encrypt_text(password, kLatinKey), encrypt_text(password, kLatinKey));
  // The keys differ in their last letter only.
  EXPECT_NE(encrypt_text(password, kLatinKey), encrypt_text(password, QStringLiteral("QWERTYUJ")));

  const QString stored = encrypt_text(password, kLatinKey);
  EXPECT_NE(decrypt_stored_value(stored, kHanziKey), platform::to_gbk(password));
  EXPECT_NE(decrypt_text(stored, kHanziKey), password);
}

TEST(StoredValueCipher, ChineseTextRoundTrips) {
  for (const QString& text : {QStringLiteral("禾檀软件"), QStringLiteral("不加载窗口"),
                              QStringLiteral("乙肝表面抗原 (HBsAg) 诊断试剂盒"), QStringLiteral("x")}) {
    for (const QString& key : {kHanziKey, kLatinKey}) {
      const QString stored = encrypt_text(text, key);
      EXPECT_EQ(stored.size(), 4 * ((platform::gbk_length(text) + 2) / 3));
      EXPECT_EQ(decrypt_text(stored, key), text);
    }
  }
}

TEST(StoredValueCipher, DecipheredTextEndsAtFirstZeroByte) {
  // The length is given because the constructor would otherwise stop at the embedded zero.
  const QByteArray plain("abc\0def", 7);
  const QString stored = encrypt_stored_value(plain, kLatinKey);
  EXPECT_EQ(decrypt_stored_value(stored, kLatinKey), plain);
  EXPECT_EQ(decrypt_text(stored, kLatinKey), QStringLiteral("abc"));
}

TEST(StoredValueCipher, EmptyAndMalformedInputGiveEmpty) {
  EXPECT_TRUE(encrypt_stored_value({}, kLatinKey).isEmpty());
  EXPECT_TRUE(encrypt_text({}, kLatinKey).isEmpty());
  EXPECT_TRUE(decrypt_stored_value({}, kLatinKey).isEmpty());
  EXPECT_TRUE(decrypt_text({}, kLatinKey).isEmpty());

  // Mostly variations on "vMA=", the valid stored form of "30" above. QByteArray::fromBase64 skips
  // foreign characters by default, so its leniency alone would let several of these through as
  // bytes.
  for (const QString& bad : {QStringLiteral("vM$="), QStringLiteral("vMA"), QStringLiteral("v MA="),
                             QStringLiteral("vMA=\n"), QStringLiteral("v=A="), QStringLiteral("===="),
                             QStringLiteral("A==="), QStringLiteral("试剂试剂"), QStringLiteral("vM-_")}) {
    EXPECT_TRUE(decrypt_stored_value(bad, kLatinKey).isEmpty()) << bad.toStdString();
  }
}

TEST(RandomKeys, HanziKeyUsesFirstLevelGb2312Characters) {
  const QString key = platform::random_hanzi_key(6);
  ASSERT_EQ(key.size(), 6);
  const QByteArray bytes = platform::to_gbk(key);
  // Two bytes per character; the loop below indexes up to byte 11, so a shorter result must end
  // the test here.
  ASSERT_EQ(bytes.size(), 12);
  for (int i = 0; i < 12; i += 2) {
    // A plain char may be signed, and 0xB0 would then read as -80 and fail the range check.
    const int lead = static_cast<uint8_t>(bytes[i]);
    const int trail = static_cast<uint8_t>(bytes[i + 1]);
    EXPECT_TRUE(lead >= 0xB0 && lead <= 0xD7) << lead;
    EXPECT_TRUE(trail >= 0xA1 && trail <= 0xFE) << trail;
    EXPECT_FALSE(lead == 0xD7 && trail >= 0xFA) << "empty cell";
  }
  // Two draws can match only by chance: the ranges above leave 40 * 94 - 5 = 3755 characters for
  // each of six places.
  EXPECT_NE(platform::random_hanzi_key(6), key);
  EXPECT_TRUE(platform::random_hanzi_key(0).isEmpty());
}

TEST(RandomKeys, LatinKeyIsUpperCaseLetters) {
  const QString key = platform::random_latin_key(8);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{8}$")).match(key).hasMatch()) << key.toStdString();
  EXPECT_NE(platform::random_latin_key(8), key);
  EXPECT_TRUE(platform::random_latin_key(0).isEmpty());
}

}  // namespace
