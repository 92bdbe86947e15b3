#include "shell/start.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTranslator>
#include <atomic>
#include <cstdlib>

#include "core/installation.h"
#include "core/operation_log.h"
#include "core/restore_wait.h"
#include "platform/background_work.h"
#include "shell/login_window.h"
#include "shell/upgrade_window.h"
#include "shell/single_instance.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "core/message_titles.h"

namespace shell {
namespace {

QuitHandler& quit_handler() {
  static QuitHandler handler;
  return handler;
}

const QString& kNoticeTitle = core::kTipTitle;

const QLocale kChinese(QLocale::Chinese, QLocale::China);

// LC_ALL as the desktop gave it, while the program's own stands in for it.
struct SavedLocaleEnvironment {
  bool saved = false;
  bool was_set = false;
  QByteArray value;
};

SavedLocaleEnvironment& saved_locale_environment() {
  static SavedLocaleEnvironment saved;
  return saved;
}

// Qt asks for a folder's type ("Folder") in a context that its Chinese catalogue lacks; the file
// dialog's entries for the same words answer for it.
class FileTypeTranslator : public QTranslator {
 public:
  FileTypeTranslator(const QTranslator& catalogue, QObject* parent) : QTranslator(parent), catalogue_(catalogue) {}
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source_text, const char* disambiguation, int n) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    QString text = catalogue_.translate(context, source_text, disambiguation, n);
    return text.isEmpty() ? catalogue_.translate("QFileDialog", source_text, nullptr, n) : text;
  }

 private:
  const QTranslator& catalogue_;
};

}  // namespace

void seed_random_at_start() {
  // Parts of the program draw from the C generator; seed it once per run.
  std::srand(QRandomGenerator::system()->generate());
}

void set_quit_handler(QuitHandler handler) { quit_handler() = std::move(handler); }

void quit_program(int exit_code) {
  if (quit_handler()) quit_handler()(exit_code);
  else QCoreApplication::exit(exit_code);
}

std::optional<int> refuse_second_copy(SingleInstance& instance) {
  if (instance.acquire()) return std::nullopt;
  instance.ask_first_copy_to_show();
  platform::desktop().message(QStringLiteral("《禾檀栎蕴》已运行，请在托盘区将其激活!"), platform::kIconInformation,
                              kNoticeTitle);
  return 0;
}

void prefer_chinese_system_locale() {
  SavedLocaleEnvironment& saved = saved_locale_environment();
  if (!saved.saved) {
    saved = {true, qEnvironmentVariableIsSet("LC_ALL"), qgetenv("LC_ALL")};
  }
  qputenv("LC_ALL", "zh_CN.UTF-8");
}

void settle_chinese_locale() {
  QLocale::setDefault(kChinese);
  // Qt keeps what it has read; the environment can go back to what it was.
  (void)QLocale::system().name();
  SavedLocaleEnvironment& saved = saved_locale_environment();
  if (saved.saved) {
    if (saved.was_set)
      qputenv("LC_ALL", saved.value);
    else
      qunsetenv("LC_ALL");
    saved = {};
  }
  load_qt_translations();
}

bool load_qt_translations() {
  static QTranslator* translator = nullptr;
  if (translator) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(kChinese, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(t)) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(new FileTypeTranslator(*t, t));
  translator = t;
  return true;
}

bool write_log_row_retried(platform::Database& db, const QString& category, const QString& event_text) {
  // A write lock held elsewhere makes the first try wait and give up; the second try waits again.
  // A lost connection is tried anew by the second. A row the database refused was said already.
  if (core::write_operation_log(db, category, event_text)) return true;
  return (db.write_failure() == platform::Database::WriteFailure::Busy || db.unreachable()) &&
         core::write_operation_log(db, category, event_text);
}

namespace {

core::StartCheck prepare_installation_once(SingleInstance& instance) {
  UpgradeWindow window;
  const QMetaObject::Connection raise =
      QObject::connect(&instance, &SingleInstance::show_requested, &window, &UpgradeWindow::bring_to_front);
  std::atomic<bool> shown = false;
  const schema::UpgradeProgress progress = [&](const schema::UpgradeStage& stage) {
    // The first step waits until its window is on the screen; later ones only tell it.
    const bool first = !shown.exchange(true);
    QMetaObject::invokeMethod(
        &window, [&window, stage] { window.show_stage(stage); },
        first ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
  };
  core::StartCheck check;
  platform::run_in_background(nullptr, [&] { check = core::prepare_installation(progress); });
  QObject::disconnect(raise);
  return check;
}

}  // namespace

core::StartCheck prepare_start(SingleInstance& instance) {
  core::StartCheck check;
  // Another workstation's restore makes the tables anew in one transaction: the start reads them
  // once it has ended, and again when one began while it read.
  do {
    core::wait_while_server_restores();
    check = prepare_installation_once(instance);
  } while (core::server_restore_running());
  return check;
}

int program_start() {
  settle_chinese_locale();
  // Windows come and go (the login window hides, a failed main window closes): the program
  // ends only through quit_program.
  QApplication::setQuitOnLastWindowClosed(false);
  core::load_app_resources();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/resources/program.png")));

  // Every window has its own connection; on a server a closed window's session serves the next.
  platform::Database::keep_closed_server_connections(4);
  core::init_globals();
  struct Cleanup {
    ~Cleanup() { core::release_globals(); }
  } cleanup;
  seed_random_at_start();

  {
    core::OwnerOnlyFiles owner_only;
    QDir().mkpath(core::run_directory());
  }
  SingleInstance instance(core::run_directory());
  if (std::optional<int> code = refuse_second_copy(instance)) return *code;

  if (const core::StartCheck check = prepare_start(instance); !check.ok) {
    platform::desktop().message(check.message, platform::kIconWarning, kNoticeTitle);
    return 1;
  } else if (!check.notice.isEmpty()) {
    platform::desktop().message(check.notice, platform::kIconWarning, kNoticeTitle);
  }

  LoginWindow login;
  if (!login.login_window_created()) return login.exit_code();
  QObject::connect(&instance, &SingleInstance::show_requested, &login, &LoginWindow::bring_to_front);
  login.show();
  return QApplication::exec();
}

}  // namespace shell
