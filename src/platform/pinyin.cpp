/*
 * Turns names into search codes and sort keys by way of two tables, each unfolded on first use
 * into an array indexed by character and then kept for the life of the program. make_pinyin_code
 * looks up one initial per UTF-16 unit, while pinyin_sort_key works by whole code point and looks
 * up a full syllable. The sort key's order rests on the ASCII values of what each branch appends,
 * so a changed sign or letter case there moves whole groups of names.
 */
#include "platform/pinyin.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>

#include "platform/gbk.h"

namespace platform {
namespace {

#include "platform/pinyin_table.inc"

constexpr int kFirstLead = 0xB0;
constexpr int kLastLead = 0xF7;
constexpr int kFirstTrail = 0xA1;
constexpr int kLastTrail = 0xFE;
// 94 cells: a row runs from trail byte 0xA1 to 0xFE.
constexpr int kCellsPerRow = kLastTrail - kFirstTrail + 1;
// One letter for each of 72 rows of 94 cells, 6768 in all, not counting the literal's closing NUL.
static_assert(sizeof(kPinyinInitials) - 1 == (kLastLead - kFirstLead + 1) * kCellsPerRow);

using InitialByCodeUnit = std::array<char, 0x10000>;

// The table is keyed by GBK cell; names arrive as Unicode. Decoding every cell once gives a
// direct lookup by UTF-16 code unit (all GB2312 characters lie in the BMP).
std::unique_ptr<InitialByCodeUnit> build_lookup() {
  auto lookup = std::make_unique<InitialByCodeUnit>();
  lookup->fill(0);
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      // Row by row: lead 0xB1 with trail 0xA2 is at 1 * 94 + 1 = 95.
      const char letter = kPinyinInitials[(lead - kFirstLead) * kCellsPerRow + (trail - kFirstTrail)];
      // A cell without an initial stays 0 in the lookup, which makes make_pinyin_code keep the
      // character as it is.
      if (letter == '.') continue;
      const char cell[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const QString decoded = from_gbk(QByteArray(cell, 2));
      if (decoded.size() == 1) (*lookup)[decoded[0].unicode()] = letter;
    }
  }
  return lookup;
}

const InitialByCodeUnit& lookup() {
  static const std::unique_ptr<InitialByCodeUnit> table = build_lookup();
  return *table;
}

struct PinyinReading {
  const char* syllable;
  const char16_t* characters;
};

#include "platform/pinyin_readings.inc"

constexpr char32_t kFirstIdeograph = 0x3400;
constexpr char32_t kLastIdeograph = 0x9FFF;

// Index + 1 into kPinyinReadings of each ideograph of the table's range, 0 for none.
using ReadingByCharacter = std::array<std::uint16_t, kLastIdeograph - kFirstIdeograph + 1>;
// Index + 1 must fit in 16 bits, with 0 left over to mean no reading.
static_assert(std::size(kPinyinReadings) < 0xFFFF);

std::unique_ptr<ReadingByCharacter> build_readings() {
  auto readings = std::make_unique<ReadingByCharacter>();
  readings->fill(0);
  // The characters index the array unchecked, so each one in the table must lie between
  // kFirstIdeograph and kLastIdeograph. One listed under two syllables would keep the later.
  for (std::size_t i = 0; i < std::size(kPinyinReadings); ++i)
    for (const char16_t* c = kPinyinReadings[i].characters; *c; ++c)
      (*readings)[*c - kFirstIdeograph] = static_cast<std::uint16_t>(i + 1);
  return readings;
}

const char* reading_of(char32_t c) {
  static const std::unique_ptr<ReadingByCharacter> table = build_readings();
  if (c < kFirstIdeograph || c > kLastIdeograph) return nullptr;
  const std::uint16_t i = (*table)[c - kFirstIdeograph];
  return i ? kPinyinReadings[i - 1].syllable : nullptr;
}

// Padding to six hex digits makes text order equal numeric order: 0x3042 with marker '~' gives
// "~003042". Six digits hold the highest code point, 0x10FFFF.
void append_code_point(QString& key, char marker, char32_t c) {
  key += QLatin1Char(marker);
  key += QString::number(c, 16).rightJustified(6, QLatin1Char('0'));
}

// A Latin letter with an accent or other mark: its base letter in capitals; 0 for anything else.
char latin_base(char32_t c) {
  if (QChar::script(c) != QChar::Script_Latin) return 0;
  // Decomposition puts the base letter first, so é gives E. A letter that does not decompose, such
  // as ø, stays outside ASCII and gives 0.
  const QString base = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
  if (base.isEmpty() || base[0].unicode() >= 0x80 || !base[0].isLetter()) return 0;
  return static_cast<char>(base[0].toUpper().unicode());
}

}  // namespace

QString make_pinyin_code(const QString& text) {
  if (text.isEmpty()) return {};
  const InitialByCodeUnit& initials = lookup();
  QString code;
  code.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The full-width forms lie 0xFEE0 above ASCII: 0xFF21 becomes 0x41, "A".
    if (u >= 0xFF01 && u <= 0xFF5E) {
      code.append(QChar(char16_t(u - 0xFEE0)));  // full-width ASCII form -> ASCII
    } else if (u == 0x3000) {
      code.append(QLatin1Char(' '));
    } else if (const char letter = initials[u]) {
      code.append(QLatin1Char(letter));
    } else {
      code.append(c);
    }
  }
  return code;
}

QString pinyin_sort_key(const QString& name) {
  QString key;
  key.reserve(name.size() * 4);
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t c = name[i].unicode();
    // A surrogate pair is read as one character and its second half skipped; an unpaired half goes
    // on as it stands.
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(name[i].unicode(), name[i + 1].unicode());
      ++i;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width ASCII form -> ASCII
    // Capitals keep Latin letters ahead of the lower-case syllables in ASCII order.
    if (c >= u'a' && c <= u'z') {
      key += QLatin1Char(static_cast<char>(c - u'a' + u'A'));
    } else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
      key += QLatin1Char(static_cast<char>(c));
    } else if (const char* reading = reading_of(c)) {
      key += QLatin1String(reading);
    } else if (QChar::isSpace(c)) {
      key += QLatin1Char(' ');
    } else if (!QChar::isLetter(c)) {
      // '#' sorts after the blank and before '0'.
      key += QLatin1Char('#');
    } else if (const char base = latin_base(c)) {
      key += QLatin1Char(base);
    } else {
      // Both markers sort after 'z', and '{' before '~', so these characters follow every
      // syllable.
      append_code_point(key, QChar::script(c) == QChar::Script_Han ? '{' : '~', c);
    }
  }
  return key;
}

}  // namespace platform
