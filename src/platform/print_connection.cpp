/*
 * Sends single IPP requests over a connection with a short time limit, and keeps a process-wide
 * note of when the print system last went silent. Sending neither reads nor sets that note:
 * callers consult known_silent beforehand and call mark_silent when a request was given up.
 */
#include "platform/print_connection.h"

#include <QElapsedTimer>
#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// Returning 0 tells libcups to give up at the timeout; any other value would have it wait on.
int give_up(http_t*, void*) { return 0; }

constexpr qint64 kQuietMs = 10 * 1000;
// Guards silent_since, which all threads share.
std::mutex silence_mutex;
QElapsedTimer silent_since;

}  // namespace

PrintConnection::PrintConnection(const PrintSystem& system) : system_(system) {
  // The connect itself is limited to 1000 ms; on failure http_ stays null, which ask answers with
  // null.
  http_ = httpConnect2(system.server.constData(), system.port, nullptr, AF_UNSPEC, system.encryption, 1,
                       int(kAnswerSeconds * 1000), nullptr);
  if (http_) httpSetTimeout(http_, kAnswerSeconds, give_up, nullptr);
}

PrintConnection::~PrintConnection() {
  if (http_) httpClose(http_);
}

bool PrintConnection::silent() const {
  // A connection that was never made counts as a failure, not as silence.
  if (!http_) return false;
  // libcups gives up a wait for an answer with ETIMEDOUT, and a write the print system takes
  // nothing more of (a local socket's buffer full) with EWOULDBLOCK.
  const int error = httpError(http_);
  return error == ETIMEDOUT || error == EWOULDBLOCK;
}

ipp_t* ask(const PrintConnection& c, ipp_op_t operation, const char* uri_name, const char* uri,
           const std::vector<const char*>& attributes) {
  if (!c.http()) return nullptr;
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uri_name, nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.system().user.constData());
  if (!attributes.empty())
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(attributes.size()), nullptr,
                  attributes.data());
  // cupsDoRequest frees the request; the answer belongs to the caller, who must ippDelete it.
  return cupsDoRequest(c.http(), request, "/");
}

QStringList keywords(ipp_t* response, const char* name) {
  QStringList words;
  // A missing attribute gives an empty list. The texts are copied, so they outlive the answer.
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_KEYWORD))
    for (int i = 0; i < ippGetCount(a); ++i) words.append(QString::fromUtf8(ippGetString(a, i, nullptr)));
  return words;
}

void mark_silent() {
  const std::lock_guard lock(silence_mutex);
  silent_since.start();
}

bool known_silent() {
  const std::lock_guard lock(silence_mutex);
  // An invalid timer means no silence is on record; a mark lapses by itself after kQuietMs.
  return silent_since.isValid() && !silent_since.hasExpired(kQuietMs);
}

void forget_silence() {
  const std::lock_guard lock(silence_mutex);
  silent_since.invalidate();
}

}  // namespace platform
