/*
 * Relays bytes between loopback TCP clients and the server's Unix socket, and can fall silent on
 * demand. One thread runs the poll loop and alone adds, removes and closes pairs while it lives;
 * the test's thread only sets the trigger or cuts, under the mutex, and then writes to a pipe to
 * wake the loop. Client bytes are searched for the trigger before they are passed on, so a cut can
 * fall on either side of them. A cut marks every pair, whose bytes are then read and dropped until
 * the time is up.
 */
#include "support/fault_proxy.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace testing_support {

namespace {

void send_all(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would
    // end the test process.
    const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
    if (n <= 0) return;
    data += n;
    size -= n;
  }
}

}  // namespace

FaultProxy::FaultProxy(const platform::DatabaseLocation& server, int cut_ms)
    : server_socket_((server.host + QStringLiteral("/.s.PGSQL.%1").arg(server.port > 0 ? server.port : 5432)).toUtf8()),
      location_(server),
      cut_ms_(cut_ms) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  // Port 0 lets the kernel pick a free one, which getsockname() then reports. On any failure port_
  // stays 0, no thread starts and ready() is false.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0 || ::pipe(wake_) != 0)
    return;
  port_ = ntohs(at.sin_port);
  location_.host = QStringLiteral("127.0.0.1");
  location_.port = port_;
  thread_ = std::thread([this] { run(); });
}

FaultProxy::~FaultProxy() {
  stop_ = true;
  // The loop may be sleeping in poll() without a timeout, so setting stop_ alone would leave the
  // join waiting. The descriptors are closed only after the join, when nothing polls them any
  // more.
  wake();
  if (thread_.joinable()) thread_.join();
  for (const Pair& p : pairs_) close_pair(p);
  for (int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

void FaultProxy::cut_when_sent(const QByteArray& text, int occurrence, bool delivered) {
  {
    std::lock_guard lock(mutex_);
    was_cut_ = false;
    trigger_ = text;
    occurrence_ = occurrence;
    delivered_ = delivered;
    seen_ = 0;
    tail_.clear();
    if (text.isEmpty()) cut_now();
  }
  // Makes the loop work out its timeout again: after an immediate cut it must wake at back_at_,
  // not sleep on until some socket stirs.
  wake();
}

void FaultProxy::wake() {
  if (wake_[1] < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
}

// The caller holds mutex_. Clearing the trigger makes each request cut once; was_cut_ stays true
// after the cable is back, until the next request.
void FaultProxy::cut_now() {
  cut_ = true;
  was_cut_ = true;
  trigger_.clear();
  back_at_ = Clock::now() + std::chrono::milliseconds(cut_ms_);
  for (Pair& p : pairs_) p.cut_off = true;
}

void FaultProxy::close_pair(const Pair& p) {
  for (int fd : {p.client, p.server})
    if (fd >= 0) ::close(fd);
}

int FaultProxy::connect_server() const {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  // The address was zeroed and its last byte is left alone, so the path stays terminated even if
  // cut short.
  std::strncpy(at.sun_path, server_socket_.constData(), sizeof at.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
  ::close(fd);
  return -1;
}

// Whether the bytes from the program hold the trigger for the time asked.
bool FaultProxy::triggers(const QByteArray& bytes) {
  if (trigger_.isEmpty()) return false;
  // The tail joins a trigger split over two reads. For COMMIT, "xxCOM" leaves those five bytes as
  // the tail; with "MIT;" next, the match is found at 2 and ends at 8, past the tail's 5. Being
  // one byte shorter than the trigger, the tail cannot hold a whole match, so none is counted
  // twice.
  const QByteArray seen = tail_ + bytes;
  for (qsizetype at = seen.indexOf(trigger_); at >= 0; at = seen.indexOf(trigger_, at + 1))
    if (at + trigger_.size() > tail_.size() && ++seen_ == occurrence_) return true;
  tail_ = seen.right(trigger_.size() - 1);
  return false;
}

void FaultProxy::run() {
  char buffer[65536];
  while (!stop_) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    int timeout = -1;
    {
      std::lock_guard lock(mutex_);
      for (const Pair& p : pairs_) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.server, POLLIN, 0});  // a negative descriptor is left out
      }
      if (cut_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(back_at_ - Clock::now());
        // Never negative, as poll() would take that as waiting without end.
        timeout = std::max(0, int(left.count()));
      }
    }
    ::poll(fds.data(), fds.size(), timeout);
    std::lock_guard lock(mutex_);
    if (fds[0].revents) {
      [[maybe_unused]] const ssize_t n = ::read(wake_[0], buffer, sizeof buffer);
    }
    if (cut_ && Clock::now() >= back_at_) {
      // The cable is back: the sessions it cut off have ended meanwhile, new ones go through.
      cut_ = false;
      std::erase_if(pairs_, [](const Pair& p) {
        if (p.cut_off) close_pair(p);
        return p.cut_off;
      });
      // The descriptors polled no longer match pairs_ after the removal, so the list is built
      // afresh.
      continue;
    }
    for (size_t i = 0; i < pairs_.size(); ++i) {
      Pair& p = pairs_[i];
      for (const bool client : {true, false}) {
        int& from = client ? p.client : p.server;
        // Pair i was polled at 2 + 2i for the client and 3 + 2i for the server, so pair 1 is at 4
        // and 5. This holds because pairs are removed or added only after this loop.
        if (!fds[2 + 2 * i + (client ? 0 : 1)].revents || from < 0) continue;
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) {
          if (p.cut_off) {  // the other end of a cut-off session never learns of it
            ::close(from);
            from = -1;
          } else {
            close_pair(p);
            p.client = p.server = -1;
          }
          break;
        }
        if (p.cut_off) continue;  // lost on the way
        const bool cut_here = client && triggers(QByteArray::fromRawData(buffer, n));
        // Cutting first marks this pair too, so the next line drops the trigger's bytes; with
        // delivered_ they are sent before the cut.
        if (cut_here && !delivered_) cut_now();
        if (p.cut_off) continue;
        send_all(client ? p.server : p.client, buffer, n);
        if (cut_here) cut_now();
      }
    }
    std::erase_if(pairs_, [](const Pair& p) { return p.client < 0 && p.server < 0; });
    if (fds[1].revents) {
      const int client = ::accept(listener_, nullptr, nullptr);
      // During a cut the client is still accepted, as a refusal would be an answer; it gets no
      // server side and ends with the other cut-off pairs.
      if (client >= 0) pairs_.push_back({client, cut_ ? -1 : connect_server(), cut_});
    }
  }
}

}  // namespace testing_support
