// Names that would hide or turn text around, and boxes that hold what an enciphered column
// keeps in GBK bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "platform/cipher.h"
#include "platform/controls.h"
#include "platform/gbk.h"
#include "platform/texts.h"

using namespace platform;

TEST(HiddenMarks, ControlsAndWritingDirectionMarksAreFoundAndPlainTextsPass) {
  const struct {
    QString text;
    bool hidden;
  } cases[] = {
      {"张三", false},
      {"Roche Diagnostics (上海) 有限公司", false},
      {"北京·协和", false},
      {"", false},
      {QString("张") + QChar(0x202E) + "三", true},  // right-to-left override
      {QString("A") + QChar(0x202A), true},
      {QString("A") + QChar(0x202D), true},
      {QString(QChar(0x2066)) + "A", true},  // isolates
      {QString("A") + QChar(0x2069), true},
      {QString("A") + QChar(0x200E), true},  // the marks
      {QString("A") + QChar(0x200F), true},
      {QString("A") + QChar(0x061C), true},
      {"A\tB", true},
      {"A\nB", true},
      {QString("A") + QChar(0x7F), true},
      {QString("A") + QChar(0x85), true},
  };
  for (const auto& c : cases) EXPECT_EQ(has_hidden_marks(c.text), c.hidden) << c.text.toStdString();
}

TEST(EncipheredLengths, TheLargestPlainTextWhoseStoredFormFits) {
  for (int width : {1, 4, 10, 200, 255, 256}) {
    const int bytes = plain_bytes_within(width);
    SCOPED_TRACE(width);
    EXPECT_LE(encrypt_text(QString(bytes, 'A'), "KEY").size(), width);
    EXPECT_GT(encrypt_text(QString(bytes + 1, 'A'), "KEY").size(), width);
    EXPECT_EQ(enciphered_length(bytes), bytes == 0 ? 0 : encrypt_text(QString(bytes, 'A'), "KEY").size());
  }
}

TEST(GbkByteBox, TypedAndPastedTextsStopAtTheBytesAndAtWholeCharacters) {
  QLineEdit box;
  limit_gbk_bytes(box, 9);
  QTest::keyClicks(&box, "ABCDEFGHIJKL");
  EXPECT_EQ(box.text(), "ABCDEFGHI");
  box.clear();
  QApplication::clipboard()->setText("检验科检验科检验科");
  box.paste();
  EXPECT_EQ(box.text(), "检验科检");  // eight bytes: a fifth character would take ten
  // Pasted into the middle, what was pasted is cut and the text around it stays.
  box.setText("AB");
  box.setCursorPosition(1);
  QApplication::clipboard()->setText("一二三四五");
  box.paste();
  EXPECT_EQ(box.text(), "A一二三B");
  EXPECT_EQ(box.cursorPosition(), 4);
  EXPECT_LE(gbk_length(box.text()), 9);
}
