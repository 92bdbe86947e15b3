#pragma once
#include <QString>

namespace platform {

// Search code of a name: each Chinese character of the GB2312 set becomes the lower-case
// initial of its first pinyin reading; every other character is kept, full-width ASCII forms
// (and the ideographic space) come out as plain ASCII. "HIV抗体" -> "HIVkt".
QString make_pinyin_code(const QString& text);

}  // namespace platform
