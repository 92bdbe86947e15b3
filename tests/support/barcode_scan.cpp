/*
 * Reads barcodes and PDF facts back for tests. scan_ean13 decodes a pixel row by itself: dark
 * pixels become runs, runs become 95 modules, and modules are looked up in the digit tables. The
 * PDF helpers go through run_tool, which starts pdftoppm, zbarimg or pdfinfo and turns a failed
 * run into a test failure and an empty text.
 */
#include "support/barcode_scan.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support {

namespace {

// Seven modules to a digit, 1 for dark, with the digit as index. A left-hand digit may come from
// this table or the next, and which one it was is part of the code.
const char* const kLeftOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                  "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kLeftEven[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kRight[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                "1001110", "1010000", "1000100", "1001000", "1110100"};
// The first digit has no bars: it is the index of the pattern that the six left-hand digits make,
// O for the odd table and E for the even.
const char* const kFirstDigitParity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                           "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};


}  // namespace

QString scan_ean13(const QImage& image, int y, int x_from, int x_to) {
  std::vector<bool> dark;
  // x_to itself is not read, and a grey below 128 counts as dark.
  for (int x = x_from; x < x_to; ++x) dark.push_back(qGray(image.pixel(x, y)) < 128);
  const auto first = std::find(dark.begin(), dark.end(), true);
  const auto last = std::find(dark.rbegin(), dark.rend(), true);
  if (first == dark.end()) return {};
  // base() of the reverse iterator points one past the last dark pixel, so the light margins on
  // both sides fall away.
  const std::vector<bool> symbol(first, last.base());
  // Runs of equal colour, starting with a bar.
  std::vector<int> runs;
  for (size_t i = 0; i < symbol.size(); ++i) {
    if (i == 0 || symbol[i] != symbol[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  // From the first bar to the last: 95 modules.
  const double module = double(symbol.size()) / 95.0;
  QString modules;
  bool bar = true;
  for (int run : runs) {
    // A symbol 190 pixels wide has modules of 2 pixels, so a run of 5 rounds from 2.5 to 3
    // modules. A run never shrinks to nothing, which would put bars and spaces out of step.
    const int width = std::max(1, int(std::lround(run / module)));
    modules += QString(width, bar ? QLatin1Char('1') : QLatin1Char('0'));
    bar = !bar;
  }
  // Guards stand at modules 0, 45 and 92, which leaves 3 to 44 for the left six digits and 50 to
  // 91 for the right six.
  if (modules.size() != 95 || modules.left(3) != "101" || modules.mid(45, 5) != "01010" || modules.right(3) != "101")
    return {};
  QString digits, parity;
  for (int i = 0; i < 6; ++i) {
    const QString chunk = modules.mid(3 + 7 * i, 7);
    int found = -1;
    for (int d = 0; d < 10 && found < 0; ++d) {
      if (chunk == kLeftOdd[d]) found = d, parity += 'O';
      else if (chunk == kLeftEven[d]) found = d, parity += 'E';
    }
    if (found < 0) return {};
    digits += QChar('0' + found);
  }
  for (int i = 0; i < 6; ++i) {
    const QString chunk = modules.mid(50 + 7 * i, 7);
    int found = -1;
    for (int d = 0; d < 10; ++d)
      if (chunk == kRight[d]) found = d;
    if (found < 0) return {};
    digits += QChar('0' + found);
  }
  // Left digits read as OOEOEE match index 1, so 1 goes in front of the twelve digits.
  for (int d = 0; d < 10; ++d)
    if (parity == kFirstDigitParity[d]) return QChar('0' + d) + digits;
  return {};
}

namespace {

// The tool's standard output; a tool that cannot be run or fails fails the test.
QString run_tool(const QString& program, const QStringList& arguments, bool nothing_found_is_ok = false) {
  // waitForFinished is false both when the tool never started and when it runs past 60 seconds.
  // Exit code 4 passes only where the caller allows it.
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
      (p.exitCode() != 0 && !(nothing_found_is_ok && p.exitCode() == 4))) {
    ADD_FAILURE() << program.toStdString()
                  << " failed (poppler-utils and zbar-tools installed?): " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

QStringList scan_pdf_page(const QString& pdf, int page, int dpi) {
  // The directory is removed with this object, so it has to live until zbarimg has read the
  // picture.
  QTemporaryDir dir;
  const QString stem = dir.filePath("page");
  const QString n = QString::number(page);
  // With -singlefile the picture is named stem.png, without a page number, which is the name used
  // next.
  run_tool("pdftoppm", {"-r", QString::number(dpi), "-f", n, "-l", n, "-singlefile", "-png", pdf, stem});
  // zbarimg exits with 4 when it finds no symbol.
  return run_tool("zbarimg", {"-q", stem + ".png"}, true).split('\n', Qt::SkipEmptyParts);
}

QString pdf_info(const QString& pdf, const QString& field) {
  // Multiline matching ties the name to a line start, and the colon keeps a name from matching a
  // longer one. An absent field gives an empty text.
  const QRegularExpression line("^" + QRegularExpression::escape(field) + ":\\s*(.*)$",
                                QRegularExpression::MultilineOption);
  return line.match(run_tool("pdfinfo", {pdf})).captured(1).trimmed();
}

}  // namespace testing_support
