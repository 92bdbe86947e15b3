#pragma once
#include <QString>
#include <algorithm>
#include <vector>

namespace platform {

// Search code of a name: each Chinese character of the GB2312 set becomes the lower-case
// initial of its first pinyin reading; every other character is kept, full-width ASCII forms
// (and the ideographic space) come out as plain ASCII. "HIV抗体" -> "HIVkt".
QString make_pinyin_code(const QString& text);

// Lists of Chinese names come in full pinyin order, syllable by syllable, as a Chinese reader
// orders them: by this key, the name itself breaking ties. It is ASCII, so that it compares alike
// in C++, in SQLite and in the server's C collation. Each Chinese character gives its syllable and
// tone digit ("蔡明" -> "cai4ming2"), the digit ending the syllable so that 西安 "xi1an1" comes
// before 先 "xian1" (ü is spelt u with the tone digits 6-9, so that 吕 "lu8" comes after 路 "lu4"
// and before 峦 "luan2", as dictionaries order them); other characters come before Chinese ones, as in ICU's Chinese
// collation: a blank, then punctuation and symbols (all as one sign), digits, Latin letters (in capitals, full-width
// forms and accents folded); after them Chinese characters without a reading and then letters of other scripts, by code
// point. The catalogue keeps a reagent's key beside its name.
QString pinyin_sort_key(const QString& name);

// Rows by the name each one gives, in that order; rows of the same name keep their order.
template <class Rows, class NameOf>
void sort_by_pinyin(Rows& rows, NameOf name_of) {
  using Row = typename Rows::value_type;
  struct Keyed {
    QString key, name;
    Row row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (auto& row : rows) {
    const QString name = name_of(row);
    keyed.push_back({pinyin_sort_key(name), name, std::move(row)});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.name < b.name; });
  auto out = rows.begin();
  for (Keyed& k : keyed) *out++ = std::move(k.row);
}
// Names themselves.
template <class Names>
void sort_names_by_pinyin(Names& names) {
  sort_by_pinyin(names, [](const QString& name) { return name; });
}

}  // namespace platform
