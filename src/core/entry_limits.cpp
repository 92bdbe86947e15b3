/*
 * Turns the column widths the schema declares into limits on entry boxes and into refusals at save
 * time. Both rest on entry_length, where 0 means that no limit is known: boxes then stay as they
 * are and too_long_entry lets the text pass.
 */
#include "core/entry_limits.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/cipher.h"
#include "platform/controls.h"
#include "platform/texts.h"
#include "schema/tables.h"

namespace core {

int entry_length(const QString& table, const QString& column) {
  const schema::Column* c = schema::find_column(table, column);
  return c && c->type == schema::ColumnType::Text ? c->width : 0;
}

// The declared width bounds the enciphered text, so the room for plain text is worked out from it.
int enciphered_entry_bytes(const QString& table, const QString& column) {
  return platform::plain_bytes_within(entry_length(table, column));
}

void limit_entry(QLineEdit* box, const QString& table, const QString& column) {
  if (const int length = entry_length(table, column); box && length > 0) box->setMaxLength(length);
}

void limit_entry(QComboBox* box, const QString& table, const QString& column) {
  if (box && box->isEditable()) limit_entry(box->lineEdit(), table, column);
}

void limit_enciphered_entry(QLineEdit* box, const QString& table, const QString& column) {
  if (const int bytes = enciphered_entry_bytes(table, column); box && bytes > 0) platform::limit_gbk_bytes(*box, bytes);
}

QString too_long_text(const QString& caption, int length) {
  return QStringLiteral("〖%1〗最多%2个字，请缩短后再保存！").arg(caption).arg(length);
}

// A Chinese character takes two bytes in GBK, a letter or digit one: 15 bytes give 7 or 15, the
// half rounded down.
QString too_long_enciphered_text(const QString& caption, int bytes) {
  return QStringLiteral("〖%1〗最多%2个汉字或%3个字母、数字，请缩短后再保存！").arg(caption).arg(bytes / 2).arg(bytes);
}

QString hidden_marks_text(const QString& caption) {
  return QStringLiteral("〖%1〗中有看不见的控制字符或文字方向符，请删除后再保存！").arg(caption);
}

// Stops at the first entry over its limit; with a width of 30, 30 passes and 31 is refused.
std::optional<QString> too_long_entry(const QString& table, const std::vector<Entry>& entries) {
  for (const Entry& e : entries)
    if (const int length = entry_length(table, e.column); length > 0 && e.text.size() > length)
      return too_long_text(e.caption, length);
  return std::nullopt;
}

// Hidden marks are looked for first, so a name that is also too long gets that refusal.
std::optional<QString> refused_name(const QString& table, const Entry& name) {
  if (platform::has_hidden_marks(name.text)) return hidden_marks_text(name.caption);
  return too_long_entry(table, {name});
}

}  // namespace core
