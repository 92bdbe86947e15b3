#pragma once
// GBK (code page 936) bytes of texts: cipher plaintexts, byte lengths and the pinyin lookup
// all work on them, as the stored data were written that way.
#include <QByteArray>
#include <QString>

namespace platform {

// Characters that GBK lacks become '?'.
QByteArray to_gbk(const QString& text);
// Decodes up to the first zero byte; malformed sequences become U+FFFD.
QString from_gbk(const QByteArray& bytes);
// Length of the text in GBK bytes.
int gbk_length(const QString& text);

}  // namespace platform
