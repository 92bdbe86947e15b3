#pragma once
// Settings file: "[section]" and "key=value" lines, Chinese names kept verbatim. A missing
// file, section or key reads as empty; values are plain text. Lines it does not understand
// (comments, keys before the first section) are kept as they are. A file that is not valid
// UTF-8 is read as GBK, as older installations wrote it; every save writes UTF-8.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class IniFile {
 public:
  explicit IniFile(QString path);

  QString read(const QString& section, const QString& key) const;
  // Saves the whole file when the value differs from the stored one; false when it cannot be
  // written. An unchanged value leaves the file untouched.
  bool write(const QString& section, const QString& key, const QString& value);
  bool remove(const QString& section, const QString& key);
  // Sets a value without saving; save() then writes every change at once.
  void set(const QString& section, const QString& key, const QString& value);
  bool save() const;
  const QString& path() const { return path_; }

  // How the file read: it existed and could be read; its bytes were valid UTF-8.
  bool existed() const { return existed_; }
  bool was_utf8() const { return utf8_; }

 private:
  struct Line {
    QString text;     // verbatim, without the line end
    QString section;  // set on section header lines
    QString key;      // set on entry lines
    QString value;
    bool header = false;
  };
  void load();
  // True when something changed.
  bool put(const QString& section, const QString& key, const QString& value);

  QString path_;
  std::vector<Line> lines_;
  QString line_end_ = QStringLiteral("\n");
  bool existed_ = false;
  bool utf8_ = true;
};

}  // namespace platform
