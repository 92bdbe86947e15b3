/*
 * Prepares a process for an unattended benchmark run and reads back what a profiled child counted.
 * Call use_run_directory before using install settings: it sets the directory, fills in a missing
 * install.ini, then reloads. The desktop declines whatever it is asked; messages, text and number
 * prompts and modal dialogs also raise a shared counter, while file, folder and printer choices do
 * not.
 */
#include "bench_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "core/installation.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"

namespace bench {
namespace {

// Never reset, so to measure one path take the difference of messages_shown() before and after it.
int shown = 0;

class BenchDesktop : public platform::Desktop {
 public:
  int message(const QString&, int flags, const QString&, QWidget*) override {
    ++shown;
    // Comparing against the whole mask keeps flags that share only some bits of kYesNo from being
    // answered as a yes/no question.
    return (flags & platform::kYesNo) == platform::kYesNo ? platform::kAnswerNo : platform::kAnswerCancel;
  }
  std::optional<QString> input_text(const QString&, const QString&, const QString&, bool, QWidget*) override {
    ++shown;
    return std::nullopt;
  }
  std::optional<QString> input_number(const QString&, const QString&, const QString&, QWidget*) override {
    ++shown;
    return std::nullopt;
  }
  QString open_file_name(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
  QString save_file_name(const QString&, const QString&, const QString&, QWidget*) override { return {}; }
  QString choose_folder(const QString&, const QString&, QWidget*) override { return {}; }
  int run_modal(QDialog&) override {
    ++shown;
    // The dialog is never executed; 0 equals QDialog::Rejected, so callers see a cancelled dialog.
    return 0;
  }
  bool open_with_desktop(const QString&) override { return false; }
  bool start_program(const QString&, const QStringList&) override { return false; }
  std::optional<QString> choose_printer(QPrinter&, QWidget*) override { return std::nullopt; }
  QDateTime now() const override { return QDateTime(kLastDay, QTime(10, 0)); }
  QString host_name() const override { return QStringLiteral("BENCH-PC"); }
};

}  // namespace

void use_run_directory(const QString& dir) {
  QDir().mkpath(dir);
  core::set_run_directory(dir);
  // Only the file's existence is tested, so an existing install.ini keeps its keys.
  if (!QFile::exists(core::install_ini_path())) {
    // Fixed keys: the generated store is the same on every machine.
    platform::IniFile ini(core::install_ini_path());
    ini.write(QStringLiteral("cipher"), QStringLiteral("database_key"), QStringLiteral("试剂管理系统"));
    ini.write(QStringLiteral("cipher"), QStringLiteral("user_password_key"), QStringLiteral("BNCH"));
    ini.write(QStringLiteral("cipher"), QStringLiteral("settings_key"), QStringLiteral("BENCHKEY"));
    ini.write(QStringLiteral("cipher"), QStringLiteral("database_password"), QString());
  }
  // Must follow the writes above, or the keys just written would not be loaded.
  core::reload_install_settings();
  // Backups of the login go inside the run directory.
  platform::IniFile(core::settings_ini_path())
      .write(QStringLiteral("数据备份目录"), QStringLiteral("路径"), dir + QStringLiteral("/备份"));
}

void install_bench_desktop() { platform::install_desktop(std::make_unique<BenchDesktop>()); }

int messages_shown() { return shown; }

double callgrind_instructions(QProcess& child, const QString& out) {
  double instructions = -1;
  QFile counted(out);
  if (child.waitForFinished(1800000) && child.exitCode() == 0 && counted.open(QIODevice::ReadOnly))
    for (const QByteArray& line : counted.readAll().split('\n'))
      if (line.startsWith("totals:") || (instructions < 0 && line.startsWith("summary:")))
        instructions = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
  return instructions;
}

}  // namespace bench
