#pragma once
// A Desktop for tests: records every message and answers from a script, never blocks.
// Answers scripted but never asked for fail the test when the desktop is replaced or destroyed:
// a script that outlives its dialogs tests a path the code did not take.
#include <QDateTime>
#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

#include "platform/desktop.h"

namespace testing_support {

struct ShownMessage {
  QString text;
  QString title;
  int flags = 0;
};

class ScriptedDesktop final : public platform::Desktop {
 public:
  ~ScriptedDesktop() override;

  std::vector<ShownMessage> messages;
  std::deque<int> message_answers;  // default: the first button (OK or Yes)
  // Called as each message is shown, before it is answered.
  std::function<void(const ShownMessage&)> on_message;
  std::deque<std::optional<QString>> input_answers;  // default: cancelled
  std::deque<QString> file_answers;   // open/save/folder dialogs; default: cancelled ("")
  // Called with each modal window; it may click, type and accept(). Default: rejected.
  std::deque<std::function<void(QDialog&)>> modal_handlers;
  // The save dialogs shown: their filter and suggested name.
  struct SaveDialog {
    QString filter;
    QString suggested;
  };
  std::vector<SaveDialog> save_dialogs;
  std::vector<QString> opened;
  std::vector<QString> started_programs;
  std::vector<QString> input_prompts;
  // The print dialogs: each answers one as choose_printer does (a printer's name, or empty after
  // naming a PDF file on the printer). Default: cancelled.
  std::deque<std::function<std::optional<QString>(QPrinter&)>> printer_choices;
  bool handlers_installed = true;  // false: the desktop opens no file, folder or address
  QDateTime clock = QDateTime(QDate(2017, 3, 11), QTime(8, 5, 9));
  QString host = QStringLiteral("LAB-PC");

  int message(const QString& text, int flags, const QString& title, QWidget*) override;
  std::optional<QString> input_text(const QString& prompt, const QString&, const QString&, bool, QWidget*) override;
  std::optional<QString> input_number(const QString& prompt, const QString& title, const QString& initial,
                                      QWidget* parent) override {
    return input_text(prompt, title, initial, false, parent);
  }
  QString open_file_name(const QString&, const QString&, const QString&, QWidget*) override { return next_file(); }
  QString save_file_name(const QString&, const QString& filter, const QString& suggested, QWidget*) override {
    save_dialogs.push_back({filter, suggested});
    return next_file();
  }
  QString choose_folder(const QString&, const QString&, QWidget*) override { return next_file(); }
  int run_modal(QDialog& dialog) override;
  bool open_with_desktop(const QString& path) override {
    if (!handlers_installed) return false;
    opened.push_back(path);
    return true;
  }
  bool start_program(const QString& program, const QStringList&) override {
    started_programs.push_back(program);
    return true;
  }
  std::optional<QString> choose_printer(QPrinter& printer, QWidget*) override;
  QDateTime now() const override { return clock; }
  QString host_name() const override { return host; }

  QString last_message() const { return messages.empty() ? QString() : messages.back().text; }

 private:
  QString next_file();
};

// Installs a fresh scripted desktop and returns it (owned by the platform).
ScriptedDesktop& install_scripted_desktop();

}  // namespace testing_support
