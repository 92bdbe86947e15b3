// The words a print gives when the print system did not take a job or stopped one it took.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include "platform/printers.h"

namespace {

TEST(PrintJobReasonsTest, AJobIsAFailureWhenHeldWaitingOnAStoppedPrinterStoppedCancelledOrAborted) {
  const struct {
    int state;
    QStringList job_reasons;
    QStringList printer_reasons;
    bool printer_stopped;
    const char* message;  // the printer's state message
    const char* words;
  } cases[] = {
      {IPP_JSTATE_PENDING, {}, {"media-empty-error"}, false, "", ""},
      {IPP_JSTATE_PROCESSING, {}, {}, false, "", ""},
      // A printer paused while it prints finishes the job it prints.
      {IPP_JSTATE_PROCESSING, {}, {"paused"}, true, "Paused", ""},
      {IPP_JSTATE_COMPLETED, {}, {}, false, "", ""},
      {0, {}, {}, false, "", ""},  // the print system cannot say: it may still print
      // A printer switched off under the retry-job policy: held to be tried again later.
      {IPP_JSTATE_HELD,
       {"resources-are-not-ready"},
       {"none"},
       false,
       "",
       "打印任务被打印系统挂起：打印机没有就绪（未开机或未连接）"},
      // Paused by cupsdisable, or stopped by its stop-printer policy: the job waits. The print
      // system marks both "paused"; the job it printed, or the printer's message, tells an error.
      {IPP_JSTATE_PENDING, {"none"}, {"paused"}, true, "Paused", "打印机已停止，打印任务在等待：打印机已暂停"},
      {IPP_JSTATE_PENDING,
       {"printer-stopped"},
       {"paused"},
       true,
       "the device is gone",
       "打印机已停止，打印任务在等待：打印机出错"},
      {IPP_JSTATE_PENDING,
       {"none"},
       {"paused"},
       true,
       "the device is gone",
       "打印机已停止，打印任务在等待：打印机出错"},
      {IPP_JSTATE_PENDING, {"printer-stopped"}, {}, false, "", "打印机已停止，打印任务在等待：打印机出错"},
      {IPP_JSTATE_PENDING,
       {"none"},
       {"paused", "media-empty-error"},
       true,
       "",
       "打印机已停止，打印任务在等待：打印机缺纸"},
      // Still waiting for the document the program gave up handing over.
      {IPP_JSTATE_HELD, {"job-incoming"}, {"none"}, false, "", "打印系统没有响应，软件已放弃送出打印内容"},
      {IPP_JSTATE_STOPPED, {}, {"none"}, false, "", "打印任务被打印系统停止"},
      {IPP_JSTATE_STOPPED,
       {},
       {"media-empty-error", "media-needed", "cover-open-report"},
       false,
       "",
       "打印任务被打印系统停止：打印机缺纸，打印机机盖打开"},
      {IPP_JSTATE_CANCELED, {}, {}, false, "", "打印任务已被取消"},
      {IPP_JSTATE_ABORTED, {}, {"offline-report", "unheard-of-warning"}, false, "", "打印任务出错中止：打印机脱机"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::job_failure({c.state, c.job_reasons, c.printer_reasons, c.printer_stopped, c.message, false}),
              QString::fromUtf8(c.words))
        << c.state << " " << c.printer_reasons.join(',').toStdString();
}

TEST(PrintJobReasonsTest, ARefusedJobIsToldInChinese) {
  const struct {
    int status;
    const char* message;
    const char* words;
  } cases[] = {
      {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "Printer not accepting jobs.", "打印机拒绝接收打印任务"},
      {IPP_STATUS_ERROR_NOT_FOUND, "The printer or class does not exist.", "打印机不存在"},
      {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "Unable to connect to server", "打印服务无法连接"},
      {IPP_STATUS_ERROR_FORBIDDEN, "Forbidden", "没有使用该打印机的权限"},
      // The service gone away while the job was handed over.
      {IPP_STATUS_ERROR_INTERNAL, "No such file or directory", "打印服务已停止或无法连接，打印系统没有接收打印任务"},
      {IPP_STATUS_ERROR_INTERNAL, "Connection reset by peer", "打印服务已停止或无法连接，打印系统没有接收打印任务"},
      {IPP_STATUS_ERROR_INTERNAL, "Something unheard of", "打印系统没有接收打印任务"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::submission_failure(c.status, QString::fromUtf8(c.message)), QString::fromUtf8(c.words))
        << c.message;
}

}  // namespace
