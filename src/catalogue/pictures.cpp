/*
 * Loads picture files from disk, decodes them and shows them scaled inside a label. Reading a file
 * and decoding its bytes go through the same reader checks, but only decoding looks at the pixels,
 * so bytes that were read successfully can still give no picture. The box keeps the file's bytes
 * and the decoded image together, and every change of picture or size ends in one redraw from that
 * image.
 */
#include "catalogue/pictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

namespace catalogue {

namespace {

// The kinds the open-file dialog offers; anything else the reader might know stays unread.
const QList<QByteArray>& accepted_formats() {
  static const QList<QByteArray> formats = {"jpeg", "jpg", "bmp", "ico", "gif", "png"};
  return formats;
}

// A reader on the bytes that will only decode an accepted kind within the limits; false when
// the bytes are no such picture.
bool prepare_reader(QImageReader& reader) {
  // The content decides the kind, not a file name: a PNG saved as photo.jpg is tested and read as
  // PNG.
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return false;
  if (!accepted_formats().contains(reader.format().toLower())) return false;
  const QSize size = reader.size();
  // Some formats cannot tell their size before decoding; they pass here, and decode_picture
  // measures the finished image instead. A side of exactly 8000 is accepted, 8001 is not.
  if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) return false;
  return true;
}

}  // namespace

QString picture_file_filter() {
  // Each letter in both cases, so that PHOTO.JPG is offered as well as photo.jpg.
  QStringList patterns;
  for (const char* extension : {"jpg", "bmp", "ico", "gif", "png"}) {
    QString pattern = QStringLiteral("*.");
    // "jpg" becomes "*.[jJ][pP][gG]".
    for (const QChar c : QString::fromLatin1(extension))
      pattern += QLatin1Char('[') + c + c.toUpper() + QLatin1Char(']');
    patterns << pattern;
  }
  return QStringLiteral("图片文件 (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QByteArray read_picture_file(const QString& path) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  if (!info.isFile() || info.size() <= 0 || info.size() > kMaxPictureFileBytes) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Asking for one byte over the limit exposes a file that grew after the size test; reading just
  // up to the limit would return it cut short.
  QByteArray bytes = file.read(kMaxPictureFileBytes + 1);
  if (bytes.size() > kMaxPictureFileBytes) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!prepare_reader(reader)) return {};
  return bytes;
}

QImage decode_picture(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxPictureFileBytes) return {};
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!prepare_reader(reader)) return {};
  QImage image = reader.read();
  // A failed read gives a null image of size 0 x 0, which passes this test and is returned as
  // null.
  if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) return {};
  return image;
}

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::StyledPanel);
  // An explicit minimum lets a layout shrink the box below its current pixmap, whose size would
  // otherwise be the label's minimum.
  setMinimumSize(1, 1);
}

void PictureBox::set_picture_bytes(const QByteArray& bytes) {
  image_ = decode_picture(bytes);
  // Bytes are kept only if they decoded, so has_picture() agrees with what can be shown.
  bytes_ = image_.isNull() ? QByteArray() : bytes;
  show_scaled();
}

void PictureBox::clear_picture() {
  bytes_.clear();
  image_ = QImage();
  show_scaled();
}

void PictureBox::show_scaled() {
  if (image_.isNull()) {
    clear();
    return;
  }
  const QSize room = contentsRect().size();
  // Without room nothing is drawn; the resize event that brings room draws the held image.
  if (room.width() <= 0 || room.height() <= 0) return;
  setPixmap(QPixmap::fromImage(image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit left_pressed();
  if (event->button() == Qt::RightButton) emit right_pressed(event->globalPosition().toPoint());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  show_scaled();
}

}  // namespace catalogue
