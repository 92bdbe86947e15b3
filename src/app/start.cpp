#include "app/start.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <cstdlib>

#include "app/installation.h"
#include "app/login_window.h"
#include "app/single_instance.h"
#include "platform/barcode_control.h"
#include "platform/desktop.h"

// Resources of a static library must be registered by name, outside any namespace.
static void register_app_resources() { Q_INIT_RESOURCE(resources); }

namespace app {
namespace {

QuitHandler& quit_handler() {
  static QuitHandler handler;
  return handler;
}

const QString kNoticeTitle = QStringLiteral("禾檀软件友情提示：");

}  // namespace

ProgramValues& program_values() {
  static ProgramValues values;
  return values;
}

void init_globals() {
  release_globals();
  ProgramValues& v = program_values();
  v = ProgramValues{};
  // Members 3-6 are the four margins; 8, 9 and 16 start at 1.
  v.page_settings = {0, 0, 230, 230, 230, 230, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  v.main_barcode_control = new platform::BarcodeControl();
  v.editor_barcode_control = new platform::BarcodeControl();
}

void release_globals() {
  ProgramValues& v = program_values();
  delete v.main_barcode_control.data();
  delete v.editor_barcode_control.data();
  v.main_barcode_control = nullptr;
  v.editor_barcode_control = nullptr;
}

void seed_random_at_start() {
  // Parts of the program draw from the C generator; seed it once per run.
  std::srand(QRandomGenerator::system()->generate());
}

void load_app_resources() {
  static const bool loaded = (register_app_resources(), true);
  (void)loaded;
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

int program_start() {
  // Windows come and go (the login window hides, a failed main window closes): the program
  // ends only through quit_program.
  QApplication::setQuitOnLastWindowClosed(false);
  load_app_resources();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/resources/program.png")));

  init_globals();
  struct Cleanup {
    ~Cleanup() { release_globals(); }
  } cleanup;
  seed_random_at_start();

  QDir().mkpath(run_directory());
  SingleInstance instance(run_directory());
  if (std::optional<int> code = refuse_second_copy(instance)) return *code;

  if (!ensure_installation()) {
    platform::desktop().message(QStringLiteral("软件数据库打开失败，软件无法登陆，请稍后重试！"), platform::kIconWarning,
                                kNoticeTitle);
    return 1;
  }

  LoginWindow login;
  if (!login.login_window_created()) return login.exit_code();
  QObject::connect(&instance, &SingleInstance::show_requested, &login, &LoginWindow::bring_to_front);
  login.show();
  return QApplication::exec();
}

}  // namespace app
