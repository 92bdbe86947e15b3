#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "admin/settings_window.h"
#include "admin/users_data.h"
#include "core/backup.h"
#include "core/installation.h"
#include "core/login_data.h"
#include "platform/cipher.h"
#include "platform/ini_file.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "stock/warning_data.h"
#include "support/fixture.h"

using admin::SettingsWindow;

namespace {

const QString kDone = QStringLiteral("数据已恢复成功,请重新启动软件!");

// The keys of the installation that made the backups; the test's own are testing_support's.
const QString kOtherSettingsKey = QStringLiteral("QWERTYUI");
const QString kOtherUserKey = QStringLiteral("MNBV");

class RestoreFromAnotherInstallationTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    folder = run_dir() + "/带来的备份";
    ASSERT_TRUE(QDir().mkpath(folder));
  }
  std::unique_ptr<SettingsWindow> open() {
    return std::make_unique<SettingsWindow>(nullptr, 2, 0,
                                            admin::SettingsPorts{{}, [this](int code) { ends.push_back(code); }});
  }
  // The backup of a store that an installation with other keys made at that schema version: its
  // unit names, 45 near-expiry days, the warning window off, and 张三, whose password that
  // version kept enciphered.
  // Without the administrator, 张三's is the only way in.
  QString backup_of_other_installation(int version, bool with_administrator = true) {
    const auto other =
        new_database_at_version(version, QStringLiteral("另一台%1%2").arg(version).arg(with_administrator));
    if (!with_administrator) {
      EXPECT_TRUE(other->exec("DELETE FROM 用户名称及权限 WHERE ID = 1"));
    }
    const auto enc = [](const char* plain) {
      return platform::encrypt_text(QString::fromUtf8(plain), kOtherSettingsKey);
    };
    EXPECT_TRUE(other->exec("UPDATE KZXX SET DWMC = ?, YJDM = ?, JSCK = ?, TXTS = ? WHERE ID = 1",
                            {enc("市人民医院检验科"), enc("检验科"), enc("不加载窗口"), enc("45")}));
    EXPECT_TRUE(
        other->exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别) VALUES (2, '张三', ?, ?, '超级用户')",
                    {platform::encrypt_text("zs-2017", kOtherUserKey), QString(33, '1')}));
    const QString file = folder + QStringLiteral("/版本%1%2.bak").arg(version).arg(with_administrator);
    EXPECT_TRUE(core::back_up_database_to(*other, file));
    return file;
  }
  // An install.ini of an installation with these keys.
  QString install_ini_with(const QString& settings_key, const QString& user_key) {
    const QString dir = folder + "/" + settings_key;
    EXPECT_TRUE(QDir().mkpath(dir));
    platform::IniFile ini(dir + "/install.ini");
    ini.set("cipher", "database_key", testing_support::kTestDatabaseKey);
    ini.set("cipher", "user_password_key", user_key);
    ini.set("cipher", "settings_key", settings_key);
    EXPECT_TRUE(ini.save());
    return ini.path();
  }
  // Then chooses the install.ini files `keys` when asked for.
  void restore(SettingsWindow& w, const QString& file, const QStringList& keys = {}) {
    desktop->file_answers.push_back(file);
    w.超级按钮_选择数据恢复文件->click();
    for (const QString& k : keys) desktop->file_answers.push_back(k);
    desktop->messages.clear();
    w.超级按钮_数据恢复->click();
  }
  QStringList message_texts() const {
    QStringList out;
    for (const auto& m : desktop->messages) out << m.text;
    return out;
  }
  // The settings as the next start reads them with this installation's keys.
  QString settings_read_next() {
    EXPECT_TRUE(core::prepare_installation().ok);
    platform::Database next;
    EXPECT_TRUE(next.open(core::database_location()));
    bool ok = false;
    const core::LabSettings s = core::read_lab_settings(next, core::install_settings().settings_key, &ok);
    EXPECT_TRUE(ok);
    return s.unit_name + "|" + s.unit_short_name + "|" + QString::number(s.near_expiry_days) + "|" +
           stock::read_startup_switch(next, core::install_settings().settings_key);
  }
  bool logs_in(const QString& user, int id, const QString& password) {
    platform::Database next;
    EXPECT_TRUE(next.open(core::database_location()));
    const auto row = core::read_user_row(next, id);
    return row && row->name == user && core::verify_user_password(next, id, row->stored_password, password, {});
  }
  QString folder;
  std::vector<int> ends;
};

const QString kAskForKeys = QStringLiteral(
    "所选备份中的单位名称、近效期提醒天数等设置是用做这份备份的那次安装的密钥加密的，本机安装的密钥不能读出它们。"
    "请选择那次安装的安装设置文件install."
    "ini（在它的软件数据文件夹中），软件用其中的密钥读出这些设置，改用本机的密钥保存。"
    "现在选择吗？");

