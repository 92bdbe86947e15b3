// A workstation whose network to the server is cut for a moment, at any moment of its work. A small
// proxy of the test's own stands for the cable: the program reaches the server over TCP through
// it, and at the cut it forwards nothing more either way while keeping every socket open, as a
// pulled cable does; nothing answers or refuses in the server's place. When the cable is back the
// sessions it cut off end (as the network's timeouts would end them) and new ones go through.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/database.h"
#include "support/fixture.h"

using namespace testing_support;

namespace {

// After the cable is back the connection runs statements again within a few seconds.
constexpr qint64 kBackMs = 10000;
// Longer than the program takes for a slow failure (the server out of reach, not ended).
constexpr int kCutMs = 2500;

class FaultProxy {
  using Clock = std::chrono::steady_clock;

 public:
  explicit FaultProxy(QByteArray server_socket) : server_socket_(std::move(server_socket)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      return;
    port_ = ntohs(at.sin_port);
    if (::pipe(wake_) != 0) return;
    thread_ = std::thread([this] { run(); });
  }
  ~FaultProxy() {
    stop_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    for (const Pair& p : pairs_) close_pair(p);
    for (int fd : {listener_, wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
  }
  int port() const { return port_; }

  // The cable is cut when the program sends `text` for the `occurrence`-th time: just before those
  // bytes, or just after them when `delivered` (the server gets them, its answer is lost); at once
  // for an empty text. It is back kCutMs later.
  void cut_when_sent(const QByteArray& text, int occurrence, bool delivered) {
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
    wake();
  }
  bool was_cut() const { return was_cut_; }

 private:
  struct Pair {
    int client = -1;
    int server = -1;  // none for a session opened while the cable was cut
    bool cut_off = false;
  };

  void wake() {
    if (wake_[1] < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
  }
  void cut_now() {
    cut_ = true;
    was_cut_ = true;
    trigger_.clear();
    back_at_ = Clock::now() + std::chrono::milliseconds(kCutMs);
    for (Pair& p : pairs_) p.cut_off = true;
  }
  static void close_pair(const Pair& p) {
    for (int fd : {p.client, p.server})
      if (fd >= 0) ::close(fd);
  }
  int connect_server() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::strncpy(at.sun_path, server_socket_.constData(), sizeof at.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) return fd;
    ::close(fd);
    return -1;
  }
  static void send_all(int fd, const char* data, ssize_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
      if (n <= 0) return;
      data += n;
      size -= n;
    }
  }
  // Whether the bytes from the program hold the trigger for the last time asked.
  bool triggers(const QByteArray& bytes) {
    if (trigger_.isEmpty()) return false;
    const QByteArray seen = tail_ + bytes;
    for (qsizetype at = seen.indexOf(trigger_); at >= 0; at = seen.indexOf(trigger_, at + 1))
      if (at + trigger_.size() > tail_.size() && ++seen_ == occurrence_) return true;
    tail_ = seen.right(trigger_.size() - 1);
    return false;
  }

  void run() {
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
        continue;
      }
      for (size_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        for (const bool client : {true, false}) {
          int& from = client ? p.client : p.server;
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
          if (cut_here && !delivered_) cut_now();
          if (p.cut_off) continue;
          send_all(client ? p.server : p.client, buffer, n);
          if (cut_here) cut_now();
        }
      }
      std::erase_if(pairs_, [](const Pair& p) { return p.client < 0 && p.server < 0; });
      if (fds[1].revents) {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0) pairs_.push_back({client, cut_ ? -1 : connect_server(), cut_});
      }
    }
  }

  const QByteArray server_socket_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> was_cut_{false};
  std::mutex mutex_;
  std::vector<Pair> pairs_;
  QByteArray trigger_, tail_;
  int occurrence_ = 0, seen_ = 0;
  bool delivered_ = false;
  bool cut_ = false;
  Clock::time_point back_at_;
};

class NetworkCutTest : public AppFixture {
 protected:
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
    ASSERT_TRUE(db().exec("CREATE TABLE cut_rows (slip TEXT, line INTEGER)"));
  }

  // A slip of three lines in one transaction, each line looked at (a read through the client
  // library) and written (through the driver: prepared, run, freed).
  static bool post_slip(platform::Database& d, const QString& slip) {
    platform::Transaction t(d);
    if (!t.active()) return false;
    for (int line = 1; line <= 3; ++line) {
      const platform::ResultSet written =
          d.query("SELECT count(*) FROM cut_rows WHERE slip = ? AND line = ?", {slip, line});
      if (!written.ok() || written.integer(0, 0) != 0 ||
          !d.exec("INSERT INTO cut_rows (slip, line) VALUES (?, ?)", {slip, line}))
        return false;
    }
    return t.commit();
  }
};

TEST_F(NetworkCutTest, TheConnectionWorksAgainWithinSecondsOfTheCableWhateverTheMomentOfTheCut) {
  const platform::DatabaseLocation server = db().location();
  const int port = server.port > 0 ? server.port : 5432;
  FaultProxy cable((server.host + QStringLiteral("/.s.PGSQL.%1").arg(port)).toUtf8());
  ASSERT_GT(cable.port(), 0);
  platform::DatabaseLocation through_cable = server;
  through_cable.host = QStringLiteral("127.0.0.1");
  through_cable.port = cable.port();
  platform::Database window;
  ASSERT_TRUE(window.open(through_cable)) << window.last_error().toStdString();

  // The driver prepares, runs and frees each write as statements of their own; the client
  // library sends each read's text.
  struct Moment {
    const char* name;
    QByteArray sent;
    int occurrence;
    bool delivered;
    bool outcome_unknown;  // COMMIT reached the server, its answer did not come back
  };
  const Moment moments[] = {
      {"idle, outside a transaction", "", 0, false, false},
      {"between two statements of a transaction", "SELECT count(*) FROM cut_rows", 2, false, false},
      {"while a statement is prepared", "PREPARE", 1, true, false},
      {"while a write runs", "EXECUTE", 1, true, false},
      {"while the driver frees a statement", "DEALLOCATE", 1, true, false},
      {"while the driver frees the last statement before COMMIT", "DEALLOCATE", 3, true, false},
      {"in a read", "SELECT count(*) FROM cut_rows", 2, true, false},
      {"during COMMIT", "COMMIT", 1, true, true},
  };
  int slips = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(post_slip(window, QStringLiteral("before %1").arg(++slips))) << window.last_error().toStdString();
    cable.cut_when_sent(m.sent, m.occurrence, m.delivered);
    EXPECT_FALSE(post_slip(window, QStringLiteral("cut %1").arg(slips)));
    EXPECT_TRUE(cable.was_cut());
    EXPECT_EQ(window.write_failure() == platform::Database::WriteFailure::OutcomeUnknown, m.outcome_unknown);

    // The cable is back about when the post gives up; the same connection reads and posts again.
    QElapsedTimer back;
    back.start();
    while (window.scalar("SELECT 1").toInt() != 1 && back.elapsed() < kBackMs) QThread::msleep(200);
    EXPECT_LT(back.elapsed(), kBackMs);
    EXPECT_TRUE(post_slip(window, QStringLiteral("after %1").arg(slips))) << window.last_error().toStdString();
    EXPECT_EQ(
        db().scalar("SELECT count(*) FROM cut_rows WHERE slip = ?", {QStringLiteral("after %1").arg(slips)}).toInt(),
        3);
  }
}

}  // namespace
