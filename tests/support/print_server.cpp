/*
 * Runs a CUPS scheduler of the test's own in a temporary folder, with devices that fail, wait or
 * print into files, and a proxy that can stop answering at a chosen request. PrintServer::start()
 * writes the set-up and launches cupsd; queues can be added once it answers. HangingProxy relays
 * between clients and the scheduler's socket on its own thread. Both set the CUPS library's
 * default server: launching names the scheduler, starting the proxy names the proxy, and the
 * proxy's destructor names the scheduler again, so the proxy should end first.
 */
#include "support/print_server.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace testing_support {
namespace {

// Searched instead of PATH, which for an ordinary user may lack these folders.
const QStringList kSbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

// False on a failed open or a short write, which ends the chain of steps in start(). The file is
// closed on return, so the next step finds it complete.
bool write(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A printer that takes PDF and hands it unchanged to its device, through the filter FILTER.
constexpr char kPpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASS.PPD"
*Manufacturer: "Test"
*Product: "(Pass)"
*ModelName: "Pass"
*ShortNickName: "Pass"
*NickName: "Pass"
*PSVersion: "(3010.000) 0"
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 FILTER"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

}  // namespace

bool PrintServer::installed() {
  return !QStandardPaths::findExecutable(QStringLiteral("cupsd"), kSbin).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("lpadmin"), kSbin).isEmpty();
}

// Only settles the socket's path; nothing listens there until start() has succeeded.
PrintServer::PrintServer() : socket_(folder_.filePath(QStringLiteral("cups.sock"))) {}

PrintServer::~PrintServer() {
  cupsSetServer(nullptr);
  stop();
}

// A stopped process keeps its listening socket, so clients can still connect but get no answer
// until thaw().
void PrintServer::freeze() {
  if (scheduler_.state() == QProcess::NotRunning) return;
  kill(pid_t(scheduler_.processId()), SIGSTOP);
  frozen_ = true;
}

void PrintServer::thaw() {
  if (!frozen_) return;
  kill(pid_t(scheduler_.processId()), SIGCONT);
  frozen_ = false;
}

void PrintServer::stop() {
  if (scheduler_.state() == QProcess::NotRunning) return;
  // A stopped process would not act on the terminate signal until continued, and the wait below
  // would run out its 5 seconds.
  thaw();
  scheduler_.terminate();
  if (!scheduler_.waitForFinished(5000)) scheduler_.kill();
  scheduler_.waitForFinished(5000);
}

