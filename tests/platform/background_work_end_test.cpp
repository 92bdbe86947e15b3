// The end of the process's background work: the threads that ask a database server out of reach
// whether it answers again are stopped and joined, their questions closed, before the process
// ends (a thread still in the client library when the exit tears it down aborts the process).
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/background_work.h"
#include "platform/database.h"
#include "support/fixture.h"

namespace {

// A server behind a pulled cable: it takes sessions and never answers a word.
class SilentServer {
 public:
  SilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), size) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
      return;
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~SilentServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const int fd : sessions_) ::close(fd);
    ::close(listener_);
  }
  int port() const { return port_; }
  int taken() const { return taken_; }  // sessions ever taken
  int open() const { return open_; }    // sessions the client has not closed yet

 private:
  void run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const int fd : sessions_) fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) {
          sessions_.push_back(fd);
          ++taken_;
          ++open_;
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        char buffer[4096];
        if (::read(fds[i].fd, buffer, sizeof buffer) > 0) continue;  // heard, never answered
        ::close(fds[i].fd);
        std::erase(sessions_, fds[i].fd);
        --open_;
      }
    }
  }
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> taken_{0}, open_{0};
  std::vector<int> sessions_;
};

bool wait_for(const std::function<bool()>& condition, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(BackgroundWorkEndTest, TheQuestionsToAServerOutOfReachEndAndNoneFollows) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a database server's client library";
  SilentServer server;
  ASSERT_GT(server.port(), 0);
  platform::DatabaseLocation silent;
  silent.engine = platform::Engine::PostgreSQL;
  silent.host = "127.0.0.1";
  silent.port = server.port();
  silent.name = "nowhere";
  silent.user = "nobody";
  {
    // The open waits for the connect timeout: the server is out of reach, and is asked again
    // every few seconds on a thread of its own.
    platform::Database db;
    ASSERT_FALSE(db.open(silent));
  }
  const int opened = server.taken();
  ASSERT_TRUE(wait_for([&] { return server.taken() > opened && server.open() > 0; }, 10000))
      << "nobody asked the server again";

  platform::end_background_work();
  // The question on its way was answered by its own timeout or cut short: its session is closed.
  EXPECT_TRUE(wait_for([&] { return server.open() == 0; }, 500)) << server.open() << " still open";
  const int asked = server.taken();
  // Longer than the questions' interval and timeout together: no thread asks any more.
  std::this_thread::sleep_for(std::chrono::milliseconds(7000));
  EXPECT_EQ(server.taken(), asked);
}

// Followed print jobs are heard on the global thread pool: the end waits for what runs there.
TEST(BackgroundWorkEndTest, TheEndWaitsForTheWorkOnTheThreadPool) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  QThreadPool::globalInstance()->start([ended] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    *ended = true;
  });
  platform::end_background_work();
  EXPECT_TRUE(*ended);
}

}  // namespace
