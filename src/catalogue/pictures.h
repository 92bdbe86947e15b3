#pragma once
// Licence and certificate pictures: records keep only the path of a picture file; the picture
// is read from that file each time the record is shown, through Qt's image reader with limits,
// so that a huge or damaged file cannot exhaust memory.
#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QString>

class QPoint;

namespace catalogue {

// Larger files, or pictures with a longer side, show as no picture (the reader's own memory
// limit stays in force besides).
inline constexpr qint64 kMaxPictureFileBytes = 32LL * 1024 * 1024;
inline constexpr int kMaxPictureSide = 8000;

// The open-file filter of the picture dialogs: jpg, bmp, ico, gif and png in any letter case.
QString picture_file_filter();

// The whole file when it holds a picture of one of those kinds within the limits; empty bytes
// when the path is empty, the file is missing, unreadable, too large or no picture.
QByteArray read_picture_file(const QString& path);

// A null image when the bytes are no picture or break the limits.
QImage decode_picture(const QByteArray& bytes);

// A picture box: shows the bytes of a picture file fitted into the box (aspect kept) and tells
// its owner about mouse presses. Bytes that are no picture leave the box empty.
class PictureBox : public QLabel {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  void set_picture_bytes(const QByteArray& bytes);
  void clear_picture();
  // Empty when the box shows nothing.
  const QByteArray& picture_bytes() const { return bytes_; }
  bool has_picture() const { return !bytes_.isEmpty(); }

 signals:
  void left_pressed();
  // Global position of the mouse, where a context menu belongs.
  void right_pressed(const QPoint& global_position);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void show_scaled();

  QByteArray bytes_;
  QImage image_;
};

}  // namespace catalogue
