#pragma once
// The windows that only show something (version history, common questions, the copyright
// certificate) and the menu entries that hand things to the desktop: the help file, the
// installation folder, the calculator and text editor, the maker's web pages.
#include <QString>

#include "platform/banded_dialog.h"

class QLabel;
class QPlainTextEdit;

namespace admin {

// One frame for the three windows: the title band over the content frame.
class InformationWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  InformationWindow(const QString& caption, const QString& title, QSize size, QWidget* parent = nullptr);
};

// A fixed text in one multi-line box.
class TextInformationWindow : public InformationWindow {
  Q_OBJECT
 public:
  TextInformationWindow(const QString& caption, const QString& title, const QString& text, QSize size,
                        QWidget* parent = nullptr);
  QPlainTextEdit* 编辑框1 = nullptr;

 protected:
  void layout_band() override;
};

class VersionInfoWindow : public TextInformationWindow {
  Q_OBJECT
 public:
  explicit VersionInfoWindow(QWidget* parent = nullptr);
};

class FaqWindow : public TextInformationWindow {
  Q_OBJECT
 public:
  explicit FaqWindow(QWidget* parent = nullptr);
};

class AboutCertificateWindow : public InformationWindow {
  Q_OBJECT
 public:
  explicit AboutCertificateWindow(QWidget* parent = nullptr);
  QLabel* 图片框1 = nullptr;

 protected:
  void layout_band() override;
};

// Each shows its window modally over owner.
void open_version_info_window(QWidget* owner);
void open_faq_window(QWidget* owner);
void open_certificate_window(QWidget* owner);

// The manual in the run directory: the first of the accepted forms that exists; empty when
// there is none.
QString help_file_path();
// Opens the manual with the desktop's handler; says where it belongs when there is none, and
// where it is when the desktop has nothing to open it with.
void open_help_file();
// Opens the run directory in a folder window; says where it is when the desktop cannot.
void open_installation_folder();

// The tools and web entries: the command or address comes from install.ini, and an empty one
// leaves its menu item disabled, as does a tool's command that names no program installed. Each
// returns whether anything was started or opened; a tool that cannot be started is named in a
// message.
bool tool_available(const QString& setting);
bool program_installed(const QString& command);
bool start_calculator();
bool start_text_editor();
bool open_home_page();
bool open_contact_page();

}  // namespace admin
