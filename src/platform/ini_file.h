#pragma once
// Settings file: UTF-8 text, "[section]" and "key=value" lines, Chinese names kept verbatim.
// A missing file, section or key reads as empty; values are plain text.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class IniFile {
 public:
  explicit IniFile(QString path);

  QString read(const QString& section, const QString& key) const;
  // Writes the whole file at once; false when it cannot be written.
  bool write(const QString& section, const QString& key, const QString& value);
  bool remove(const QString& section, const QString& key);
  const QString& path() const { return path_; }

 private:
  struct Entry {
    QString key;
    QString value;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
  };
  void load();
  bool save() const;
  Section* find(const QString& section);

  QString path_;
  std::vector<Section> sections_;
};

}  // namespace platform
