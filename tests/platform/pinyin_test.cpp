#include "platform/pinyin.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

TEST(PinyinCode, EveryGb2312CharacterHasAnInitialAndAFullReadingWithIt) {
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
      // Its full reading, by which lists are sorted, begins with the initial the keeper searches by.
      EXPECT_TRUE(platform::pinyin_sort_key(c).startsWith(code)) << c.toStdString();
    }
  }
  EXPECT_EQ(characters, 6763);
  EXPECT_EQ(with_initial, 6763);
}

}  // namespace

namespace {

// Names that a sorted list shows in this order, each before the next.
TEST(PinyinSortKey, OrdersSyllableBySyllable) {
  const std::vector<std::pair<QString, QString>> before = {
      {"蔡明", "陈静"},  // cai before chen, though the initials CM and CJ stand the other way
      {"张伟", "赵丽"},  // zhang, zhao, zhou, zhu
      {"赵丽", "周强"},
      {"周强", "朱刚"},
      {"西安", "先"},  // xi an before xian: the tone digit ends the syllable
      {"西", "喜"},    // the tones of one syllable: xi1 before xi3
      {"喜", "虾"},    // every tone of xi before xia
      {"路", "吕"},    // lu, lü, luan, lüe, lun
      {"吕", "峦"},
      {"峦", "略"},
      {"略", "论"},
      {"长春", "厦门"},  // chang (as its initial C) and xia (as X): the reading of its place in GB2312
      {"在", "曾"},      // zeng, as its initial Z, not ceng
      {"", " 试剂"},     // nothing first, then a blank, punctuation, digits, Latin letters, Chinese
      {" 试剂", "(进口)试剂"},
      {"(进口)试剂", "10号冰箱"},
      {"10号冰箱", "1号冰箱"},  // digits as text, as ICU has them
      {"1号冰箱", "HIV抗体"},
      {"HIV抗体", "阿胶"},
      {"hiv", "HIVkt"},  // Latin letters without regard to case or width
      {"ＡＢ型血", "AC"},
      {"阿胶", "丂"},        // a reading outside GB2312 still counts
      {"朱刚", "𬌗"},      // Chinese characters without a reading after those with one
      {"𬌗", "α-淀粉酶"},  // then letters of other scripts
  };
  for (const auto& [first, second] : before)
    EXPECT_LT(platform::pinyin_sort_key(first), platform::pinyin_sort_key(second))
        << first.toStdString() << " / " << second.toStdString();
  // Case, width and simplified or traditional forms of one reading are alike to the key; the
  // list then orders such names by the names themselves.
  EXPECT_EQ(platform::pinyin_sort_key("ＨＩＶ抗体"), platform::pinyin_sort_key("hiv抗体"));
  EXPECT_EQ(platform::pinyin_sort_key("試劑"), platform::pinyin_sort_key("试剂"));
  EXPECT_EQ(platform::pinyin_sort_key("蔡明"), "cai4ming2");
  QStringList names = {"朱刚", "试剂", "試劑", "蔡明"};
  platform::sort_names_by_pinyin(names);
  EXPECT_EQ(names, QStringList({"蔡明", "試劑", "试剂", "朱刚"}));
}

}  // namespace
