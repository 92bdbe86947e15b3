/*
 * Shows one picture with its caption in a modal window that fills the screen's work area.
 * show_certificate_preview stores both in catalogue_values() before it builds the window, because
 * the constructor already reads them from there. The size is worked out at creation and again on
 * showing, and each resize lays the title strip and the picture out anew.
 */
#include "catalogue/certificate_preview_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

#include "catalogue/catalogue_values.h"
#include "catalogue/pictures.h"
#include "platform/desktop.h"

namespace catalogue {

namespace {
constexpr int kTitleHeight = 40;
}

CertificatePreviewWindow::CertificatePreviewWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("证照预览"));
  resize(461, 501);

  标签_主标题 = new QLabel(this);
  标签_主标题->setObjectName(QStringLiteral("标签_主标题"));
  标签_主标题->setAlignment(Qt::AlignCenter);
  标签_主标题->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
  标签_主标题->setGeometry(0, 0, 456, kTitleHeight);

  图片框1 = new PictureBox(this);
  图片框1->setObjectName(QStringLiteral("图片框1"));
  图片框1->setGeometry(0, kTitleHeight, 456, 424);

  certificate_preview_window_created();
}

void CertificatePreviewWindow::certificate_preview_window_created() {
  fit_preview_to_work_area();
  // Called directly, as Qt holds back the resize event of a window that is still hidden.
  place_controls();
  图片框1->set_picture_bytes(catalogue_values().preview_picture);
  标签_主标题->setText(catalogue_values().preview_caption);
}

void CertificatePreviewWindow::fit_preview_to_work_area() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect whole = screen->geometry();
  const QRect work = screen->availableGeometry();
  // From the top left corner across the whole width, down to the bottom of the work area; the
  // window frame (known once shown) counts in.
  const QSize frame = frameGeometry().size() - geometry().size();
  move(whole.topLeft());
  // On a 1920 x 1080 screen at 0,0 with a work area 1040 high from y 0 and a frame of 16 x 39,
  // this gives 1904 x 1001.
  resize(whole.width() - frame.width(), work.y() + work.height() - whole.y() - frame.height());
}

void CertificatePreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  fit_preview_to_work_area();
}

void CertificatePreviewWindow::place_controls() {
  标签_主标题->setGeometry(0, 0, width(), kTitleHeight);
  // A window lower than the title strip gives the picture height 0, not a negative one.
  图片框1->setGeometry(0, kTitleHeight, width(), std::max(height() - kTitleHeight, 0));
}

void CertificatePreviewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  place_controls();
}

void show_certificate_preview(const QString& caption, const QByteArray& picture) {
  catalogue_values().preview_caption = caption;
  catalogue_values().preview_picture = picture;
  CertificatePreviewWindow window;
  platform::desktop().run_modal(window);
}

}  // namespace catalogue
