/*
 * Answers the program's dialogs from queues a test fills beforehand. A dialog call takes the front
 * entry of its queue, and an empty queue gives a default answer, so entries must stand in the
 * order the dialogs will appear.
 */
#include "support/scripted_desktop.h"

#include <gtest/gtest.h>

namespace testing_support {

ScriptedDesktop::~ScriptedDesktop() {
  const auto unused = [](const char* what, size_t n) {
    if (n) ADD_FAILURE() << n << " scripted " << what << " never asked for";
  };
  unused("message answer(s)", message_answers.size());
  unused("input answer(s)", input_answers.size());
  unused("file answer(s)", file_answers.size());
  unused("modal window handler(s)", modal_handlers.size());
  unused("printer choice(s)", printer_choices.size());
}

std::optional<QString> ScriptedDesktop::choose_printer(QPrinter& printer, QWidget*) {
  if (printer_choices.empty()) return std::nullopt;
  auto choose = std::move(printer_choices.front());
  printer_choices.pop_front();
  return choose(printer);
}

int ScriptedDesktop::message(const QString& text, int flags, const QString& title, QWidget*) {
  messages.push_back({text, title, flags});
  // Runs before the queue is looked at, so the callback can still push the answer to this very
  // message.
  if (on_message) on_message(messages.back());
  if (!message_answers.empty()) {
    int a = message_answers.front();
    message_answers.pop_front();
    return a;
  }
  return (flags & 0x0F) == platform::kYesNo ? platform::kAnswerYes : platform::kAnswerOk;
}

std::optional<QString> ScriptedDesktop::input_text(const QString& prompt, const QString&, const QString&, bool,
                                                   QWidget*) {
  input_prompts.push_back(prompt);
  if (input_answers.empty()) return std::nullopt;
  auto a = input_answers.front();
  input_answers.pop_front();
  return a;
}

int ScriptedDesktop::run_modal(QDialog& dialog) {
  if (modal_handlers.empty()) return QDialog::Rejected;
  // Taken off the queue before it runs, so a dialog opened from inside the handler gets the next
  // entry.
  auto handler = std::move(modal_handlers.front());
  modal_handlers.pop_front();
  // A handler that neither accepts nor rejects the dialog thus counts as cancelling it.
  dialog.setResult(QDialog::Rejected);
  handler(dialog);
  return dialog.result();
}

// Open, save and folder dialogs share this one queue, so their answers are consumed in call order
// whatever the kind.
QString ScriptedDesktop::next_file() {
  if (file_answers.empty()) return {};
  QString f = file_answers.front();
  file_answers.pop_front();
  return f;
}

ScriptedDesktop& install_scripted_desktop() {
  auto d = std::make_unique<ScriptedDesktop>();
  ScriptedDesktop& ref = *d;
  platform::install_desktop(std::move(d));
  return ref;
}

}  // namespace testing_support