bool PrintServer::start() {
  const QString root = folder_.path();
  // The scheduler runs its filters as "lp" when started by root: they read the spooled files.
  QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
  // bin/backend is a real folder while the rest of bin is linked from the system, so the only
  // devices are those written below.
  for (const char* sub : {"spool", "cache", "state", "log", "tmp", "ppd", "bin/backend"})
    QDir(root).mkpath(QString::fromLatin1(sub));
  // The scheduler's programs, and a device of the test's own that fails after the seconds its
  // address names ("fail:/2").
  for (const QString& sub : QDir(QStringLiteral("/usr/lib/cups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (sub != QLatin1String("backend")) QFile::link("/usr/lib/cups/" + sub, root + "/bin/" + sub);
  const QByteArray r = root.toLocal8Bit();
  // AccessLogLevel all is what requests() counts from, FileDevice Yes lets add_queue() use file:
  // addresses, and DirtyCleanInterval 0 has queue changes saved without delay, which the kill in
  // restart_forgetting_jobs() relies on. A backend called without arguments is only being asked
  // for its devices, so each exits at once. The seconds come from the address: "slow:/3" sleeps 3.
  // "alternate" counts its runs per queue and prints on runs 1, 3, 5, failing on 2, 4, 6;
  // "firstfails" fails on run 1 and prints on later ones after 3 seconds. A retry of a job counts
  // as a run too.
  const bool written =
      write(root + "/cupsd.conf",
            "Listen " + socket_.toLocal8Bit() +
                "\nLogLevel warn\nAccessLogLevel all\nBrowsing Off\nErrorPolicy stop-printer\nDirtyCleanInterval 0\n"
                "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n") &&
      write(root + "/cups-files.conf", "FileDevice Yes\nServerRoot " + r + "\nRequestRoot " + r + "/spool\nCacheDir " +
                                           r + "/cache\nStateDir " + r + "/state\nTempDir " + r + "/tmp\nErrorLog " +
                                           r + "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                                           "/log/page_log\nServerBin " + r + "/bin\nDataDir /usr/share/cups\n" +
                                           (geteuid() == 0 ? "User lp\nGroup lp\n" : "") + "SystemGroup root\n") &&
      write(root + "/pass.ppd", QByteArray(kPpd).replace("FILTER", r + "/pass")) &&
      // A filter's arguments are the job's number, user, title, copies and options, then its file
      // (none: the standard input).
      write(root + "/pass", "#!/bin/sh\nexec cat \"${6:--}\"\n") &&
      QFile::setPermissions(root + "/pass", QFile::permissions(root) | QFileDevice::ExeUser) &&
      write(root + "/bin/backend/fail",
            "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncat >/dev/null\nsleep \"${DEVICE_URI#fail:/}\"\n"
            "echo 'ERROR: the device is gone' >&2\nexit 1\n") &&
      QFile::setPermissions(root + "/bin/backend/fail", QFile::permissions(root) | QFileDevice::ExeUser) &&
      // Devices that print into out/, named by the queue and the job, where the test reads them.
      write(root + "/bin/backend/slow", "#!/bin/sh\n[ $# -eq 0 ] && exit 0\nsleep \"${DEVICE_URI#slow:/}\"\ncat >\"" +
                                            r + "/out/$PRINTER-$1.prn\"\n") &&
      QFile::setPermissions(root + "/bin/backend/slow", QFile::permissions(root) | QFileDevice::ExeUser) &&
      write(root + "/bin/backend/alternate",
            "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncount=\"" + r +
                "/out/$PRINTER.count\"\nn=$(( $(cat \"$count\" 2>/dev/null || echo 0) + 1 ))\necho $n >\"$count\"\n"
                "if [ $((n % 2)) -eq 1 ]; then cat >\"" +
                r +
                "/out/$PRINTER-$1.prn\"; exit 0; fi\ncat >/dev/null\nsleep \"${DEVICE_URI#alternate:/}\"\n"
                "echo 'ERROR: the device is gone' >&2\nexit 1\n") &&
      QFile::setPermissions(root + "/bin/backend/alternate", QFile::permissions(root) | QFileDevice::ExeUser) &&
      write(root + "/bin/backend/firstfails",
            "#!/bin/sh\n[ $# -eq 0 ] && exit 0\ncount=\"" + r +
                "/out/$PRINTER.count\"\nn=$(( $(cat \"$count\" 2>/dev/null || echo 0) + 1 ))\necho $n >\"$count\"\n"
                "if [ $n -gt 1 ]; then sleep 3; cat >\"" +
                r +
                "/out/$PRINTER-$1.prn\"; exit 0; fi\ncat >/dev/null\nsleep \"${DEVICE_URI#firstfails:/}\"\n"
                "echo 'ERROR: the device is gone' >&2\nexit 1\n") &&
      QFile::setPermissions(root + "/bin/backend/firstfails", QFile::permissions(root) | QFileDevice::ExeUser) &&
      QDir(root).mkpath(QStringLiteral("out")) &&
      QFile::setPermissions(root + "/out", QFileDevice::Permissions(0x7777));
  if (!written) {
    ADD_FAILURE() << "cannot write the print system's set-up";
    return false;
  }
  return launch();
}

// Apart from start() so that a restart reuses the files and queues already in the folder. With -f
// cupsd stays in the foreground, so the process id that freeze(), thaw() and the restart signal is
// the scheduler's own.
bool PrintServer::launch() {
  const QString root = folder_.path();
  scheduler_.setProcessChannelMode(QProcess::MergedChannels);
  scheduler_.start(QStandardPaths::findExecutable(QStringLiteral("cupsd"), kSbin),
                   {QStringLiteral("-f"), QStringLiteral("-c"), root + "/cupsd.conf", QStringLiteral("-s"),
                    root + "/cups-files.conf"});
  if (!scheduler_.waitForStarted(5000)) {
    ADD_FAILURE() << "cupsd did not start";
    return false;
  }
  // Up to 100 tries with 50 ms between them, about 5 seconds when the connections themselves fail
  // quickly.
  for (int i = 0; i < 100; ++i) {
    if (QFile::exists(socket_)) {
      // The socket's file alone proves nothing: one left by a killed scheduler may still be there,
      // so only a connection counts as an answer.
      if (http_t* http = httpConnect2(socket_.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
                                      HTTP_ENCRYPTION_IF_REQUESTED, 1, 1000, nullptr)) {
        httpClose(http);
        cupsSetServer(socket_.toLocal8Bit().constData());
        return true;
      }
    }
    // A scheduler that has already exited, for example over its configuration, will not answer
    // later, so the failure is reported at once.
    if (scheduler_.state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  QFile log(root + "/log/error_log");
  log.open(QIODevice::ReadOnly);
  ADD_FAILURE() << "cupsd did not answer: " << scheduler_.readAll().toStdString() << log.readAll().toStdString();
  return false;
}

// Runs a CUPS command to its end, at most 30 seconds, and fails the test with its output
// otherwise. The command is a separate process that does not see cupsSetServer(), so CUPS_SERVER
// in its environment leads it to this scheduler. A program that is not found gives an empty path,
// which fails to start and is reported the same way.
bool PrintServer::run(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("CUPS_SERVER"), socket_);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStandardPaths::findExecutable(program, kSbin), arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << ": " << process.readAll().toStdString();
    return false;
  }
  return true;
}

// The -E has to follow -p: there it enables the queue and lets it accept jobs, while before -p it
// would ask for encryption. The queue writes into the given file, so printed() does not count its
// jobs.
bool PrintServer::add_queue(const QString& name, const QString& file) {
  return run(QStringLiteral("lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file:") + file, QStringLiteral("-P"),
              folder_.filePath(QStringLiteral("pass.ppd")), QStringLiteral("-E")});
}

bool PrintServer::add_failing_queue(const QString& name, const QString& error_policy, int seconds) {
  return add_device_queue(name, QStringLiteral("fail:/") + QString::number(seconds), error_policy);
}

// The address's scheme picks the script in bin/backend: "fail:/2" runs fail, which reads the 2
// from it. The policy given here replaces the stop-printer default of cupsd.conf for this queue.
bool PrintServer::add_device_queue(const QString& name, const QString& uri, const QString& error_policy) {
  return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"), uri, QStringLiteral("-P"),
                                         folder_.filePath(QStringLiteral("pass.ppd")), QStringLiteral("-o"),
                                         QStringLiteral("printer-error-policy=") + error_policy, QStringLiteral("-E")});
}

