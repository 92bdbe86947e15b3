// The words a print gives when the print system did not take a job or stopped one it took.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include "platform/printers.h"

namespace {

TEST(PrintJobReasonsTest, AJobIsAFailureOnlyWhenStoppedCancelledOrAborted) {
  const struct {
    int state;
    QStringList printer_reasons;
    const char* words;
  } cases[] = {
      {IPP_JSTATE_PENDING, {"media-empty-error"}, ""},
      {IPP_JSTATE_PROCESSING, {}, ""},
      {IPP_JSTATE_COMPLETED, {}, ""},
      {0, {}, ""},  // the print system cannot say: it took the job
      {IPP_JSTATE_STOPPED, {"none"}, "打印任务被打印系统停止"},
      {IPP_JSTATE_STOPPED,
       {"media-empty-error", "media-needed", "cover-open-report"},
       "打印任务被打印系统停止：打印机缺纸，打印机机盖打开"},
      {IPP_JSTATE_CANCELED, {}, "打印任务已被取消"},
      {IPP_JSTATE_ABORTED, {"offline-report", "unheard-of-warning"}, "打印任务出错中止：打印机脱机"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::job_failure({c.state, c.printer_reasons}), QString::fromUtf8(c.words)) << c.state;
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
