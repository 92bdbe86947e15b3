#pragma once
// Reads an EAN-13 symbol from one pixel row of a picture, independently of the drawing code: the
// row's bar and space runs -> module widths -> 95 modules -> digits.
#include <QImage>
#include <QString>

namespace testing_support {

// The digits the row scans as between the two columns; empty when it does not scan.
QString scan_ean13(const QImage& image, int y, int x_from, int x_to);

}  // namespace testing_support
