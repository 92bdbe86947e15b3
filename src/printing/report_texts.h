#pragma once
// Texts the printed reports share: amounts in capital money numerals and the reading of a
// grid cell as a number.
#include <QString>

namespace printing {

// The amount rounded to the fen in money numerals: 123.45 -> "壹佰贰拾叁元肆角伍分",
// 100 -> "壹佰元整", 0 -> "零"; "溢出" past 999,999,999,999,999 fen. `lower_case` writes the
// everyday digits (一二三, 十百千) instead.
QString to_capital_amount(double amount, bool lower_case = false);

// A cell's text as a number, the one reading every report uses: trimmed, "," separators
// dropped, the leading number; a text that is no number reads 0.
double report_number(const QString& text);

}  // namespace printing
