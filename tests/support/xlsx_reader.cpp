/*
 * Turns a workbook file into an XlsxSheet in memory. The zip archive is unpacked into a map of its
 * members, the styles and shared strings are read into lists, and the sheet's XML is then walked
 * once, its cells pointing into those lists by index. The lists must therefore be complete before
 * the walk starts. A damaged archive or a missing sheet member gives std::nullopt, while absent
 * styles or strings just leave the lists empty.
 */
#include "support/xlsx_reader.h"

#include <zlib.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <vector>

namespace testing_support {
namespace {

// Reads a little-endian number of up to four bytes, highest byte first: 2E 01 gives 0x012E, or
// 302. The caller checks that the bytes lie inside the array.
quint32 le(const QByteArray& b, qsizetype at, int bytes) {
  quint32 v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b.at(at + i));
  return v;
}

// The members of a zip archive by name, inflated.
std::optional<QMap<QString, QByteArray>> unzip(const QByteArray& zip) {
  // The end record is searched from the back because it closes the archive, with at most a comment
  // after its 22 fixed bytes.
  const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
  if (end < 0 || end + 22 > zip.size()) return std::nullopt;
  const int count = int(le(zip, end + 10, 2));
  qsizetype at = le(zip, end + 16, 4);
  QMap<QString, QByteArray> members;
  for (int i = 0; i < count; ++i) {
    if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) return std::nullopt;
    const int method = int(le(zip, at + 10, 2));
    const quint32 packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
    const int name_len = int(le(zip, at + 28, 2)), extra_len = int(le(zip, at + 30, 2)),
              comment_len = int(le(zip, at + 32, 2));
    const qsizetype local = le(zip, at + 42, 4);
    const QString name = QString::fromUtf8(zip.mid(at + 46, name_len));
    // Moves to the next directory entry now, so that the early continue for stored members cannot
    // skip it.
    at += 46 + name_len + extra_len + comment_len;
    if (local + 30 > zip.size()) return std::nullopt;
    // The local header has its own name and extra lengths, which may differ from the directory's.
    // With the header at 100, a 24-byte name and no extra field, the data starts at 154.
    const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
    const QByteArray raw = zip.mid(data, packed);
    if (method == 0) {
      members[name] = raw;
      continue;
    }
    QByteArray out(qsizetype(size), '\0');
    z_stream s{};
    // Negative window bits select raw deflate, since zip members carry no zlib header.
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    // The output buffer has the full unpacked size, so one call must reach the end of the stream;
    // a cut-off member fails here.
    const int result = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    if (result != Z_STREAM_END) return std::nullopt;
    members[name] = out;
  }
  return members;
}

struct Style {
  bool bold = false, text_format = false, bordered = false;
};

// The result is indexed by a cell's "s" attribute. Fonts and borders come before cellXfs in the
// styles member, so their lists are filled when an xf refers to them.
std::vector<Style> read_styles(const QByteArray& xml) {
  std::vector<bool> bold_fonts, thin_borders;
  std::vector<Style> styles;
  QXmlStreamReader r(xml);
  // Other xf elements, those in cellStyleXfs, must not be counted, or the indexes of the cell
  // styles would shift.
  bool in_cell_xfs = false;
  int sides = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const auto n = r.name();
      if (n == QLatin1String("font")) bold_fonts.push_back(false);
      else if (n == QLatin1String("b") && !bold_fonts.empty()) bold_fonts.back() = true;
      else if (n == QLatin1String("border")) sides = 0;
      else if ((n == QLatin1String("left") || n == QLatin1String("right") || n == QLatin1String("top") ||
                n == QLatin1String("bottom")) &&
               r.attributes().value(QLatin1String("style")) == QLatin1String("thin"))
        ++sides;
      else if (n == QLatin1String("cellXfs")) in_cell_xfs = true;
      else if (n == QLatin1String("xf") && in_cell_xfs) {
        const auto a = r.attributes();
        const int font = a.value(QLatin1String("fontId")).toInt();
        const int border = a.value(QLatin1String("borderId")).toInt();
        styles.push_back({font < int(bold_fonts.size()) && bold_fonts[font],
                          a.value(QLatin1String("numFmtId")).toInt() == 49,
                          border < int(thin_borders.size()) && thin_borders[border]});
      }
    } else if (r.isEndElement()) {
      // A border is judged only at its end, once its thin sides have been counted.
      if (r.name() == QLatin1String("border")) thin_borders.push_back(sides == 4);
      else if (r.name() == QLatin1String("cellXfs")) in_cell_xfs = false;
    }
  }
  return styles;
}

