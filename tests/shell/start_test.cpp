/*
 * Checks how the program starts: Qt's own dialogs in Chinese, and starts that must be refused. The
 * locale tests read texts out of a real file chooser, once in this process and once in a child
 * process that reruns a single test under another desktop locale. The refusal tests spoil one of
 * the store's files, run shell::program_start() and compare the message, the return value and the
 * bytes of the files with what they should be.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/installation.h"
#include "schema/schema.h"
#include "shell/start.h"
#include "shell/start_fixture.h"

namespace {

// A file that cannot be opened reads as empty, so a missing file compares equal to an empty one; a
// test that cares about the difference has to ask QFile::exists as well.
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

namespace {

// The file chooser's own list (not the desktop's native one) showing a folder holding one
// subfolder and one 160-byte file last changed at 2026-12-16 09:05: its type, size and date
// texts of the subfolder and the file, once its model has read them.
struct ChooserTexts {
  QString folder_type, file_size, file_date;
};

ChooserTexts file_chooser_texts() {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("备份"));
  QFile file(dir.filePath(QStringLiteral("5.0版.bak")));
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(QByteArray(160, 'x'));
  file.close();
  // The time is set through a fresh handle once the writing one is closed: bytes still buffered
  // would otherwise be written on close and move the change time to now.
  if (!file.open(QIODevice::ReadOnly)) return {};
  file.setFileTime(QDateTime(QDate(2026, 12, 16), QTime(9, 5)), QFileDevice::FileModificationTime);
  file.close();
  QFileDialog dialog(nullptr, QString(), dir.path());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!model) return {};
  const QModelIndex folder = model->index(dir.filePath(QStringLiteral("备份")));
  const QModelIndex bak = model->index(file.fileName());
  // The model reads the folder in the background, so the first polls may find empty texts and each
  // poll reads all three again. On a timeout the incomplete texts are returned and the caller's
  // comparison fails. Column 1 is the size, 2 the type, 3 the date.
  ChooserTexts texts;
  (void)QTest::qWaitFor([&] {
    texts = {folder.siblingAtColumn(2).data().toString(), bak.siblingAtColumn(1).data().toString(),
             bak.siblingAtColumn(3).data().toString()};
    return !texts.folder_type.isEmpty() && !texts.file_size.isEmpty() && !texts.file_date.isEmpty();
  });
  return texts;
}

}  // namespace

TEST(ProgramLocale, QtsOwnDatesSizesAndFileTypesAreChinese) {
  shell::settle_chinese_locale();
  // A QLocale built without arguments copies the default in force at that moment, so it must come
  // after the call above.
  const QLocale locale;
  EXPECT_EQ(locale.toString(QDate(2026, 12, 16), QLocale::LongFormat), "2026年12月16日星期三");
  EXPECT_EQ(locale.toString(QDateTime(QDate(2026, 12, 16), QTime(9, 5)), QLocale::ShortFormat), "2026/12/16 09:05");
  EXPECT_EQ(locale.formattedDataSize(160), "160 字节");
  EXPECT_EQ(file_chooser_texts().folder_type, "文件夹");

  // Every caption, hint and heading of the chooser itself: no English word left.
  QFileDialog dialog(nullptr, QStringLiteral("请选择你要恢复的备份数据："), QDir::tempPath());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.show();
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    texts << button->text() << button->toolTip();
  for (const QHeaderView* header : dialog.findChildren<QHeaderView*>())
    for (int i = 0; i < header->count(); ++i) texts << header->model()->headerData(i, header->orientation()).toString();
  // Drops shortcut marks such as the "(&Y)" of "是(&Y)", whose letter would otherwise count as
  // English below.
  texts.replaceInStrings(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)")), QString());
  EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("[A-Za-z]"))), QStringList());
  // Shows that the headings were collected at all: an empty list would pass the check above too.
  EXPECT_TRUE(texts.contains(QStringLiteral("修改日期")));
}

// Qt reads the desktop's locale once, as the application starts: a process of its own starts
// the way the program does, under an English desktop.
TEST(ProgramLocale, FileChoosersShowChineseDatesAndSizesUnderAnEnglishDesktop) {
  // The child takes this branch, told by the variable the parent sets below. Without the return it
  // would start a child of its own, and so on.
  if (qEnvironmentVariableIsSet(testing_support::kProgramLocaleRun)) {
    shell::settle_chinese_locale();
    const ChooserTexts texts = file_chooser_texts();
    EXPECT_EQ(texts.folder_type, "文件夹");
    EXPECT_EQ(texts.file_size, "160 字节");
    EXPECT_EQ(texts.file_date, "2026/12/16 09:05");
    // The programs the store starts see the desktop's own locale.
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_ALL"));
    return;
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  // LC_ALL outranks LANG, so an inherited one would hide the English desktop; it could also trip
  // the child's check that it is unset.
  environment.remove(QStringLiteral("LC_ALL"));
  environment.insert(QString::fromLatin1(testing_support::kProgramLocaleRun), QStringLiteral("1"));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--gtest_filter=ProgramLocale.FileChoosersShowChineseDatesAndSizesUnderAnEnglishDesktop")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A filter that matches no test can still end with exit code 0, for instance after a rename, so
  // the output must also show that one test ran and passed.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// A start that cannot go on says why before any window opens; the files stay as they were.
class RefusedStartTest : public testing_support::StartFixture {
 protected:
  void SetUp() override {
    StartFixture::SetUp();
    SKIP_ON_POSTGRESQL("the SQLite file beside install.ini");
    // The fixture's connection lets go of the database file first, since tests below replace or
    // change it through raw SQLite.
    db().close();
    QFile ini(core::settings_ini_path());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[运行次数]\n次数=7\n");
  }
  // Reads the three files before the start and again after it, so a run count moved on from 7
  // shows up. The number of messages is asserted first because the lines after it index the first
  // one.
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
  // The -wal and -shm files go too, or SQLite would find them beside a new database they do not
  // belong to.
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
  // An empty file put in its place would pass the byte comparison, so its absence is checked by
  // itself.
  EXPECT_FALSE(QFile::exists(core::install_ini_path()));
}

TEST_F(RefusedStartTest, ADatabaseALaterVersionUpgradedIsRefusedNamingBothVersions) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(core::database_path()).constData(), &raw), SQLITE_OK);
  // Only the version number moves, to one past the newest this program knows; the message must
  // give that number first and the latest known one second.
  const QByteArray later = "PRAGMA user_version = " + QByteArray::number(schema::latest_version() + 1);
  ASSERT_EQ(sqlite3_exec(raw, later.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  expect_refused_with(
      QStringLiteral("软件数据库已被较新版本的本软件升级（数据库版本%1，本软件只能使用版本%2及以前的数据库）。"
                     "为免写坏数据，本软件不能再使用该数据库，请将本软件更新到最新版本后再启动。")
          .arg(schema::latest_version() + 1)
          .arg(schema::latest_version()));
}
