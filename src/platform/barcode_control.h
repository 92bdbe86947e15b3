#pragma once
// Draws EAN-13 barcodes through libzint, as a child window of a drawing panel.
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace platform {

// Check digit of an EAN-13 number from its first twelve digits; nullopt when they are not
// twelve digits.
std::optional<int> ean13_check_digit(const QString& first_twelve);
// True for thirteen digits whose last is the right check digit.
bool is_valid_ean13(const QString& code);

// Draws the code (twelve digits, or thirteen with their check digit) and its digits into the
// rectangle, every module a whole number of pixels wide so that the bars keep the widths a
// scanner reads; the height is stretched to the area. False when zint cannot encode the code
// (nothing is drawn then).
bool draw_ean13(QPainter& painter, const QRectF& area, const QString& code);

// An EAN-13 for twelve digits or a valid thirteen-digit number, any other text as Code 128.
bool draw_barcode(QPainter& painter, const QRectF& area, const QString& code);

class BarcodeControl : public QWidget {
  Q_OBJECT
 public:
  explicit BarcodeControl(QWidget* parent = nullptr);

  // Places the control inside the panel.
  void barcode_control_create(QWidget* panel, int left, int top, int width, int height);
  // An omitted value keeps the current one.
  void barcode_control_move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                            std::optional<int> height);
  void barcode_control_set_code(const QString& code);
  // The check digit of the code shown, as text; empty when the code cannot be a barcode.
  QString barcode_control_check_text() const;
  void barcode_control_refresh() { update(); }

  const QString& code() const { return code_; }
  // Draws codes that are no EAN-13 number as Code 128 (by default it draws nothing for them).
  void set_other_codes_as_code128(bool on) {
    other_codes_as_code128_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString code_;
  bool other_codes_as_code128_ = false;
};

}  // namespace platform
