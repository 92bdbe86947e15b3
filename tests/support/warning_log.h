/*
 * Swaps in a Qt message handler for the object's lifetime, collects the warnings' texts and passes
 * every message on to the handler installed before. Qt takes a plain function, so that function
 * finds the object through one static pointer; keep only one instance alive at a time.
 */
#pragma once
// The program's warnings written while one is alive (what a workstation's log would hold).
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing_support {

class WarningLog {
 public:
  WarningLog() : previous_(qInstallMessageHandler(&WarningLog::keep)) { current() = this; }
  ~WarningLog() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  WarningLog(const WarningLog&) = delete;
  WarningLog& operator=(const WarningLog&) = delete;

  QString text() const { return lines_.join(QLatin1Char('\n')); }

 private:
  static WarningLog*& current() {
    static WarningLog* log = nullptr;
    return log;
  }
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    WarningLog* log = current();
    if (log && type == QtWarningMsg) log->lines_ << message;
    if (log && log->previous_) log->previous_(type, context, message);
  }

  QtMessageHandler previous_;
  QStringList lines_;
};

}  // namespace testing_support
