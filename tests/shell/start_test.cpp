#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>

#include "core/installation.h"
#include "shell/start.h"
#include "shell/start_fixture.h"

namespace {

QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(QtTranslations, StandardButtonsAndFileChoosersSpeakChinese) {
  ASSERT_TRUE(shell::load_qt_translations());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), QStringLiteral("否(&N)"));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// A start that cannot go on says why before any window opens; the files stay as they were.
class RefusedStartTest : public testing_support::StartFixture {
 protected:
  void SetUp() override {
    StartFixture::SetUp();
    SKIP_ON_POSTGRESQL("the SQLite file beside install.ini");
    db().close();
    QFile ini(core::settings_ini_path());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[运行次数]\n次数=7\n");
  }
  void expect_refused_with(const QString& message) {
    const QByteArray settings = bytes_of(core::settings_ini_path());
    const QByteArray install = bytes_of(core::install_ini_path());
    const QByteArray database = bytes_of(core::database_path());
    EXPECT_EQ(shell::program_start(), 1);
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, message);
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
    EXPECT_EQ(bytes_of(core::settings_ini_path()), settings);
    EXPECT_EQ(bytes_of(core::install_ini_path()), install);
    EXPECT_EQ(bytes_of(core::database_path()), database);
  }
};

TEST_F(RefusedStartTest, AnotherProgramsDatabaseIsRefusedBeforeTheRunCountChanges) {
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(core::database_path() + suffix);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(core::database_path()).constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t (a)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  expect_refused_with("软件数据库打开失败，软件无法登陆，请稍后重试！");
}

TEST_F(RefusedStartTest, AMissingInstallIniBesideTheDatabaseIsNamed) {
  ASSERT_TRUE(QFile::remove(core::install_ini_path()));
  expect_refused_with("安装设置文件〖" + core::install_ini_path() +
                      "〗不存在。软件数据库〖" + core::database_path() +
                      "〗要用此文件中原有的密钥才能读出，软件不能启动，两个文件都未作改动。"
                      "请从备份中恢复此文件后重新启动软件。");
  EXPECT_FALSE(QFile::exists(core::install_ini_path()));
}
