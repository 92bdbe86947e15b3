#include "platform/ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace platform {

IniFile::IniFile(QString path) : path_(std::move(path)) { load(); }

void IniFile::load() {
  sections_.clear();
  QFile f(path_);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = f.readAll();
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  Section* current = nullptr;
  for (QString line : text.split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      current = find(name);
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || !current) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    bool replaced = false;
    for (auto& e : current->entries) {
      if (e.key == key) {
        e.value = value;
        replaced = true;
      }
    }
    if (!replaced) current->entries.push_back({key, value});
  }
}

IniFile::Section* IniFile::find(const QString& section) {
  for (auto& s : sections_)
    if (s.name == section) return &s;
  return nullptr;
}

QString IniFile::read(const QString& section, const QString& key) const {
  for (const auto& s : sections_) {
    if (s.name != section) continue;
    for (const auto& e : s.entries)
      if (e.key == key) return e.value;
  }
  return {};
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) {
  // Line breaks would split the entry; a value is one line.
  QString clean = value;
  clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  Section* s = find(section);
  if (!s) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  bool found = false;
  for (auto& e : s->entries) {
    if (e.key == key) {
      e.value = clean;
      found = true;
    }
  }
  if (!found) s->entries.push_back({key, clean});
  return save();
}

bool IniFile::remove(const QString& section, const QString& key) {
  Section* s = find(section);
  if (!s) return true;
  std::erase_if(s->entries, [&](const Entry& e) { return e.key == key; });
  return save();
}

bool IniFile::save() const {
  QString text;
  for (const auto& s : sections_) {
    text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
    for (const auto& e : s.entries) text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
    text += QLatin1Char('\n');
  }
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(text.toUtf8());
  return f.commit();
}

}  // namespace platform
