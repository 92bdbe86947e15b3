#include "platform/pinyin.h"

#include <gtest/gtest.h>

#include "platform/gbk.h"

namespace {

using platform::make_pinyin_code;

TEST(PinyinCode, Cases) {
  struct Case {
    QString name;
    QString code;
  };
  const Case cases[] = {
      {QString(), QString()},
      {QStringLiteral("试剂"), QStringLiteral("sj")},
      {QStringLiteral("乙肝表面抗原"), QStringLiteral("ygbmky")},
      {QStringLiteral("HIV抗体"), QStringLiteral("HIVkt")},
      {QStringLiteral("ＡＢ型血"), QStringLiteral("ABxx")},  // full-width letters come out as ASCII
      // several readings: the first listed counts
      {QStringLiteral("行"), QStringLiteral("x")},
      {QStringLiteral("血"), QStringLiteral("x")},
      {QStringLiteral("长"), QStringLiteral("c")},
      {QStringLiteral("厦门"), QStringLiteral("xm")},
      {QStringLiteral("曾"), QStringLiteral("z")},
      // no initial consonant: the vowel; y and w count as initials
      {QStringLiteral("爱"), QStringLiteral("a")},
      {QStringLiteral("二"), QStringLiteral("e")},
      {QStringLiteral("欧"), QStringLiteral("o")},
      {QStringLiteral("一"), QStringLiteral("y")},
      {QStringLiteral("五"), QStringLiteral("w")},
      {QStringLiteral("绿"), QStringLiteral("l")},  // lǜ
      {QStringLiteral("女"), QStringLiteral("n")},  // nǚ
      // first and last cell of the area; the second level is ordered by radical, not by reading
      {QStringLiteral("啊"), QStringLiteral("a")},
      {QStringLiteral("亟"), QStringLiteral("j")},
      {QStringLiteral("齄"), QStringLiteral("z")},
      // ASCII keeps its case; full-width digits, punctuation and the ideographic space become ASCII
      {QStringLiteral("aB 1-2.x"), QStringLiteral("aB 1-2.x")},
      {QStringLiteral("１２３，（试）　剂"), QStringLiteral("123,(s) j")},
      // kept: GBK symbols, GBK extension characters, characters outside GBK
      {QStringLiteral("试剂。℃"), QStringLiteral("sj。℃")},
      {QStringLiteral("丂试"), QStringLiteral("丂s")},
      {QStringLiteral("한试🧪"), QStringLiteral("한s🧪")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_pinyin_code(c.name), c.code) << c.name.toStdString();
  }
}

TEST(PinyinCode, EveryGb2312CharacterHasAnInitial) {
  int characters = 0;
  int with_initial = 0;
  for (int lead = 0xB0; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      const char cell[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const QString c = platform::from_gbk(QByteArray(cell, 2));
      if (c.size() != 1 || c[0].unicode() == 0xFFFD) continue;
      ++characters;
      const QString code = make_pinyin_code(c);
      if (code.size() == 1 && code[0] >= u'a' && code[0] <= u'z') ++with_initial;
      else ADD_FAILURE() << "no initial for " << c.toStdString() << " at " << std::hex << lead << trail;
    }
  }
  EXPECT_EQ(characters, 6763);
  EXPECT_EQ(with_initial, 6763);
}

}  // namespace
