#pragma once
// Reads an EAN-13 symbol from one pixel row of a picture, independently of the drawing code: the
// row's bar and space runs -> module widths -> 95 modules -> digits.
#include <QImage>
#include <QString>
#include <QStringList>

namespace testing_support {

// The digits the row scans as between the two columns; empty when it does not scan.
QString scan_ean13(const QImage& image, int y, int x_from, int x_to);

}  // namespace testing_support

namespace testing_support {

// The symbols zbarimg reads on one page of a PDF rasterised by pdftoppm at the resolution given,
// as "EAN-13:digits" lines; a failure to run either tool fails the test.
QStringList scan_pdf_page(const QString& pdf, int page, int dpi);
// A PDF's pdfinfo answers ("Pages", "Page size", "Title", ...) by name.
QString pdf_info(const QString& pdf, const QString& field);

}  // namespace testing_support
