#pragma once
// Connections of the program's own to the print system through libcups, each request given up
// after a second of silence, and what was last heard of it: one that left a request unanswered is
// not asked again for a while. Used by the system's printers and by the jobs handed to them.
#include <cups/cups.h>

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace platform {

// Where requests go. libcups keeps the server and the user for each thread, and jobs are
// followed from a worker thread: what the window thread uses is carried there.
struct PrintSystem {
  QByteArray server;
  int port = 0;
  http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  QByteArray user;
};

// How long the print system may stay silent in a request before it is given up: libcups's own
// connection waits a minute and more on a print system that stopped answering. libcups first
// waits a second for the print system to take the request, so a silent one holds it 2 s.
constexpr double kAnswerSeconds = 1.0;

// A connection of its own to the print system, whose requests give up after kAnswerSeconds of
// silence.
class PrintConnection {
 public:
  explicit PrintConnection(const PrintSystem& system);
  ~PrintConnection();
  PrintConnection(const PrintConnection&) = delete;
  PrintConnection& operator=(const PrintConnection&) = delete;

  http_t* http() const { return http_; }
  const PrintSystem& system() const { return system_; }
  // The last request gave up on the print system: it took the connection and said nothing, or
  // took no more of what was sent.
  bool silent() const;

 private:
  PrintSystem system_;
  http_t* http_ = nullptr;
};

// Asks the print system; null when it does not answer.
ipp_t* ask(const PrintConnection& c, ipp_op_t operation, const char* uri_name, const char* uri,
           const std::vector<const char*>& attributes = {});
// The keywords of an attribute of an answer.
QStringList keywords(ipp_t* response, const char* name);

// The print system left a request unanswered just now. It is not asked again for a while: each
// ask would hold the window once more.
void mark_silent();
bool known_silent();
// Other printers were installed: what was heard of the print system no longer holds.
void forget_silence();

}  // namespace platform
