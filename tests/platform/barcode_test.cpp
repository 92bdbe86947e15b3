/*
 * Checks the EAN-13 arithmetic, the drawing of barcodes and the control that holds a code. The
 * EAN-13 functions are strict about length, digits and check digit, while draw_barcode falls back
 * to Code 128 and refuses only the empty text among the cases here. Drawing is judged by counting
 * dark pixels along one row of a white image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/barcode_control.h"

TEST(Ean13, CheckDigitsAndValidity) {
  // Digits weigh 1 and 3 in turn: 20 + 3 * 23 = 89, and 1 more reaches the next multiple of ten.
  EXPECT_EQ(platform::ean13_check_digit("400638133393"), 1);  // 4006381333931
  EXPECT_EQ(platform::ean13_check_digit("962516800000"), 9);
  EXPECT_EQ(platform::ean13_check_digit("96251680000"), std::nullopt);
  EXPECT_EQ(platform::ean13_check_digit("96251680000a"), std::nullopt);
  EXPECT_TRUE(platform::is_valid_ean13("4006381333931"));
  EXPECT_FALSE(platform::is_valid_ean13("4006381333932"));
  EXPECT_FALSE(platform::is_valid_ean13("400638133393"));
}

TEST(Ean13, DrawsBarsForAValidCodeAndNothingForAnInvalidOne) {
  QImage image(210, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    EXPECT_TRUE(platform::draw_ean13(p, QRectF(0, 0, 210, 80), "4006381333931"));
  }
  int dark = 0;
  for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, 20)) < 128;
  EXPECT_GT(dark, 30);

  QImage blank(210, 80, QImage::Format_RGB32);
  blank.fill(Qt::white);
  QPainter p(&blank);
  EXPECT_FALSE(platform::draw_ean13(p, QRectF(0, 0, 210, 80), "4006381333932"));
}

TEST(BarcodeControlTest, CheckTextFollowsTheCode) {
  QWidget panel;
  platform::BarcodeControl control;
  control.barcode_control_create(&panel, 3, 5, 210, 80);
  EXPECT_EQ(control.geometry(), QRect(3, 5, 210, 80));
  // An absent x or y keeps the old one, so only the height changes.
  control.barcode_control_move(std::nullopt, std::nullopt, 210, 70);
  EXPECT_EQ(control.geometry(), QRect(3, 5, 210, 70));
  control.barcode_control_set_code("4006381333931");
  EXPECT_EQ(control.barcode_control_check_text(), "1");
  control.barcode_control_set_code("abc");
  EXPECT_EQ(control.barcode_control_check_text(), "");
}

TEST(Barcode, TextsThatAreNoEan13NumberAreDrawnAsCode128) {
  struct Case {
    const char* code;
    bool drawn;
  };
  // Twelve digits and a valid number are EAN-13; a wrong check digit or letters are Code 128.
  const Case cases[] = {{"400638133393", true}, {"4006381333931", true}, {"4006381333932", true},
                        {"LOT-7 A", true},      {"", false}};
  for (const Case& c : cases) {
    QImage image(210, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    EXPECT_EQ(platform::draw_barcode(p, QRectF(0, 0, 210, 70), c.code), c.drawn) << c.code;
    // Painting is finished before the pixels are read.
    p.end();
    int dark = 0;
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, 20)) < 128;
    // The return value and the picture must agree: the empty text reports false and leaves no
    // bars.
    EXPECT_EQ(dark > 30, c.drawn) << c.code;
  }
}
