#pragma once
#include <QString>
#include <algorithm>
#include <vector>

namespace platform {

// Search code of a name: each Chinese character of the GB2312 set becomes the lower-case
// initial of its first pinyin reading; every other character is kept, full-width ASCII forms
// (and the ideographic space) come out as plain ASCII. "HIV抗体" -> "HIVkt".
QString make_pinyin_code(const QString& text);

// Lists of Chinese names come in pinyin order: by the name's pinyin code in capitals, as the
// catalogue stores it (this key), the name itself breaking ties.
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
