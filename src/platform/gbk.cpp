#include "platform/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace platform {
namespace {

// One descriptor per direction and thread: iconv_open is far dearer than a conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: GBK converter missing");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  iconv_t get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
int utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

QByteArray to_gbk(const QString& text) {
  if (text.isEmpty()) return {};
  thread_local Converter converter("GBK", "UTF-8");
  iconv_t cd = converter.get();

  QByteArray in = text.toUtf8();
  QByteArray out(in.size() * 2 + 4, Qt::Uninitialized);
  char* in_ptr = in.data();
  size_t in_left = static_cast<size_t>(in.size());
  char* out_ptr = out.data();
  size_t out_left = static_cast<size_t>(out.size());

  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      // A character GBK cannot hold: one '?' in its place.
      size_t skip = static_cast<size_t>(utf8_sequence_length(static_cast<unsigned char>(*in_ptr)));
      if (skip > in_left) skip = in_left;
      in_ptr += skip;
      in_left -= skip;
      *out_ptr++ = '?';
      --out_left;
    } else {
      break;  // E2BIG cannot happen: GBK never needs more bytes than UTF-8 plus the reserve
    }
  }
  out.truncate(static_cast<int>(out_ptr - out.data()));
  return out;
}

QString from_gbk(const QByteArray& bytes) {
  const int end = bytes.indexOf('\0');
  QByteArray in = end < 0 ? bytes : bytes.left(end);
  if (in.isEmpty()) return {};
  thread_local Converter converter("UTF-8", "GBK");
  iconv_t cd = converter.get();

  // Every GBK byte yields at most three UTF-8 bytes (a replacement character included).
  QByteArray out(in.size() * 3 + 4, Qt::Uninitialized);
  char* in_ptr = in.data();
  size_t in_left = static_cast<size_t>(in.size());
  char* out_ptr = out.data();
  size_t out_left = static_cast<size_t>(out.size());
  static const char kReplacement[] = "\xEF\xBF\xBD";

  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ || errno == EINVAL) {
      ++in_ptr;
      --in_left;
      for (int i = 0; i < 3; ++i) *out_ptr++ = kReplacement[i];
      out_left -= 3;
    } else {
      break;
    }
  }
  out.truncate(static_cast<int>(out_ptr - out.data()));
  return QString::fromUtf8(out);
}

int gbk_length(const QString& text) { return static_cast<int>(to_gbk(text).size()); }

}  // namespace platform
