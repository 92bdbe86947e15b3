/*
 * Drives the settings window's controls and checks what each leaves in the store, the settings
 * file, the session, the log and the messages. Values in KZXX are stored enciphered, so the
 * fixture deciphers them before comparing; other switches live in the ini file. Windows read their
 * values when opened, so tests prepare a setting before opening and open a second window to see
 * what was saved. Several tests also lift an input box's limit, to show that saving refuses an
 * overlong text by itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "admin/settings_data.h"
#include "admin/settings_window.h"
#include "core/installation.h"
#include "core/session.h"
#include "platform/cipher.h"
#include "platform/combo.h"
#include "platform/ini_file.h"
#include "schema/tables.h"
#include "support/fixture.h"

using admin::SettingsWindow;
using testing_support::kTestSettingsKey;

namespace {

// Differs from kTipAscii only in its last character, a full-width colon. Both titles occur in the
// window, and the tests tell them apart.
const QString kTip = QStringLiteral("禾檀软件友情提示：");
const QString kTipAscii = QStringLiteral("禾檀软件友情提示:");

class SettingsWindowTest : public testing_support::AppFixture {
 protected:
  // The first port counts how often the window asks for the unit names to be shown anew; the
  // second is left empty, as no test here restores a backup.
  std::unique_ptr<SettingsWindow> open(int tab = 0, int report = 0) {
    return std::make_unique<SettingsWindow>(nullptr, tab, report, admin::SettingsPorts{[this] { ++names_shown; }, {}});
  }
  // The column name is put into the SQL text, so only fixed names may be passed. The result is the
  // plain text, to be compared with what was typed.
  QString stored(const char* column) {
    return platform::decrypt_text(db().scalar(QStringLiteral("SELECT %1 FROM KZXX WHERE ID = 1").arg(column)).toString(),
                                  kTestSettingsKey);
  }
  // Opens the file anew at each call, so it sees what the window has just written.
  QString ini(const char* section, const char* key) {
    return platform::IniFile(core::settings_ini_path()).read(section, key);
  }
  // Looks at the latest message only. The assertion returns from this helper alone, so the calling
  // test goes on after a failure.
  void expect_message(const QString& text, int flags, const QString& title) {
    ASSERT_FALSE(desktop->messages.empty());
    EXPECT_EQ(desktop->messages.back().text, text);
    EXPECT_EQ(desktop->messages.back().flags, flags);
    EXPECT_EQ(desktop->messages.back().title, title);
  }
  int names_shown = 0;
};

TEST(ExpiryDaysRules, EmptyZeroNegativeNoNumberAndMoreThanTenYearsAreRefused) {
  const char* const none = "提醒天数不能设置为空或者负数!";
  const char* const too_many = "提醒天数不能超过3650天!";
  struct Case {
    const char* text;
    const char* refusal;  // nullptr: taken
    int days;
  };
  // The limit applies to whole days: "3650.9" is taken as 3650, while "3651" is refused. Zero is
  // judged otherwise: "0.5" is taken although it gives 0 days, but "0.0000001" is refused as if it
  // were 0. A number followed by text counts, so "7天" gives 7.
  const Case cases[] = {{"", none, 0},
                        {"0", none, 0},
                        {"-5", none, 0},
                        {"0.0000001", none, 0},
                        {"abc", none, 0},
                        {"45", nullptr, 45},
                        {"45.9", nullptr, 45},
                        {"7天", nullptr, 7},
                        {"0.5", nullptr, 0},
                        {"3650", nullptr, 3650},
                        {"3650.9", nullptr, 3650},
                        {"3651", too_many, 0},
                        {"3000000", too_many, 0},
                        {"1e30", too_many, 0}};
  for (const Case& c : cases) {
    const auto refusal = admin::validate_expiry_days(QString::fromUtf8(c.text));
    EXPECT_EQ(refusal.has_value(), c.refusal != nullptr) << c.text;
    if (refusal) {
      EXPECT_EQ(refusal->text, QString::fromUtf8(c.refusal)) << c.text;
      EXPECT_EQ(refusal->title, kTipAscii);
      EXPECT_EQ(refusal->icon, platform::kIconInformation);
    } else {
      // Converted only when accepted; for refused texts the days in the table are fillers.
      EXPECT_EQ(admin::expiry_days_from_text(QString::fromUtf8(c.text)), c.days) << c.text;
    }
  }
}

TEST_F(SettingsWindowTest, NearExpiryDaysAreRefusedOrStoredLoggedAndUsedAtOnce) {
  auto w = open(3);
  EXPECT_EQ(w->高级选择夹1->currentIndex(), 3);
  EXPECT_EQ(w->编辑框1->text(), "60");  // the stored days
  for (const char* refused : {"0", "-5", ""}) {
    w->编辑框1->setText(refused);
    w->按钮1->click();
    expect_message("提醒天数不能设置为空或者负数!", platform::kIconInformation, kTipAscii);
  }
  w->编辑框1->setText("3000000");
  w->按钮1->click();
  expect_message("提醒天数不能超过3650天!", platform::kIconInformation, kTipAscii);
  // Four refusals later the stored value is still the one the window opened with.
  EXPECT_EQ(stored("TXTS"), "60");

  w->编辑框1->setText("45");
  w->按钮1->click();
  expect_message("试剂效期报警信息设置成功！", platform::kIconInformation, kTip);
  EXPECT_EQ(stored("TXTS"), "45");
  // The session is updated with the store, so the new days hold without a restart.
  EXPECT_EQ(core::session().near_expiry_days, 45);
  EXPECT_EQ(log_items(), QStringList{"软件设置|设置失效报警天数为[45]天"});
  EXPECT_EQ(open(3)->编辑框1->text(), "45");
}

TEST_F(SettingsWindowTest, RightTwentyOneGuardsTheDaysAndTheUnitNames) {
  QString rights(33, QLatin1Char('1'));
  // Position 21 is index 20. All other rights stay granted, so the refusal can come from this one
  // only.
  rights[20] = QLatin1Char('0');
  core::session().current_permission_text = rights;
  auto w = open();
  w->编辑框1->setText("30");
  w->按钮1->click();
  const QString refusal = "用户〖管理员〗目前没有设置效期的权限，如果要使用本功能请与管理员联系！";
  expect_message(refusal, platform::kIconInformation, kTip);
  w->编辑框_单位名称->setText("市人民医院");
  w->按钮_保存单位名称->click();
  expect_message(refusal, platform::kIconInformation, kTip);
  // Both saves were refused, so the days keep their old value, the unit name stays empty and
  // nothing is logged.
  EXPECT_EQ(stored("TXTS"), "60");
  EXPECT_EQ(stored("DWMC"), "");
  EXPECT_TRUE(log_items().isEmpty());

  // A permission text that ends before position 21 refuses nothing.
  core::session().current_permission_text = "11111";
  // The box still holds the 30 typed before the refusal. The text now has five characters, so
  // there is no position 21 to forbid the save.
  w->按钮1->click();
  EXPECT_EQ(stored("TXTS"), "30");
}

TEST_F(SettingsWindowTest, UnitNamesAreSavedEncipheredAndShownAtOnce) {
  auto w = open();
  w->编辑框_单位名称->setText("市第一人民医院检验科");
  w->编辑框_单位简称->setText("市一院");
  w->按钮_保存单位名称->click();
  expect_message("恭喜你，单位名称已成功保存！", platform::kIconInformation, kTipAscii);
  EXPECT_EQ(stored("DWMC"), "市第一人民医院检验科");
  EXPECT_EQ(stored("YJDM"), "市一院");
  EXPECT_EQ(core::session().unit_name, "市第一人民医院检验科");
  EXPECT_EQ(core::session().unit_short_name, "市一院");
  // One save notifies once, though two names changed.
  EXPECT_EQ(names_shown, 1);
  EXPECT_EQ(log_items(), QStringList{"软件设置|设置单位名称为[市第一人民医院检验科]简称为[市一院]"});
  auto again = open();
  EXPECT_EQ(again->编辑框_单位名称->text(), "市第一人民医院检验科");
  EXPECT_EQ(again->编辑框_单位简称->text(), "市一院");
}

TEST_F(SettingsWindowTest, UnitNamesTakeWhatTheirColumnsHoldEnciphered) {
  // DWMC holds 255 characters of Base64: 189 GBK bytes, as many letters or 94 Chinese characters.
  const int bytes = platform::plain_bytes_within(schema::find_column("KZXX", "DWMC")->width);
  // Base64 turns 3 bytes into 4 characters: 255 characters hold 63 whole groups, and 63 times 3 is
  // 189 bytes.
  ASSERT_EQ(bytes, 189);
  auto w = open();
  // Pasted rather than set, to go through the box's input check. Of 300 characters 94 remain: at
  // two bytes each they take 188 of the 189 bytes, and one more would not fit.
  QApplication::clipboard()->setText(QString(300, QChar(u'检')));
  w->编辑框_单位名称->paste();
  EXPECT_EQ(w->编辑框_单位名称->text(), QString(bytes / 2, QChar(u'检')));
  // Types 192 letters one by one; the last three are dropped, as a letter takes one byte.
  QTest::keyClicks(w->编辑框_单位简称, QString(bytes + 3, QChar('A')));
  EXPECT_EQ(w->编辑框_单位简称->text(), QString(bytes, QChar('A')));
  w->按钮_保存单位名称->click();
  expect_message("恭喜你，单位名称已成功保存！", platform::kIconInformation, kTipAscii);
  EXPECT_EQ(stored("DWMC"), QString(bytes / 2, QChar(u'检')));
  EXPECT_EQ(stored("YJDM"), QString(bytes, QChar('A')));

  // A longer text set by the program is refused with the limit, and nothing is stored.
  EXPECT_EQ(admin::save_unit_names(db(), kTestSettingsKey, QString(bytes + 1, QChar('B')), {}).status,
            platform::WriteStatus::TooLong);
  // Both limits are lifted so that an overlong text can reach the save. 94 Chinese characters and
  // two letters make 190 bytes, one too many, though the text has only 96 characters.
  w->编辑框_单位简称->setValidator(nullptr);
  w->编辑框_单位简称->setMaxLength(1000);
  w->编辑框_单位简称->setText(QString(bytes / 2, QChar(u'简')) + "BB");
  w->按钮_保存单位名称->click();
  expect_message("〖单位简称〗最多94个汉字或189个字母、数字，请缩短后再保存！", platform::kIconWarning, kTipAscii);
  EXPECT_EQ(stored("YJDM"), QString(bytes, QChar('A')));

  // The report's header and footer are stored as typed.
  EXPECT_EQ(w->编辑框_表头->maxLength(), schema::find_column("报表打印设置", "表头")->width);
  EXPECT_EQ(w->编辑框_表尾->maxLength(), schema::find_column("报表打印设置", "底部")->width);
}

TEST_F(SettingsWindowTest, SwitchesWriteTheirSettingAtEachClick) {
  auto w = open(3);
  EXPECT_TRUE(w->选择框_启动提示->isChecked());
  w->选择框_启动提示->click();
  EXPECT_EQ(stored("JSCK"), "不加载窗口");
  w->选择框_启动提示->click();
  EXPECT_EQ(stored("JSCK"), "加载窗口");

  // Written before the second window opens, which takes the state of its box from the file.
  platform::IniFile(core::settings_ini_path()).write("设置", "帮助提醒", "打开");
  auto shown = open(3);
  // The box means that help is closed, so 打开 in the file shows it unchecked and checking it writes
  // 关闭.
  EXPECT_FALSE(shown->选择框_关闭帮助提示->isChecked());
  shown->选择框_关闭帮助提示->click();
  EXPECT_EQ(ini("设置", "帮助提醒"), "关闭");
  shown->选择框_关闭帮助提示->click();
  EXPECT_EQ(ini("设置", "帮助提醒"), "打开");
  EXPECT_TRUE(desktop->messages.empty());
}

TEST_F(SettingsWindowTest, AReportChosenByTheOpenerShowsItsHeaderAndFooterAndSavesThem) {
  // The second number chooses the report: 2 selects 试剂出库表, whose header and footer must be loaded
  // without a further click.
  auto w = open(1, 2);
  EXPECT_EQ(w->高级选择夹1->currentIndex(), 1);
  EXPECT_EQ(w->组合框_报表名称->currentText(), "试剂出库表");
  EXPECT_EQ(w->编辑框_表头->text(), "试剂出库报表");
  EXPECT_TRUE(w->编辑框_表尾->text().startsWith("审批："));
  w->编辑框_表头->setText("试剂出库单");
  w->编辑框_表尾->setText("审批：    经办人：");
  w->按钮_保存编辑->click();
  expect_message("恭喜你，报表打印信息已成功保存！", platform::kIconInformation, kTipAscii);
  // Read back by the value behind the selected entry, not by its visible name.
  const auto row = admin::read_report_print_setting(db(), w->组合框_报表名称->current_value());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->header, "试剂出库单");
  EXPECT_EQ(row->footer, "审批：    经办人：");

  w->编辑框_表头->setText(QString(201, QLatin1Char('x')));  // wider than the column
  EXPECT_EQ(w->编辑框_表头->text(), QString(200, QLatin1Char('x')));
  // A wider text that reaches the save anyway is refused with the limit.
  w->编辑框_表头->setMaxLength(1000);
  // With the box's limit raised to 1000, all 201 characters reach the save, one more than the
  // column takes.
  w->编辑框_表头->setText(QString(201, QLatin1Char('x')));
  w->按钮_保存编辑->click();
  expect_message("〖表头内容〗最多200个字，请缩短后再保存！", platform::kIconWarning, kTipAscii);
  EXPECT_EQ(admin::read_report_print_setting(db(), row->id)->header, "试剂出库单");
}

TEST_F(SettingsWindowTest, TheResetRestoresFolderPromptAndDaysOnly) {
  // Set away from its initial value, so that the reset has something to restore.
  platform::IniFile(core::settings_ini_path()).write("订单编辑", "编辑提示", "否");
  auto w = open(3);
  // Turned off as a setting the reset must leave alone; the last check of this test finds it still
  // off.
  w->选择框_启动提示->click();
  w->编辑框1->setText("45");
  w->按钮1->click();
  desktop->messages.clear();

  desktop->message_answers = {platform::kAnswerNo};
  w->按钮_一键恢复初始设置->click();
  // Answering no leaves everything as it was; the question is asked anew at the next click.
  EXPECT_EQ(stored("TXTS"), "45");
  desktop->message_answers = {platform::kAnswerYes};
  w->按钮_一键恢复初始设置->click();
  // One question per click and no further message, not even after the reset is carried out.
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[1].text, "你确定将软件的各项设置恢复到初始值吗？");
  EXPECT_EQ(desktop->messages[1].flags, platform::kIconQuestion | platform::kYesNo);
  EXPECT_EQ(stored("TXTS"), "60");
  EXPECT_EQ(core::session().near_expiry_days, 60);
  EXPECT_EQ(ini("数据备份目录", "路径"), core::default_backup_folder());
  EXPECT_EQ(ini("订单编辑", "编辑提示"), "是");
  EXPECT_EQ(stored("JSCK"), "不加载窗口");
}

TEST_F(SettingsWindowTest, WithoutABackupFolderTheDataTabSaysSo) {
  // No folder is stored at this point, so both captions fall back to their own text and the path
  // box stays empty.
  auto w = open(2);
  EXPECT_EQ(w->标签_最近备份时间->text(), "目前软件没有备份数据!");
  EXPECT_EQ(w->标签_上次备份目录->text(), "目前软件没有可恢复的备份数据!");
  EXPECT_TRUE(w->编辑框_备份路径->text().isEmpty());
}

}  // namespace

namespace {

// A backup folder too long for one line wraps inside its caption, not beyond its top and foot.
TEST_F(SettingsWindowTest, ALongLastBackupFolderShowsWhole) {
  const QString folder = "/home/检验科/试剂管理/数据备份/" + QString("每日备份").repeated(8);
  platform::IniFile(core::settings_ini_path()).write("数据备份目录", "路径", folder);
  auto w = open(2);
  // Shown first, so that the layout has given the label its real width and height before they are
  // measured.
  w->show();
  QLabel& label = *w->标签_上次备份目录;
  ASSERT_EQ(label.text(), "上次备份目录:" + folder);
  // A precondition: if the text fitted on one line, the checks below would prove nothing about
  // wrapping.
  ASSERT_GT(label.fontMetrics().horizontalAdvance(label.text()), label.width());
  // The height the wrapped text needs at the label's width must fit the height it has; the next
  // check keeps the label inside its parent.
  EXPECT_LE(label.heightForWidth(label.width()), label.height());
  EXPECT_LE(label.geometry().bottom(), label.parentWidget()->height());
}

}  // namespace
