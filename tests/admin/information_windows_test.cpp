/*
 * Checks the information windows and the commands that open the help file, folders, web pages and
 * outside programs. What these commands do is read from the test desktop, which lists opened
 * targets, started programs and messages, and whose `handlers_installed` flag stands for a system
 * that has nothing to open them with. Tools and web pages come from the installation ini file, so
 * a test writes that file and reloads the settings before it tries them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "admin/information_windows.h"
#include "core/backup.h"
#include "core/installation.h"
#include "platform/ini_file.h"
#include "support/fixture.h"

using namespace admin;

namespace {

class InformationTest : public testing_support::AppFixture {
 protected:
  // The loaded installation settings are shared by the whole process, so without the reload the
  // programs and pages set by one test would still be in force in the next.
  void TearDown() override {
    AppFixture::TearDown();
    core::reload_install_settings();
  }
};

TEST_F(InformationTest, TheThreeWindowsShowTheirTitlesAndContentAndClose) {
  VersionInfoWindow version;
  FaqWindow faq;
  AboutCertificateWindow certificate;
  // The three windows are reached through their common base, so one loop checks the frame they
  // share.
  const struct {
    InformationWindow* window;
    const char *caption, *title;
    QSize size;
  } cases[] = {
      {&version, "软件版本信息", "软 件 版 本 信 息", {721, 437}},
      {&faq, "常见问题解答", "常见问题解答", {732, 435}},
      {&certificate, "软件著作权证书", "软件著作权证书", {413, 594}},
  };
  for (const auto& c : cases) {
    InformationWindow& w = *c.window;
    EXPECT_EQ(w.windowTitle(), c.caption);
    EXPECT_EQ(w.标签_中->text(), c.title);
    EXPECT_EQ(w.size(), c.size);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // The button is 38 wide and sits at the right edge: in the 721 wide window it starts at 683.
    // The frame below starts under a 45 high title strip and is 437 - 45 = 392 high there.
    EXPECT_EQ(w.图形按钮_关闭->geometry(), QRect(c.size.width() - 38, 1, 38, 23));
    EXPECT_EQ(w.外形框_界面->geometry(), QRect(0, 45, c.size.width(), c.size.height() - 45));
    // Shown first, because a window that was never visible would pass the check after the click.
    w.show();
    w.图形按钮_关闭->click();
    EXPECT_FALSE(w.isVisible()) << c.title;
  }
  EXPECT_FALSE(version.编辑框1->toPlainText().isEmpty());
  EXPECT_TRUE(version.编辑框1->isReadOnly());
  EXPECT_NE(faq.编辑框1->toPlainText(), version.编辑框1->toPlainText());
  EXPECT_FALSE(certificate.图片框1->pixmap().isNull());

  // Dragging the title moves the window.
  version.show();
  const QPoint before = version.pos();
  // The points are relative to the title label. From (50, 20) to (80, 40) is a drag of (30, 20),
  // which the window must follow exactly; the release must not move it further.
  QTest::mousePress(version.标签_中, Qt::LeftButton, {}, {50, 20});
  QTest::mouseMove(version.标签_中, {80, 40});
  QTest::mouseRelease(version.标签_中, Qt::LeftButton, {}, {80, 40});
  EXPECT_EQ(version.pos(), before + QPoint(30, 20));
}

TEST_F(InformationTest, TheHelpFileOpensOnlyWhenItIsThereAndWhatIsMissingIsSaid) {
  open_help_file();
  EXPECT_TRUE(desktop->opened.empty());
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "没有找到软件帮助文档：请将“禾檀栎蕴使用说明书”（PDF或HTML文件）放在软件运行目录“" +
                QDir::toNativeSeparators(core::run_directory()) + "”中。");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");

  // An empty file is enough, since the command looks for the manual by name and leaves reading it
  // to the program that opens it.
  QFile manual(run_dir() + "/禾檀栎蕴使用说明书.pdf");
  ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
  manual.close();
  open_help_file();
  ASSERT_EQ(desktop->opened.size(), 1u);
  EXPECT_EQ(desktop->opened[0], QFileInfo(manual).absoluteFilePath());
  open_installation_folder();
  EXPECT_EQ(desktop->opened.back(), core::run_directory());
  // Still the one message from the missing manual: a successful opening says nothing.
  EXPECT_EQ(desktop->messages.size(), 1u);

  // A desktop without a program for PDF files or folders.
  desktop->handlers_installed = false;
  open_help_file();
  EXPECT_EQ(desktop->last_message(), "本机没有可以打开帮助文档的程序，帮助文档位于“" +
                                         QDir::toNativeSeparators(QFileInfo(manual).absoluteFilePath()) + "”。");
  open_installation_folder();
  EXPECT_EQ(desktop->last_message(),
            "本机没有可以打开文件夹的程序，软件安装目录为“" + QDir::toNativeSeparators(core::run_directory()) + "”。");
  core::open_backup_folder();
  EXPECT_EQ(desktop->last_message(), "本机没有可以打开文件夹的程序，数据备份文件夹为“" +
                                         QDir::toNativeSeparators(core::backup_folder()) + "”。");
  // Still the manual and the folder from before, so openings that failed were not recorded as
  // opened.
  EXPECT_EQ(desktop->opened.size(), 2u);
}

TEST_F(InformationTest, ToolsAndWebPagesComeFromTheInstallationSettingsAndEmptyOnesDoNothing) {
  EXPECT_FALSE(start_calculator());
  EXPECT_FALSE(start_text_editor());
  EXPECT_FALSE(open_home_page());
  EXPECT_FALSE(open_contact_page());
  EXPECT_TRUE(desktop->started_programs.empty());
  EXPECT_TRUE(desktop->opened.empty());

  {
    // Programs every Debian system has, by name and by path.
    platform::IniFile ini(core::install_ini_path());
    ini.write("tools", "calculator", "sh");
    ini.write("tools", "text_editor", "/bin/cat");
    ini.write("web", "home_page", "https://example.org/");
    ini.write("web", "contact_page", "https://example.org/contact");
  }
  // The commands use the loaded settings and not the ini file itself, so the new values count only
  // after this call.
  core::reload_install_settings();
  EXPECT_TRUE(program_installed(core::install_settings().calculator));
  EXPECT_TRUE(start_calculator());
  EXPECT_TRUE(start_text_editor());
  EXPECT_TRUE(open_home_page());
  EXPECT_TRUE(open_contact_page());
  EXPECT_EQ(desktop->started_programs, (std::vector<QString>{"sh", "/bin/cat"}));
  EXPECT_EQ(desktop->opened, (std::vector<QString>{"https://example.org/", "https://example.org/contact"}));
  // Also covers the calls at the top: an empty setting gives false without a message, whereas a
  // program that is set but missing is reported.
  EXPECT_TRUE(desktop->messages.empty());

  // A command that names no installed program: its item is disabled, and it says what is missing.
  for (const char* missing : {"galculator-not-installed", "/opt/none/mousepad"}) {
    platform::IniFile(core::install_ini_path()).write("tools", "calculator", missing);
    core::reload_install_settings();
    EXPECT_FALSE(program_installed(core::install_settings().calculator)) << missing;
    EXPECT_FALSE(start_calculator()) << missing;
    EXPECT_EQ(desktop->last_message(), QString("没有找到程序“") + missing + "”，请先安装它。");
  }
  EXPECT_EQ(desktop->started_programs.size(), 2u);

  // A desktop without a web browser.
  desktop->handlers_installed = false;
  EXPECT_FALSE(open_home_page());
  EXPECT_EQ(desktop->last_message(), "本机没有可以打开网页的程序，网址为“https://example.org/”。");
}

}  // namespace
