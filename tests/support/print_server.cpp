#include "support/print_server.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace testing_support {
namespace {

const QStringList kSbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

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

PrintServer::PrintServer() : socket_(folder_.filePath(QStringLiteral("cups.sock"))) {}

PrintServer::~PrintServer() {
  cupsSetServer(nullptr);
  stop();
}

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
  for (const char* sub : {"spool", "cache", "state", "log", "tmp", "ppd", "bin/backend"})
    QDir(root).mkpath(QString::fromLatin1(sub));
  // The scheduler's programs, and a device of the test's own that fails after the seconds its
  // address names ("fail:/2").
  for (const QString& sub : QDir(QStringLiteral("/usr/lib/cups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (sub != QLatin1String("backend")) QFile::link("/usr/lib/cups/" + sub, root + "/bin/" + sub);
  const QByteArray r = root.toLocal8Bit();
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
  for (int i = 0; i < 100; ++i) {
    if (QFile::exists(socket_)) {
      if (http_t* http = httpConnect2(socket_.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC,
                                      HTTP_ENCRYPTION_IF_REQUESTED, 1, 1000, nullptr)) {
        httpClose(http);
        cupsSetServer(socket_.toLocal8Bit().constData());
        return true;
      }
    }
    if (scheduler_.state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  QFile log(root + "/log/error_log");
  log.open(QIODevice::ReadOnly);
  ADD_FAILURE() << "cupsd did not answer: " << scheduler_.readAll().toStdString() << log.readAll().toStdString();
  return false;
}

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

bool PrintServer::add_queue(const QString& name, const QString& file) {
  return run(QStringLiteral("lpadmin"),
             {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file:") + file, QStringLiteral("-P"),
              folder_.filePath(QStringLiteral("pass.ppd")), QStringLiteral("-E")});
}

bool PrintServer::add_failing_queue(const QString& name, const QString& error_policy, int seconds) {
  return add_device_queue(name, QStringLiteral("fail:/") + QString::number(seconds), error_policy);
}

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

bool PrintServer::restart_forgetting_jobs() {
  if (scheduler_.state() == QProcess::NotRunning) return false;
  thaw();
  kill(pid_t(scheduler_.processId()), SIGKILL);
  scheduler_.waitForFinished(5000);
  QDir spool(folder_.filePath(QStringLiteral("spool")));
  for (const QString& file : spool.entryList({QStringLiteral("c*"), QStringLiteral("d*")}, QDir::Files))
    spool.remove(file);
  QFile::remove(folder_.filePath(QStringLiteral("cache/job.cache")));
  return launch();
}

int PrintServer::printed(const QString& name) const {
  return int(
      QDir(folder_.filePath(QStringLiteral("out"))).entryList({name + QStringLiteral("-*.prn")}, QDir::Files).size());
}

bool PrintServer::pause(const QString& name) { return run(QStringLiteral("cupsdisable"), {name}); }

int PrintServer::active_jobs(const QString& name) const {
  // Over a connection of its own: the program may send this thread's requests elsewhere.
  http_t* http = httpConnect2(socket_.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                              5000, nullptr);
  if (!http) return -1;
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(http, &jobs, name.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return count;
}

int PrintServer::requests(const QString& operation) const {
  QFile log(folder_.filePath(QStringLiteral("log/access_log")));
  if (!log.open(QIODevice::ReadOnly)) return 0;
  return int(log.readAll().count(" " + operation.toUtf8() + " "));
}

}  // namespace testing_support