bool PrintServer::add_slow_queue(const QString& name, int seconds) {
  return add_device_queue(name, QStringLiteral("slow:/") + QString::number(seconds), QStringLiteral("abort-job"));
}

bool PrintServer::add_alternating_queue(const QString& name, const QString& error_policy, int seconds) {
  return add_device_queue(name, QStringLiteral("alternate:/") + QString::number(seconds), error_policy);
}

bool PrintServer::add_first_failing_queue(const QString& name, const QString& error_policy, int seconds) {
  return add_device_queue(name, QStringLiteral("firstfails:/") + QString::number(seconds), error_policy);
}

// Brings the scheduler back with its queues but without its jobs. False when it is not running, as
// there is nothing to restart.
bool PrintServer::restart_forgetting_jobs() {
  if (scheduler_.state() == QProcess::NotRunning) return false;
  // Clears frozen_ as well, which would otherwise still describe the process about to be killed.
  thaw();
  // A kill leaves the scheduler no chance to write its jobs out on the way down; the wait makes
  // sure it is gone before its files are removed.
  kill(pid_t(scheduler_.processId()), SIGKILL);
  scheduler_.waitForFinished(5000);
  // The c files hold the jobs' attributes and the d files their documents; job.cache must go too,
  // as it lists the jobs on its own.
  QDir spool(folder_.filePath(QStringLiteral("spool")));
  for (const QString& file : spool.entryList({QStringLiteral("c*"), QStringLiteral("d*")}, QDir::Files))
    spool.remove(file);
  QFile::remove(folder_.filePath(QStringLiteral("cache/job.cache")));
  return launch();
}

// Counts the files the devices made in out/. The shell creates a file before cat fills it, so a
// job may be counted while its text is still being written.
int PrintServer::printed(const QString& name) const {
  return int(
      QDir(folder_.filePath(QStringLiteral("out"))).entryList({name + QStringLiteral("-*.prn")}, QDir::Files).size());
}

