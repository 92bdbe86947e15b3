#pragma once
// Large preview of a licence or certificate picture. The opener sets preview_caption and
// preview_picture (catalogue_values()) and loads the window modally, without an owner.
#include <QDialog>

class QLabel;

namespace catalogue {

class PictureBox;

class CertificatePreviewWindow : public QDialog {
  Q_OBJECT
 public:
  // Builds the window from catalogue_values().preview_caption and preview_picture.
  explicit CertificatePreviewWindow(QWidget* parent = nullptr);

  void certificate_preview_window_created();
  // Covers the screen's width and the work area's height, from the top left corner.
  void fit_preview_to_work_area();

  QLabel* 标签_主标题 = nullptr;
  PictureBox* 图片框1 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void place_controls();
};

// The whole protocol: sets preview_caption and preview_picture, shows the preview modally and
// returns when the user has closed it.
void show_certificate_preview(const QString& caption, const QByteArray& picture);

}  // namespace catalogue
