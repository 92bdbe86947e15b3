/*
 * Keeps a settings file in memory as a list of lines, each holding its verbatim text beside the
 * section, key and value parsed from it. The constructor loads the file once; reading looks only
 * at the parsed parts, while saving writes only the texts, so a change has to set both. Lines that
 * are neither header nor entry carry no key, which is how lookups pass over them while a save
 * still writes them back.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/gbk.h"

namespace platform {
namespace {

// The section of each line: the header above it, or none before the first header.
QString section_of(const QString& header_line) { return header_line.mid(1, header_line.size() - 2).trimmed(); }

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) { load(); }

void IniFile::load() {
  lines_.clear();
  QFile f(path_);
  if (!f.open(QIODevice::ReadOnly)) return;
  existed_ = true;
  const QByteArray bytes = f.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  utf8_ = !utf8.hasError();
  // One bad sequence makes the whole file GBK, so the raw bytes are decoded again from the start.
  if (!utf8_) text = from_gbk(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  if (text.contains(QStringLiteral("\r\n"))) line_end_ = QStringLiteral("\r\n");
  QStringList raw = text.split(QLatin1Char('\n'));
  // Saving puts a line end after each line, so "a\nb\n", split into "a", "b" and "", must lose the
  // last piece or each save would add a blank line.
  if (!raw.isEmpty() && raw.last().isEmpty()) raw.removeLast();  // the final line end

  QString current;
  bool in_section = false;
  for (QString& r : raw) {
    if (r.endsWith(QLatin1Char('\r'))) r.chop(1);
    Line line;
    line.text = r;
    const QString t = r.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
      line.header = true;
      line.section = current = section_of(t);
      in_section = true;
    } else if (in_section && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
      const int eq = t.indexOf(QLatin1Char('='));
      // The first equals sign splits: a=b=c has the key a and the value b=c. A line that starts
      // with the sign gets no key and stays plain text.
      if (eq > 0) {
        line.section = current;
        line.key = t.left(eq).trimmed();
        line.value = t.mid(eq + 1).trimmed();
      }
    }
    lines_.push_back(std::move(line));
  }
}

QString IniFile::read(const QString& section, const QString& key) const {
  QString value;  // a key given twice reads as its last value
  for (const Line& l : lines_)
    if (!l.header && !l.key.isEmpty() && l.section == section && l.key == key) value = l.value;
  return value;
}

bool IniFile::put(const QString& section, const QString& key, const QString& value) {
  // Line breaks would split the entry; a value is one line.
  QString clean = value;
  clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  bool found = false;
  bool changed = false;
  int section_end = -1;  // after the header or the last entry of the section
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    Line& l = lines_[i];
    if (l.header) {
      if (l.section == section) section_end = i + 1;
      continue;
    }
    // The scan goes on after a match, because read() takes the last of duplicate entries and each
    // of them must get the new value.
    if (l.section == section && !l.key.isEmpty()) {
      section_end = i + 1;
      if (l.key == key) {
        found = true;
        if (l.value != clean) {
          l.value = clean;
          l.text = key + QLatin1Char('=') + clean;
          changed = true;
        }
      }
    }
  }
  if (found) return changed;

  Line entry;
  entry.section = section;
  entry.key = key;
  entry.value = clean;
  entry.text = key + QLatin1Char('=') + clean;
  // The entry goes right after the section's last one: with [A], x=1, a blank line and [B],
  // section_end is 2, so the blank line stays in front of [B].
  if (section_end >= 0) {
    lines_.insert(lines_.begin() + section_end, std::move(entry));
    return true;
  }
  if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty()) lines_.push_back(Line{});
  Line header;
  header.header = true;
  header.section = section;
  header.text = QLatin1Char('[') + section + QLatin1Char(']');
  lines_.push_back(std::move(header));
  lines_.push_back(std::move(entry));
  return true;
}

void IniFile::set(const QString& section, const QString& key, const QString& value) { put(section, key, value); }

bool IniFile::write(const QString& section, const QString& key, const QString& value) {
  if (!put(section, key, value)) return true;
  return save();
}

bool IniFile::remove(const QString& section, const QString& key) {
  const auto removed = std::erase_if(
      lines_, [&](const Line& l) { return !l.header && !l.key.isEmpty() && l.section == section && l.key == key; });
  return removed == 0 || save();
}

bool IniFile::save() const {
  QString text;
  for (const Line& l : lines_) text += l.text + line_end_;
  // QSaveFile writes to a temporary file that replaces the old one only in commit(), which also
  // reports failed writes.
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(text.toUtf8());
  return f.commit();
}

}  // namespace platform
