#include "platform/servers_out_of_reach.h"

#include <libpq-fe.h>

#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/database.h"

namespace platform {

namespace {

// A server out of reach is asked this often, in the background, whether it answers again.
constexpr int kProbeIntervalMs = 3000;
constexpr int kProbeTimeoutSeconds = 3;

// The marks, and a thread per marked server that asks it every few seconds whether it answers and
// lifts the mark when it does. The threads are stopped and joined before the process ends (stop()):
// one still asking would meet the client library's Kerberos and TLS state torn down by the exit.
// Never destroyed: a connection may ask it while the program's static objects go.
class ServersOutOfReach {
 public:
  static ServersOutOfReach& instance() {
    static auto* servers = new ServersOutOfReach;
    return *servers;
  }

  bool contains(const DatabaseLocation& l) {
    if (count_.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(mutex_);
    return find(l) != servers_.end();
  }

  void add(const DatabaseLocation& l) {
    std::lock_guard lock(mutex_);
    if (find(l) != servers_.end()) return;
    // While stop() runs (the process on its way out) the server is neither marked nor asked: the
    // marks go with the threads.
    if (stopping_) return;
    servers_.push_back({l.host, l.port});
    count_.fetch_add(1, std::memory_order_release);
    qWarning().noquote() << "database server out of reach:" << l.describe();
    // The threads of servers that answered again are done: their places are freed.
    for (auto it = probes_.begin(); it != probes_.end();)
      if (it->done) {
        it->thread.join();
        it = probes_.erase(it);
      } else {
        ++it;
      }
    auto& probe = probes_.emplace_back();
    probe.thread = std::thread([this, l, done = &probe.done] { ask_until_answered(l, *done); });
    // exit() paths that skip the program's own end: the threads still go before the libraries do.
    static const bool at_exit = std::atexit([] { instance().stop(); }) == 0;
    (void)at_exit;
  }

  void stop() {
    std::list<Probe> probes;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      probes.swap(probes_);
    }
    wake_.notify_all();
    for (Probe& p : probes) p.thread.join();
    std::lock_guard lock(mutex_);
    servers_.clear();
    count_.store(0, std::memory_order_release);
    stopping_ = false;
  }

 private:
  struct Server {
    QString host;
    int port = 0;
  };
  struct Probe {
    std::thread thread;
    bool done = false;  // under mutex_
  };
  void ask_until_answered(const DatabaseLocation& l, bool& done) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (wake_.wait_for(lock, std::chrono::milliseconds(kProbeIntervalMs), [this] { return stopping_; })) break;
      lock.unlock();
      const bool back = answers(l);
      lock.lock();
      if (stopping_) break;
      if (back) {
        servers_.erase(find(l));
        count_.fetch_sub(1, std::memory_order_release);
        break;
      }
    }
    done = true;
  }
  std::vector<Server>::iterator find(const DatabaseLocation& l) {
    return std::find_if(servers_.begin(), servers_.end(),
                        [&](const Server& s) { return s.host == l.host && s.port == l.port; });
  }
  // Whether the server takes connections again (or answers with a refusal: then the program's
  // own open says why). Empty values are left to libpq's environment and defaults.
  static bool answers(const DatabaseLocation& l) {
    const QByteArray host = l.host.toUtf8(), port = l.port > 0 ? QByteArray::number(l.port) : QByteArray(),
                     name = l.name.toUtf8(), user = l.user.toUtf8(), timeout = QByteArray::number(kProbeTimeoutSeconds);
    const char* const keys[] = {"host", "port", "dbname", "user", "connect_timeout", nullptr};
    const char* const values[] = {host.constData(), port.constData(),    name.constData(),
                                  user.constData(), timeout.constData(), nullptr};
    return PQpingParams(keys, values, 0) != PQPING_NO_RESPONSE;
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Server> servers_;
  std::list<Probe> probes_;  // a list: each thread holds its own element's place
  bool stopping_ = false;
  std::atomic<int> count_{0};
};

}  // namespace

namespace engines {

bool out_of_reach(const DatabaseLocation& location) { return ServersOutOfReach::instance().contains(location); }

void mark_out_of_reach(const DatabaseLocation& location) { ServersOutOfReach::instance().add(location); }

void stop_probes() { ServersOutOfReach::instance().stop(); }

}  // namespace engines

void Database::stop_server_probes() { engines::stop_probes(); }

}  // namespace platform
