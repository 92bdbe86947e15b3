// A print's jobs followed to their end: those the print system ended as they were handed over
// count with those it ended later, and a job held cancels the ones waiting behind it.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QTest>
#include <map>
#include <mutex>
#include <optional>

#include "platform/print_jobs.h"
#include "platform/printers.h"

namespace {

// A print system whose jobs stand in the states given; asked from the follower's worker thread.
class ScriptedJobs : public platform::Printers {
 public:
  explicit ScriptedJobs(std::map<int, int> states) : states_(std::move(states)) {}
  QStringList printer_names() const override { return {"Lab"}; }
  QString default_printer_name() const override { return "Lab"; }
  platform::PrintOutcome print_page(const QString&, const QString&, const QSizeF&,
                                    const std::function<void(QPainter&, const QRectF&)>&) override {
    return {};
  }
  platform::PrintOutcome print_file(const QString&, const QString&, const QString&,
                                    const platform::PrintOptions&) override {
    return {};
  }
  bool reachable() const override { return true; }
  platform::JobReport job_report(const platform::PrintOutcome& job) override {
    const std::lock_guard lock(mutex_);
    platform::JobReport report;
    report.state = states_[job.job];
    if (report.state == IPP_JSTATE_HELD) report.job_reasons = QStringList{"resources-are-not-ready"};
    return report;
  }
  bool cancel_job(const platform::PrintOutcome& job) override {
    const std::lock_guard lock(mutex_);
    states_[job.job] = IPP_JSTATE_CANCELED;
    cancelled_.push_back(job.job);
    return true;
  }
  std::vector<int> cancelled() const {
    const std::lock_guard lock(mutex_);
    return cancelled_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, int> states_;
  std::vector<int> cancelled_;
};

TEST(FollowedJobsTest, JobsEndedAtTheHandOverCountWithThoseFollowedAndAHeldJobCancelsThoseBehindIt) {
  const struct {
    const char* what;
    std::map<int, int> states;
    int printed;
    int last_printed;
    QString failure;
    std::vector<int> cancelled;
  } cases[] = {
      {"all printed", {{7, IPP_JSTATE_COMPLETED}, {8, IPP_JSTATE_COMPLETED}}, 4, 3, "", {}},
      {"held",
       {{7, IPP_JSTATE_HELD}, {8, IPP_JSTATE_PENDING}},
       2,
       2,
       "打印任务被打印系统挂起：打印机没有就绪（未开机或未连接）",
       {7, 8}},
  };
  for (const auto& c : cases) {
    auto owned = std::make_unique<ScriptedJobs>(c.states);
    ScriptedJobs& jobs = *owned;
    platform::install_printers(std::move(owned));
    // The first and third ended as they were handed over; the second and fourth are followed.
    std::optional<platform::FollowedJobs> heard;
    platform::follow_jobs({{true, {}, "Lab", 0}, {true, {}, "Lab", 7}, {true, {}, "Lab", 0}, {true, {}, "Lab", 8}},
                          nullptr, [&](const platform::FollowedJobs& followed) { heard = followed; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 5000)) << c.what;
    ASSERT_TRUE(heard.has_value()) << c.what;
    EXPECT_EQ(heard->printed, c.printed) << c.what;
    EXPECT_EQ(heard->last_printed, c.last_printed) << c.what;
    EXPECT_EQ(heard->failure ? heard->failure->reason : QString(), c.failure) << c.what;
    EXPECT_EQ(heard->unknown, 0) << c.what;
    EXPECT_EQ(jobs.cancelled(), c.cancelled) << c.what;
    EXPECT_EQ(platform::followed_jobs(), 0) << c.what;
  }
  platform::install_printers(nullptr);
}

}  // namespace