// A disabled queue still accepts jobs but holds them back from its device.
bool PrintServer::pause(const QString& name) { return run(QStringLiteral("cupsdisable"), {name}); }

int PrintServer::active_jobs(const QString& name) const {
  // Over a connection of its own: the program may send this thread's requests elsewhere.
  http_t* http = httpConnect2(socket_.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                              5000, nullptr);
  if (!http) return -1;
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, not only the caller's. A failed request gives -1, the
  // same as no connection.
  const int count = cupsGetJobs2(http, &jobs, name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return count;
}

int PrintServer::requests(const QString& operation) const {
  QFile log(folder_.filePath(QStringLiteral("log/access_log")));
  if (!log.open(QIODevice::ReadOnly)) return 0;
  // The spaces around the name make it match whole: "Get-Job" does not count a
  // "Get-Job-Attributes" line. A log that cannot be opened counts as no requests.
  return int(log.readAll().count(" " + operation.toUtf8() + " "));
}

namespace {

// The path has to fit sun_path with its closing zero; qstrncpy() cuts a longer one.
sockaddr_un address_of(const QString& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  qstrncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path);
  return address;
}

// send() may take only part of the data, so it is repeated until all is gone. False means the
// other side is lost, and the callers then end the link.
bool write_all(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    // A client gone away must not end the test with SIGPIPE.
    const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// A request's IPP operation, read from what opened it: after the HTTP header and, when chunked,
// the first chunk's size. -1 while not all there yet.
int operation_of(const QByteArray& head) {
  const qsizetype header_end = head.indexOf("\r\n\r\n");
  if (header_end < 0) return -1;
  qsizetype at = header_end + 4;
  if (head.left(header_end).toLower().contains("transfer-encoding: chunked")) {
    const qsizetype size_end = head.indexOf("\r\n", at);
    if (size_end < 0) return -1;
    at = size_end + 2;
  }
  // An IPP message opens with two version bytes, then the operation as two bytes, high byte first:
  // 02 00 00 05 gives 5, Print-Job.
  if (head.size() < at + 4) return -1;
  return (uchar(head[at + 2]) << 8) | uchar(head[at + 3]);
}

// What the scheduler sent holds an answer, not only "100 Continue": the client's next bytes open
// its next request.
bool holds_answer(const QByteArray& data) {
  // The status follows "HTTP/1.1 " and so starts 9 characters in. The search goes on past a 100,
  // since one read may hold both "100 Continue" and the real answer.
  for (qsizetype at = data.indexOf("HTTP/1."); at >= 0; at = data.indexOf("HTTP/1.", at + 1))
    if (data.mid(at + 9, 3) != "100") return true;
  return false;
}

// Kept small because whatever was read with the opening is passed on before within_ starts to
// count: a large read could carry the whole request past the point where it should hang.
constexpr size_t kOpeningRead = 256;

// One client's connection and its partner to the scheduler. A client of -1 marks a link that has
// ended and is erased on the next round; server stays -1 for a link accepted while hanging.
struct Link {
  int client = -1;
  int server = -1;
  QByteArray head;  // the opening of a request not yet passed on
  bool opening = true;
  // Neither side is read any more, but the sockets stay open, so the client waits instead of
  // seeing an error.
  bool hung = false;
  qint64 left = -1;  // bytes of the request passed on before it hangs inside it; -1: none counted
};

}  // namespace

HangingProxy::HangingProxy(const PrintServer& server, int operation, qint64 within)
    : scheduler_(server.socket()), operation_(operation), within_(within) {}

// The thread notices stop_ within about one 50 ms poll. It must be joined before the listener is
// closed, since it polls and accepts on it.
HangingProxy::~HangingProxy() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
  cupsSetServer(scheduler_.toLocal8Bit().constData());
}

bool HangingProxy::start() {
  const QString path = folder_.filePath(QStringLiteral("proxy.sock"));
  const sockaddr_un address = address_of(path);
  // Listening comes before the thread and before the library is pointed here, so a client's first
  // connection already finds the socket open.
  listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0) {
    ADD_FAILURE() << "the proxy cannot listen: " << strerror(errno);
    return false;
  }
  thread_ = std::thread([this] { run(); });
  cupsSetServer(path.toLocal8Bit().constData());
  return true;
}

