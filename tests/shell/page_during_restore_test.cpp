// A workstation whose pages read while another one restores the server database: it says so once,
// waits for the restore's end with its window repainting, and then reads its page again, finding
// what the restore made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "issuing/issuing_page.h"
#include "platform/combo.h"
#include "receiving/inbound_page.h"
#include "shell/main_window.h"
#include "shell/restore_holder.h"
#include "shell/shell_test_fixture.h"

using namespace testing_support;

namespace {

const QString kRestoredSupplier = QStringLiteral("恢复后的供应商");
// A read waits five seconds on a table the restore makes anew before it gives up; after that the
// page waits for the restore without reading. Waiting that long once, not once a read.
constexpr qint64 kAtMostMs = 15000;

// Another workstation's restore as the others see it: one transaction holds the restore lock and
// every table of the program, and renames a supplier. It commits once the waiting window has been
// on the screen for a second (the page reads nothing meanwhile), or after half a minute.
class RestoreRunning {
 public:
  explicit RestoreRunning(platform::Database& holder) : holder_(holder) {
    hold_as_a_restore(holder_);
    EXPECT_TRUE(holder_.exec(QStringLiteral("UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?"),
                             {kRestoredSupplier, kSupplierJia}));
    since_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(20);
  }
  ~RestoreRunning() {
    if (!committed) holder_.rollback();
  }

  int windows_seen = 0;  // how often the waiting window came up
  QString heading;       // what it said
  bool committed = false;

 private:
  void look() {
    if (committed) return;
    bool shown = false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->objectName() != QStringLiteral("RestoreWaitWindow")) continue;
      shown = true;
      if (const QList<QLabel*> labels = w->findChildren<QLabel*>(); !labels.isEmpty()) heading = labels[0]->text();
    }
    if (shown && !window_up_) {
      ++windows_seen;
      shown_.start();
    }
    window_up_ = shown;
    if ((shown && shown_.elapsed() >= 1000) || since_.elapsed() > 30000) committed = holder_.commit();
  }
  platform::Database& holder_;
  QTimer timer_;
  QElapsedTimer since_, shown_;
  bool window_up_ = false;
};

class PageDuringRestoreTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (!on_postgresql()) GTEST_SKIP() << "a server database's restore";
    seed_store(db());
    other = open_second_connection();
  }
  void expect_waited_once(const RestoreRunning& restore) {
    EXPECT_TRUE(restore.committed);
    EXPECT_EQ(restore.windows_seen, 1);
    EXPECT_EQ(restore.heading, "数据库正在恢复数据，请稍候……");
    EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  }
  std::unique_ptr<platform::Database> other;
};

// A workstation logged in before the restore turns to a page meanwhile.
TEST_F(PageDuringRestoreTest, APageTurnedToWaitsForTheRestoreOnceAndThenReadsItself) {
  open_main_window();
  ASSERT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  QElapsedTimer took;
  {
    RestoreRunning restore(*other);
    took.start();
    window->enter_page(window->标签_试剂出库);
    expect_waited_once(restore);
  }
  EXPECT_LT(took.elapsed(), kAtMostMs);
  EXPECT_FALSE(window->issuing_page()->编辑框_出库单号->text().isEmpty());
}

// The login passed just before the restore began: the main window's first page could not read,
// and reads itself once the restore has ended.
TEST_F(PageDuringRestoreTest, TheFirstPageOfAWindowOpenedAsARestoreBeginsReadsItselfOnceItEnds) {
  {
    RestoreRunning restore(*other);
    open_main_window();
    expect_waited_once(restore);
  }
  receiving::InboundPage& page = *window->inbound_page();
  EXPECT_FALSE(page.编辑框_入库单号->text().isEmpty());
  EXPECT_TRUE(page.标签_入库试剂信息->text().startsWith("入库单号〖" + page.编辑框_入库单号->text() + "〗"))
      << page.标签_入库试剂信息->text().toStdString();
  EXPECT_GE(page.组合框_供应商->findText(kRestoredSupplier), 0);
}

}  // namespace
