#pragma once
// A cable between the program and a test server that a test can pull: a TCP proxy on loopback in
// front of the server's Unix socket. At the cut it forwards nothing more either way while keeping
// every socket open, as a pulled cable does: nothing answers or refuses in the server's place.
// When the cable is back the sessions it cut off end (as the network's timeouts would have ended
// them) and new ones go through.
#include <QByteArray>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/database.h"

namespace testing_support {

class FaultProxy {
  using Clock = std::chrono::steady_clock;

 public:
  // In front of a server reached on its Unix socket; `cut_ms` is how long a cut lasts.
  FaultProxy(const platform::DatabaseLocation& server, int cut_ms);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;
  // False when the proxy could not start.
  bool ready() const { return port_ > 0; }
  // The server's database through the cable.
  platform::DatabaseLocation location() const { return location_; }

  // The cable is cut when the program sends `text` for the `occurrence`-th time: just before those
  // bytes, or just after them when `delivered` (the server gets them, its answer is lost); at once
  // for an empty text.
  void cut_when_sent(const QByteArray& text, int occurrence, bool delivered);
  bool was_cut() const { return was_cut_; }

 private:
  struct Pair {
    int client = -1;
    int server = -1;  // none for a session opened while the cable was cut
    bool cut_off = false;
  };
  void wake();
  void cut_now();
  static void close_pair(const Pair& p);
  int connect_server() const;
  bool triggers(const QByteArray& bytes);
  void run();

  const QByteArray server_socket_;
  platform::DatabaseLocation location_;
  const int cut_ms_;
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

}  // namespace testing_support
