#include "support/failed_writes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/installation.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "support/fault_proxy.h"
#include "support/scripted_desktop.h"

namespace testing_support {

QString answer_lost_text(const QString& where) {
  return QStringLiteral("保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。请在网络恢复后先到") + where +
         QStringLiteral("中查看：已有这笔记录就不要重做，没有再重新操作。");
}

void open_windows_through(const FaultProxy& cable) {
  platform::IniFile ini(core::install_ini_path());
  ini.write(QStringLiteral("database"), QStringLiteral("host"), cable.location().host);
  ini.write(QStringLiteral("database"), QStringLiteral("port"), QString::number(cable.location().port));
  core::reload_install_settings();
}

bool wait_briefly_for_the_write_lock(platform::Database& db) {
  return db.exec(db.is_postgresql() ? QStringLiteral("SET lock_timeout = 200")
                                    : QStringLiteral("PRAGMA busy_timeout = 200"));
}

bool write_while_lock_held(platform::Transaction& held, const platform::DatabaseLocation& where,
                           const std::function<void(platform::Database&)>& write) {
  std::atomic<bool> began{false};
  std::thread other_workstation([&] {
    platform::Database other;
    const bool opened = other.open(where);
    began = true;
    if (opened) write(other);
  });
  while (!began) std::this_thread::yield();
  // The pause only gives the write the chance to try while the lock is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const bool committed = held.commit();
  other_workstation.join();
  return committed;
}

void expect_answer_lost(FaultProxy& cable, ScriptedDesktop& desktop, const QString& where,
                        const std::function<void()>& write, std::size_t earlier) {
  cable.cut_when_sent("COMMIT", 1, true);
  write();
  EXPECT_TRUE(cable.was_cut());
  ASSERT_EQ(desktop.messages.size(), earlier + 1) << desktop.last_message().toStdString();
  EXPECT_EQ(desktop.messages.back().text, answer_lost_text(where));
  desktop.messages.clear();
}

}  // namespace testing_support
