#include "platform/desktop.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QHostInfo>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "platform/printers.h"

namespace platform {
namespace {

QString chosen_file(QFileDialog& dialog) {
  tidy_file_dialog(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

QString pdf_file_entry() { return QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"); }

// Qt's print dialog, whose requests to the print system wait no longer than its last answer
// allows. The printer is the one the keeper chose there: Qt keeps the one before when it cannot
// ask the print system about the new one.
class PrintDialog final : public QPrintDialog {
 public:
  PrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
    // A printer chosen in the list, and its properties, are set up by Qt request after request:
    // the print system is asked first, so that on one that stopped answering meanwhile only that
    // ask waits.
    auto* names = findChild<QComboBox*>(QStringLiteral("printers"));
    auto* properties = findChild<QAbstractButton*>(QStringLiteral("properties"));
    QWidget* widget = names ? names->parentWidget() : nullptr;
    while (widget && qstrcmp(widget->metaObject()->className(), "QUnixPrintWidget") != 0)
      widget = widget->parentWidget();
    if (!widget || !properties) return;
    if (QObject::disconnect(names, SIGNAL(currentIndexChanged(int)), widget, SLOT(_q_printerChanged(int))))
      connect(names, &QComboBox::currentIndexChanged, widget, [widget, names](int index) {
        // The PDF file asks nothing.
        if (names->itemText(index) != pdf_file_entry()) printers().silent();
        QMetaObject::invokeMethod(widget, "_q_printerChanged", Qt::DirectConnection, Q_ARG(int, index));
      });
    if (QObject::disconnect(properties, SIGNAL(clicked()), widget, SLOT(_q_btnPropertiesClicked())))
      connect(properties, &QAbstractButton::clicked, widget, [widget] {
        printers().silent();
        QMetaObject::invokeMethod(widget, "_q_btnPropertiesClicked", Qt::DirectConnection);
      });
  }
  // The printer chosen; empty for the PDF file.
  const QString& chosen() const { return chosen_; }
  void accept() override {
    const auto* names = findChild<QComboBox*>(QStringLiteral("printers"));
    chosen_ = names ? names->currentText() : QString();
    if (chosen_ == pdf_file_entry()) chosen_.clear();
    // Qt would set the printer up by asking the print system about it, request after request: on
    // one that stopped answering meanwhile the choice alone is kept, and nothing is printed on it.
    if (!chosen_.isEmpty() && printers().silent()) {
      QDialog::accept();
      return;
    }
    bound_print_system_waits();
    QPrintDialog::accept();
  }

 private:
  QString chosen_;
};

// Over the middle of its window, placed here: a window manager left to place a box whose window
// is frameless puts it where it finds room, at the screen's corner. The box takes its size (a long
// text wrapping onto more lines) only as it is shown, so it is placed then, before it appears.
class CentredMessageBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr; over && over->isVisible())
      move(over->frameGeometry().center() - QPoint(width() / 2, height() / 2));
  }
};

class QtDesktop final : public Desktop {
 public:
  int message(const QString& text, int flags, const QString& title, QWidget* parent) override {
    CentredMessageBox box(parent ? parent : QApplication::activeWindow());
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
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen_file(dialog);
  }
  QString save_file_name(const QString& title, const QString& filter, const QString& suggested,
                         QWidget* parent) override {
    QFileDialog dialog(parent, title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosen_file(dialog);
  }
  QString choose_folder(const QString& title, const QString& folder, QWidget* parent) override {
    QFileDialog dialog(parent, title, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosen_file(dialog);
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
    PrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    if (!dialog.chosen().isEmpty()) return dialog.chosen();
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

namespace {

// File sizes as a keeper reads them: "KB" and "MB" (counted by 1024), not "KiB".
class FileSizeTexts : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || index.column() != 1 || !files) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
    return size_text(files->size(source));
  }

 private:
  static QString size_text(qint64 bytes) {
    constexpr qint64 k = 1024;
    if (bytes < k) return QStringLiteral("%1 B").arg(bytes);
    if (bytes < k * k) return QStringLiteral("%1 KB").arg((bytes + k - 1) / k);
    if (bytes < k * k * k) return QStringLiteral("%1 MB").arg(double(bytes) / (k * k), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / (k * k * k), 0, 'f', 1);
  }
};

}  // namespace

void tidy_file_dialog(QFileDialog& dialog) {
  dialog.setProxyModel(new FileSizeTexts(&dialog));
  // The size, type and date columns as wide as their texts; the name takes the rest.
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < header->count(); ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 480));
}

Desktop& desktop() {
  auto& d = current();
  if (!d) d = make_qt_desktop();
  return *d;
}

namespace {

QPointer<DayClock>& the_day_clock() {
  static QPointer<DayClock> clock;
  return clock;
}

}  // namespace

void install_desktop(std::unique_ptr<Desktop> d) {
  current() = std::move(d);
  if (DayClock* clock = the_day_clock()) clock->see(desktop().now().date());
}

DayClock::DayClock(QObject* parent) : QObject(parent), day_(desktop().now().date()) {
  auto* timer = new QTimer(this);
  timer->setObjectName(QStringLiteral("日期时钟"));
  connect(timer, &QTimer::timeout, this, &DayClock::look);
  timer->start(60000);
}

void DayClock::look() {
  const QDate today = desktop().now().date();
  if (today == day_) return;
  day_ = today;
  emit day_changed();
}

DayClock& day_clock() {
  QPointer<DayClock>& clock = the_day_clock();
  // Made with the application, and gone with it.
  if (!clock) clock = new DayClock(QCoreApplication::instance());
  return *clock;
}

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
