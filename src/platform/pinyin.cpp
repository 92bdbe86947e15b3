#include "platform/pinyin.h"

#include <array>
#include <memory>

#include "platform/gbk.h"

namespace platform {
namespace {

#include "platform/pinyin_table.inc"

constexpr int kFirstLead = 0xB0;
constexpr int kLastLead = 0xF7;
constexpr int kFirstTrail = 0xA1;
constexpr int kLastTrail = 0xFE;
constexpr int kCellsPerRow = kLastTrail - kFirstTrail + 1;
static_assert(sizeof(kPinyinInitials) - 1 == (kLastLead - kFirstLead + 1) * kCellsPerRow);

using InitialByCodeUnit = std::array<char, 0x10000>;

// The table is keyed by GBK cell; names arrive as Unicode. Decoding every cell once gives a
// direct lookup by UTF-16 code unit (all GB2312 characters lie in the BMP).
std::unique_ptr<InitialByCodeUnit> build_lookup() {
  auto lookup = std::make_unique<InitialByCodeUnit>();
  lookup->fill(0);
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      const char letter = kPinyinInitials[(lead - kFirstLead) * kCellsPerRow + (trail - kFirstTrail)];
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

}  // namespace

QString make_pinyin_code(const QString& text) {
  if (text.isEmpty()) return {};
  const InitialByCodeUnit& initials = lookup();
  QString code;
  code.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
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

QString pinyin_sort_key(const QString& name) { return make_pinyin_code(name).toUpper(); }

}  // namespace platform
