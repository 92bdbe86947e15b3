/*
 * Follows a certificate picture from the file dialog's filter through reading and decoding to the
 * box and the full-size preview. read_picture_file returns the file's bytes, or an empty array for
 * anything it refuses, and those bytes are what decode_picture, PictureBox and the preview take.
 * The files are written into the run directory by the fixture's helpers, with format and name
 * given separately so that they can disagree.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>

#include "catalogue/catalogue_values.h"
#include "catalogue/certificate_preview_window.h"
#include "catalogue/pictures.h"
#include "support/fixture.h"

using namespace catalogue;

namespace {

class PictureTest : public testing_support::AppFixture {
 protected:
  QString write_image(const QString& name, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = run_dir() + "/" + name;
    EXPECT_TRUE(image.save(path, format)) << name.toStdString();
    return path;
  }
  // The file is closed when f goes out of scope, which flushes the bytes before the caller reads
  // the path.
  QString write_bytes(const QString& name, const QByteArray& bytes) {
    const QString path = run_dir() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
};

// The patterns inside "图片文件 (...)", as the file dialog matches them.
bool filter_accepts(const QString& filter, const QString& file_name) {
  // Takes the text between the first opening and the last closing bracket and splits it at blanks.
  // Each pattern must match the whole name, and the match is case-sensitive, so the filter itself
  // has to allow for B.JPG and c.Bmp.
  const int open = filter.indexOf('(');
  const QStringList patterns = filter.mid(open + 1, filter.lastIndexOf(')') - open - 1).split(' ');
  for (const QString& p : patterns)
    if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(file_name).hasMatch())
      return true;
  return false;
}

TEST_F(PictureTest, TheFileFilterOffersTheFiveKindsInAnyLetterCase) {
  const QString filter = picture_file_filter();
  EXPECT_TRUE(filter.startsWith("图片文件 ("));
  for (const char* name : {"a.jpg", "B.JPG", "c.Bmp", "d.ico", "e.GIF", "f.png", "营业执照.PnG"})
    EXPECT_TRUE(filter_accepts(filter, QString::fromUtf8(name))) << name;
  // Near misses: a further extension after a picture one, one letter changed, and a bare extension
  // without a dot.
  for (const char* name : {"a.txt", "a.jpeg.exe", "a.bng", "png", "a.svg"})
    EXPECT_FALSE(filter_accepts(filter, QString::fromUtf8(name))) << name;
}

TEST_F(PictureTest, OnlyReadablePicturesOfTheOfferedKindsWithinTheLimitsAreRead) {
  struct Case {
    QString path;
    bool read;
  };
  // The files are written while this array is being filled. The GIF is given its length because
  // its bytes include zeros, which would otherwise end the text early, and its literal is split
  // before the D because that letter would be read as part of the hex escape. The wide picture is
  // one pixel over kMaxPictureSide.
  const Case cases[] = {
      {write_image("a.png", 20, 10, "PNG"), true},
      {write_image("b.jpg", 20, 10, "JPG"), true},
      {write_image("c.bmp", 20, 10, "BMP"), true},
      {write_image("upper.PNG", 20, 10, "PNG"), true},
      {write_image("e.ico", 16, 16, "ICO"), true},
      // The smallest GIF: one transparent pixel (this Qt reads GIF but does not write it).
      {write_bytes("f.gif", QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01"
                                       "\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                                       43)),
       true},
      {write_image("jpeg-named.png", 20, 10, "JPG"), true},  // the content decides
      {write_image("d.ppm", 20, 10, "PPM"), false},          // a kind the dialog does not offer
      {write_image("wide.png", kMaxPictureSide + 1, 1, "PNG"), false},
      {write_bytes("text.png", "not a picture at all"), false},
      {write_bytes("empty.png", ""), false},
      {run_dir() + "/missing.png", false},
      {QString(), false},
      {run_dir(), false},  // a folder
  };
  for (const Case& c : cases) {
    const QByteArray bytes = read_picture_file(c.path);
    EXPECT_EQ(!bytes.isEmpty(), c.read) << c.path.toStdString();
    if (c.read) {
      // Bytes that were accepted must also decode, so callers can treat a non-empty result as a
      // picture.
      EXPECT_FALSE(decode_picture(bytes).isNull()) << c.path.toStdString();
    }
  }
}

TEST_F(PictureTest, APictureBoxShowsOnlyBytesThatArePictures) {
  PictureBox box;
  box.resize(150, 95);
  // 300 x 100 is wider in shape than the box of 150 x 95, so the width decides: scaled by half,
  // the picture comes to about 150 x 50.
  box.set_picture_bytes(read_picture_file(write_image("a.png", 300, 100, "PNG")));
  EXPECT_TRUE(box.has_picture());
  ASSERT_FALSE(box.pixmap().isNull());
  EXPECT_LE(box.pixmap().width(), 150);  // fitted into the box, aspect kept
  EXPECT_LE(box.pixmap().height(), 95);

  // Unreadable bytes replace the picture shown before; the old one must not stay in the box.
  box.set_picture_bytes("garbage");
  EXPECT_FALSE(box.has_picture());
  EXPECT_TRUE(box.pixmap().isNull());

  box.set_picture_bytes(read_picture_file(write_image("b.png", 10, 10, "PNG")));
  // Clearing drops the kept bytes as well as the drawing, so nothing is left to preview.
  box.clear_picture();
  EXPECT_FALSE(box.has_picture());
  EXPECT_TRUE(box.picture_bytes().isEmpty());
}

TEST_F(PictureTest, ThePreviewCoversTheScreenWidthAndTheWorkAreaWhateverThePicture) {
  // One picture far smaller than a usual screen and one large one; the window's size must not
  // follow either.
  for (const QSize size : {QSize(10, 10), QSize(1600, 1200)}) {
    const QByteArray bytes = read_picture_file(write_image("p.png", size.width(), size.height(), "PNG"));
    QString caption;
    QRect geometry, picture;
    bool shown = false;
    // The geometry is read inside the handler, while the window is open.
    desktop->modal_handlers.push_back([&](QDialog& d) {
      auto& w = dynamic_cast<CertificatePreviewWindow&>(d);
      caption = w.标签_主标题->text();
      geometry = w.geometry();
      picture = w.图片框1->geometry();
      shown = w.图片框1->has_picture();
    });
    show_certificate_preview("〖康达〗税务登记证图片资料", bytes);
    // The title and bytes are also left in the shared catalogue values, where they can still be
    // read after the preview has closed.
    EXPECT_EQ(catalogue_values().preview_caption, "〖康达〗税务登记证图片资料");
    EXPECT_EQ(catalogue_values().preview_picture, bytes);
    EXPECT_EQ(caption, "〖康达〗税务登记证图片资料");
    EXPECT_TRUE(shown);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(geometry.topLeft(), screen->geometry().topLeft());
    EXPECT_EQ(geometry.width(), screen->geometry().width());
    // The width is that of the whole screen, but the bottom edge is that of the work area, so a
    // task bar at the bottom stays visible.
    EXPECT_EQ(geometry.bottom(), screen->availableGeometry().bottom());
    // The upper 40 pixels are kept for the title and the picture takes the rest: a window 600 high
    // leaves it 560.
    EXPECT_EQ(picture, QRect(0, 40, geometry.width(), geometry.height() - 40));
  }
}

}  // namespace
