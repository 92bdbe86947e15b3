#pragma once
// Entry boxes take at most what the column they are saved into holds, as the schema's
// declaration gives it: typed or pasted, the rest is cut. A save that still meets a longer text
// (one set by the program, or an input box) is refused with the limit, and names refuse
// characters that cannot be seen.
#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace core {

// The characters a box may take for `table`.`column`: the declared width of a text column.
int entry_length(const QString& table, const QString& column);
// The GBK bytes a box may take for a column that holds the enciphered form of what is typed.
int enciphered_entry_bytes(const QString& table, const QString& column);

void limit_entry(QLineEdit* box, const QString& table, const QString& column);
// An editable combo's text; a combo that only picks is left alone.
void limit_entry(QComboBox* box, const QString& table, const QString& column);
void limit_enciphered_entry(QLineEdit* box, const QString& table, const QString& column);

// "〖单位名称〗最多30个字，请缩短后再保存！"
QString too_long_text(const QString& caption, int length);
QString too_long_enciphered_text(const QString& caption, int bytes);
// "〖用户名称〗中有看不见的控制字符或文字方向符，请删除后再保存！"
QString hidden_marks_text(const QString& caption);

struct Entry {
  QString caption;  // the box's caption, as the refusal names it
  QString column;
  QString text;
};
// The refusal of the first entry longer than its column of `table` allows, if any.
std::optional<QString> too_long_entry(const QString& table, const std::vector<Entry>& entries);
// The refusal of a name longer than its column or holding a hidden mark, if any.
std::optional<QString> refused_name(const QString& table, const Entry& name);

}  // namespace core