QStringList read_shared_strings(const QByteArray& xml) {
  QStringList strings;
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    r.readNext();
    // One entry per si, even an empty one, keeps the indexes right; the several t runs of a
    // formatted string are joined.
    if (r.isStartElement() && r.name() == QLatin1String("si")) strings << QString();
    else if (r.isStartElement() && r.name() == QLatin1String("t") && !strings.isEmpty())
      strings.last() += r.readElementText();
  }
  return strings;
}

// Letters are base 26 digits from 1 to 26, without a zero: "AB3" gives 1 * 26 + 2 = 28.
int column_number(const QString& address) {
  int n = 0;
  for (const QChar c : address) {
    if (!c.isLetter()) break;
    n = n * 26 + (c.unicode() - 'A' + 1);
  }
  return n;
}

// Inverse of column_number. The n - 1 makes up for the missing zero: 28 gives B, then 27 / 26 = 1
// gives A, so "AB".
QString column_letters(int n) {
  QString s;
  for (; n > 0; n = (n - 1) / 26) s.prepend(QChar('A' + (n - 1) % 26));
  return s;
}

}  // namespace

// Finds the row's last column first, then fills gaps with empty texts: with only B3 and D3
// present, row 3 has four texts, the first and third empty. A row without cells gives an empty
// list.
QStringList XlsxSheet::row(int row) const {
  int last = 0;
  const QString digits = QString::number(row);
  for (auto it = cells.begin(); it != cells.end(); ++it)
    if (it.key().mid(it.key().indexOf(QRegularExpression(QStringLiteral("[0-9]")))) == digits)
      last = std::max(last, column_number(it.key()));
  QStringList texts;
  for (int k = 1; k <= last; ++k) texts << text(column_letters(k) + digits);
  return texts;
}

std::optional<XlsxSheet> read_xlsx(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const auto members = unzip(file.readAll());
  if (!members || !members->contains(QStringLiteral("xl/worksheets/sheet1.xml"))) return std::nullopt;
  const std::vector<Style> styles = read_styles(members->value(QStringLiteral("xl/styles.xml")));
  const QStringList strings = read_shared_strings(members->value(QStringLiteral("xl/sharedStrings.xml")));

  XlsxSheet sheet;
  QXmlStreamReader book(members->value(QStringLiteral("xl/workbook.xml")));
  while (!book.atEnd())
    if (book.readNext() == QXmlStreamReader::StartElement && book.name() == QLatin1String("sheet")) {
      sheet.name = book.attributes().value(QLatin1String("name")).toString();
      break;
    }

  QXmlStreamReader r(members->value(QStringLiteral("xl/worksheets/sheet1.xml")));
  // These carry over from a c element to the v element inside it.
  QString address, type;
  int style = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (!r.isStartElement()) continue;
    const auto a = r.attributes();
    if (r.name() == QLatin1String("mergeCell")) {
      sheet.merges << a.value(QLatin1String("ref")).toString();
    } else if (r.name() == QLatin1String("c")) {
      address = a.value(QLatin1String("r")).toString();
      type = a.value(QLatin1String("t")).toString();
      style = a.value(QLatin1String("s")).toInt();
      // The entry is made even if no v follows, so an empty but styled cell still counts towards
      // the length of its row.
      XlsxCell& cell = sheet.cells[address];
      if (style < int(styles.size())) {
        cell.bold = styles[style].bold;
        cell.text_format = styles[style].text_format;
        cell.bordered = styles[style].bordered;
      }
    } else if (r.name() == QLatin1String("v")) {
      const QString v = r.readElementText();
      // For type "s" the value is an index into the shared strings, and one out of range gives an
      // empty text; otherwise the value itself is kept as written.
      sheet.cells[address].text = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
    }
  }
  return sheet;
}

}  // namespace testing_support