// Given the other installation's install.ini, the settings and the older passwords come back
// enciphered with this installation's keys; keys that read nothing are said and asked again.
TEST_F(RestoreFromAnotherInstallationTest, TheOtherInstallationsKeysBringEverySettingBack) {
  for (const int version : {0, schema::latest_version()}) {
    SCOPED_TRACE(version);
    const QString file = backup_of_other_installation(version);
    const QString wrong = install_ini_with("ZZZZZZZZ", "ZZZZ");
    const QString right = install_ini_with(kOtherSettingsKey, kOtherUserKey);
    auto w = open();
    restore(*w, file, {wrong, right});
    const QString wrong_said = "所选文件〖" + QDir::toNativeSeparators(wrong) + "〗中的密钥也不能读出这些设置。";
    ASSERT_EQ(
        message_texts(),
        QStringList({"恢复后，软件的全部数据将换成所选备份中的数据，软件随后退出。你确定要恢复数据吗？", kAskForKeys,
                     QString(kAskForKeys).insert(kAskForKeys.indexOf("请选择"), wrong_said), kDone}));
    EXPECT_EQ(desktop->messages[1].flags, platform::kIconQuestion | platform::kYesNo);
    w.reset();
    EXPECT_EQ(settings_read_next(), "市人民医院检验科|检验科|45|不加载窗口");
    EXPECT_TRUE(logs_in("张三", 2, "zs-2017"));
  }
}

// Without that install.ini the settings cannot be read: they are put back to their initial
// values when the keeper agrees, never shown garbled; a "no" changes nothing.
TEST_F(RestoreFromAnotherInstallationTest, WithoutTheKeysTheSettingsStartAgainOrNothingIsRestored) {
  const QString file = backup_of_other_installation(schema::latest_version());
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  auto w = open();
  for (const std::deque<int>& answers :
       {std::deque<int>{platform::kAnswerYes, platform::kAnswerNo, platform::kAnswerNo},
        std::deque<int>{platform::kAnswerYes, platform::kAnswerYes}}) {
    desktop->message_answers = answers;  // the chooser is cancelled the second time
    restore(*w, file);
    EXPECT_EQ(message_texts().size(), answers.size());
  }
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '留着'").toInt(), 1);
  EXPECT_TRUE(QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files).isEmpty());

  desktop->message_answers = {platform::kAnswerYes, platform::kAnswerNo, platform::kAnswerYes};
  restore(*w, file);
  // The question names the users whose passwords those keys encipher.
  EXPECT_EQ(desktop->messages[2].text,
            "没有那次安装的install.ini，这些设置无法读出。不用它恢复时，单位名称、单位简称清空，"
            "近效期提醒天数和启动提醒窗口恢复为初始值，恢复后请在〖系统设置〗中重新设置。"
            "用户〖张三〗的登陆密码也是用那次安装的密钥加密的，恢复后不能用原来的密码登陆，"
            "须由管理员在〖用户管理〗中为其重新设置登陆密码。你确定要这样恢复数据吗？");
  EXPECT_EQ(desktop->last_message(), kDone);
  w.reset();
  EXPECT_EQ(settings_read_next(), "||60|加载窗口");
  // The administrator is asked for a password at the next start.
  platform::Database next;
  ASSERT_TRUE(next.open(core::database_location()));
  EXPECT_TRUE(core::administrator_needs_password(next));
  // 张三's password is marked as unreadable, which the login says, until the administrator sets
  // a new one.
  EXPECT_FALSE(logs_in("张三", 2, "zs-2017"));
  EXPECT_TRUE(core::password_unreadable(core::read_user_row(next, 2)->stored_password));
  ASSERT_EQ(admin::update_user(next, 2, {"张三", "zs-2027", "超级用户", "", 0, QString(33, '1')}),
            admin::UserStatus::Done);
  EXPECT_TRUE(logs_in("张三", 2, "zs-2027"));
}

// Without the keys, a backup whose only way in is a password they encipher is refused.
TEST_F(RestoreFromAnotherInstallationTest, WithoutTheKeysABackupWhosePasswordsTheyHoldIsRefused) {
  const QString file = backup_of_other_installation(schema::latest_version(), false);
  auto w = open();
  desktop->message_answers = {platform::kAnswerYes, platform::kAnswerNo, platform::kAnswerYes};
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(),
            "所选备份中用户的登陆密码也是用那次安装的密钥加密的，不用它的install."
            "ini恢复，恢复后谁也不能登陆试剂管理系统，不能恢复！");
  EXPECT_TRUE(ends.empty());
}

}  // namespace