// Only sets the flag: the thread closes the hung links on its next round. Their held requests are
// not sent on, so the clients have to ask again.
void HangingProxy::answer_again() { answering_ = true; }

void HangingProxy::run() {
  std::vector<Link> links;
  bool took = false;  // a request of the operation was passed on
  // Hanging starts once the chosen request has been passed on. With within_ at -1 that request
  // still gets its answer, and the next request on any link hangs, whatever its operation.
  const auto hanging = [&] { return took && !answering_; };
  const auto end = [](Link& link) {
    close(link.client);
    if (link.server >= 0) close(link.server);
    link.client = -1;
  };
  while (!stop_) {
    // Closing the hung links gives their waiting clients an error instead of silence. It comes
    // before the erase, which drops the links end() has just marked.
    if (answering_)
      for (Link& link : links)
        if (link.hung) end(link);
    std::erase_if(links, [](const Link& link) { return link.client < 0; });
    // Entry 0 is the listener; the k-th link polled has its client at 1 + 2k and its server at 2 +
    // 2k. Hung links are left out, so polled_links keeps each one's index in links.
    std::vector<pollfd> polled{{listener_, POLLIN, 0}};
    std::vector<size_t> polled_links;
    for (size_t i = 0; i < links.size(); ++i) {
      if (links[i].hung) continue;
      polled.push_back({links[i].client, POLLIN, 0});
      polled.push_back({links[i].server, POLLIN, 0});
      polled_links.push_back(i);
    }
    // The 50 ms limit lets the loop see stop_ and answering_ even when no socket stirs.
    if (poll(polled.data(), polled.size(), 50) <= 0) continue;
    char buffer[65536];
    for (size_t k = 0; k < polled_links.size(); ++k) {
      Link& link = links[polled_links[k]];
      // Any event counts, not only data: a hang-up makes read() return 0, which ends the link.
      if (polled[1 + 2 * k].revents) {
        // A request's opening is read a little at a time, and a request counted only as far as it
        // passes: a hung server leaves the rest with the client, as a stopped one does.
        size_t wanted = link.opening ? kOpeningRead : sizeof buffer;
        if (link.left >= 0) wanted = std::min(wanted, size_t(link.left));
        const ssize_t n = read(link.client, buffer, wanted);
        if (n <= 0) {
          end(link);
          continue;
        }
        if (link.opening) {
          link.head.append(buffer, n);
          const int operation = operation_of(link.head);
          // Nothing goes to the scheduler until the operation is known, because a request that is
          // to hang must not reach it.
          if (operation < 0) continue;
          link.opening = false;
          if (hanging()) {
            link.hung = true;
            continue;
          }
          if (operation == operation_) {
            took = true;
            if (within_ >= 0) link.left = within_;
          }
          if (!write_all(link.server, link.head.constData(), link.head.size())) end(link);
          link.head.clear();
        } else {
          // The read was limited to left, so it reaches exactly 0: with within_ at 1000, reads of
          // 600 and 400 pass and the link then hangs.
          if (link.left >= 0) link.left -= n;
          if (!write_all(link.server, buffer, n)) end(link);
        }
        if (link.left == 0) link.hung = true;
      }
      // The client's side may have ended or hung the link just above. Once hung, even an answer
      // already waiting is withheld.
      if (link.client >= 0 && !link.hung && polled[2 + 2 * k].revents) {
        const ssize_t n = read(link.server, buffer, sizeof buffer);
        if (n <= 0 || !write_all(link.client, buffer, n)) {
          end(link);
          continue;
        }
        // After an answer the next client bytes are a new request with its own operation. A
        // request shorter than within_ ends its count here without having hung.
        if (holds_answer(QByteArray::fromRawData(buffer, n))) {
          link.opening = true;
          link.left = -1;
        }
      }
    }
    // Comes after the loop over the links, because adding to the vector may move them while a
    // reference is in use.
    if (polled[0].revents & POLLIN) {
      Link link;
      link.client = accept(listener_, nullptr, nullptr);
      if (link.client < 0) continue;
      // A hung print server's socket still takes connections.
      if (hanging()) {
        link.hung = true;
      } else {
        link.server = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = address_of(scheduler_);
        if (::connect(link.server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
          end(link);
          continue;
        }
      }
      links.push_back(link);
    }
  }
  for (Link& link : links)
    if (link.client >= 0) end(link);
}

}  // namespace testing_support
