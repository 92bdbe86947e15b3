#include "platform/desktop.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QHostInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpressionValidator>
#include <QUrl>

namespace platform {
namespace {

class QtDesktop final : public Desktop {
 public:
  int message(const QString& text, int flags, const QString& title, QWidget* parent) override {
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (flags & 0xF0) {
      case kIconError: box.setIcon(QMessageBox::Critical); break;
      case kIconQuestion: box.setIcon(QMessageBox::Question); break;
      case kIconWarning: box.setIcon(QMessageBox::Warning); break;
      case kIconInformation: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    switch (flags & 0x0F) {
      case kOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        break;
      case kYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Cancel: return kAnswerCancel;
      case QMessageBox::Yes: return kAnswerYes;
      case QMessageBox::No: return kAnswerNo;
      default: return kAnswerOk;
    }
  }

  std::optional<QString> input_text(const QString& prompt, const QString& title, const QString& initial,
                                    bool masked, QWidget* parent) override {
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(initial);
    fit_input_box(box);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
  }

  std::optional<QString> input_number(const QString& prompt, const QString& title, const QString& initial,
                                      QWidget* parent) override {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    fit_input_box(dialog);
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
      static const QRegularExpression allowed(QStringLiteral("[-0-9.]*"));
      edit->setValidator(new QRegularExpressionValidator(allowed, edit));
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
  }

  QString open_file_name(const QString& title, const QString& filter, const QString& folder,
                         QWidget* parent) override {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
  }
  QString save_file_name(const QString& title, const QString& filter, const QString& suggested,
                         QWidget* parent) override {
    return QFileDialog::getSaveFileName(parent, title, suggested, filter);
  }
  QString choose_folder(const QString& title, const QString& folder, QWidget* parent) override {
    return QFileDialog::getExistingDirectory(parent, title, folder);
  }

  int run_modal(QDialog& dialog) override { return dialog.exec(); }

  bool open_with_desktop(const QString& path_or_url) override {
    QUrl url = QUrl::fromUserInput(path_or_url);
    return QDesktopServices::openUrl(url);
  }
  bool start_program(const QString& program, const QStringList& arguments) override {
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments);
  }

  std::optional<QString> choose_printer(QPrinter& printer, QWidget* parent) override {
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
  }

  QDateTime now() const override {
    QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
  }
  QString host_name() const override { return QHostInfo::localHostName(); }
};

std::unique_ptr<Desktop>& current() {
  static std::unique_ptr<Desktop> d;
  return d;
}

}  // namespace

Desktop& desktop() {
  auto& d = current();
  if (!d) d = make_qt_desktop();
  return *d;
}

void install_desktop(std::unique_ptr<Desktop> d) { current() = std::move(d); }

void fit_input_box(QInputDialog& box) {
  box.sizeHint();  // makes the box's controls
  auto* edit = box.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  if (!edit || edit->echoMode() != QLineEdit::Normal) return;
  // Room for the text, the edit's frame and margins (what its size hint adds to 17 "x") and a
  // caret's worth at the end; the box's layout follows the edit.
  const QFontMetrics fm = edit->fontMetrics();
  const int frame = edit->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
  const int wanted = fm.horizontalAdvance(box.textValue() + QStringLiteral("  ")) + std::max(frame, 8);
  if (wanted > edit->sizeHint().width()) edit->setMinimumWidth(wanted);
}

std::unique_ptr<Desktop> make_qt_desktop() { return std::make_unique<QtDesktop>(); }

void settle_process() {
  // Without TZ the C library looks at /etc/localtime again for every local time (each date of
  // a listing's rows); naming the file makes it read the file once.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
}

void give_back_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace platform
