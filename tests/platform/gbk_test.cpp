#include "platform/gbk.h"

#include <gtest/gtest.h>

namespace {

// Byte lengths decide whether a name fits its column, and '?' is what a GBK-only store keeps.
TEST(Gbk, BytesAndLengths) {
  struct Case {
    QString text;
    QByteArray bytes;
  };
  const Case cases[] = {
      {QString(), QByteArray()},
      {QStringLiteral("Ab1"), QByteArray("Ab1")},
      {QStringLiteral("试剂"), QByteArray("\xCA\xD4\xBC\xC1")},
      {QStringLiteral("ＡＢ"), QByteArray("\xA3\xC1\xA3\xC2")},
      {QStringLiteral("丂"), QByteArray("\x81\x40")},        // extension area
      {QStringLiteral("한a🧪b"), QByteArray("?a?b")},         // not in GBK; one '?' per character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::to_gbk(c.text), c.bytes) << c.text.toStdString();
    EXPECT_EQ(platform::gbk_length(c.text), c.bytes.size()) << c.text.toStdString();
  }
}

TEST(Gbk, DecodingStopsAtZeroAndSurvivesBadBytes) {
  EXPECT_EQ(platform::from_gbk(QByteArray("\xCA\xD4\xBC\xC1", 4)), QStringLiteral("试剂"));
  EXPECT_EQ(platform::from_gbk(QByteArray("\xCA\xD4\0\xBC\xC1", 5)), QStringLiteral("试"));
  EXPECT_TRUE(platform::from_gbk(QByteArray("\0abc", 4)).isEmpty());
  // A lone lead byte at the end and an invalid byte are replaced, the rest is kept.
  EXPECT_EQ(platform::from_gbk(QByteArray("a\xFF" "b\xCA", 4)), QStringLiteral("a\uFFFDb\uFFFD"));
}

}  // namespace
