#pragma once
// Texts the printed reports share: amounts in capital money numerals, the reading of a grid
// cell as a number, and the print table's codes the layouts use.
#include <QString>

namespace printing {

// Cell alignments (middle row), paper, orientation and scale as the print table reads them.
constexpr int kLeft = 4;
constexpr int kCentred = 5;
constexpr int kRight = 6;
constexpr int kWhite = 0xFFFFFF;
constexpr int kA4 = 2;
constexpr int kLandscape = 1;
constexpr int kPortrait = 2;
constexpr int kFitWidth = -1;

inline QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

// The amount rounded to the fen in money numerals: 123.45 -> "壹佰贰拾叁元肆角伍分",
// 100 -> "壹佰元整", 0 -> "零"; "溢出" past 999,999,999,999,999 fen. `lower_case` writes the
// everyday digits (一二三, 十百千) instead.
QString to_capital_amount(double amount, bool lower_case = false);

// A cell's text as a number, the one reading every report uses: trimmed, "," separators
// dropped, the leading number; a text that is no number reads 0.
double report_number(const QString& text);

}  // namespace printing
