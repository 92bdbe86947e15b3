/*
 * Shows fixed texts and a drawn certificate in modal windows, and hands files, folders, programs
 * and web addresses to the desktop. The windows share one base that sets the titles and size; each
 * derived constructor adds its content control and then calls layout_band to fit it into the
 * frame. The desktop entries take their targets from the run directory or the installation
 * settings, check them first, and tell the user in a message when a target that is set cannot be
 * found or opened.
 */
#include "admin/information_windows.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStandardPaths>

#include "core/installation.h"
#include "core/message_titles.h"
#include "platform/desktop.h"

namespace admin {

namespace {

// The name without its suffix: help_file_path appends each accepted suffix to it, and
// open_help_file shows it to the user, so both follow a change made here.
const QString kManualBaseName = QStringLiteral("禾檀栎蕴使用说明书");

// The text is built on the first call and kept, so the returned reference stays valid while the
// program runs.
const QString& version_history() {
  static const QString text = QStringLiteral(
      "禾檀栎蕴试剂管理系统 版本信息\n"
      "\n"
      "5.0\n"
      "  · 试剂入库、出库、报损及撤消修改，库存与效期警示；\n"
      "  · 采购订单、订单转入库，部门领用与部门库存；\n"
      "  · 入出库查询、总账与台账，报表打印及导出；\n"
      "  · 条形码打印，温度湿度记录；\n"
      "  · 用户及权限管理，登陆密码修改，软件使用日志；\n"
      "  · 数据备份与恢复，数据库升级。\n");
  return text;
}

// The answers quote menu and window captions such as “软件设置” and “用户管理”; they are plain text, so
// renaming one of those captions means editing it here too.
const QString& common_questions() {
  static const QString text = QStringLiteral(
      "常见问题解答\n"
      "\n"
      "问：忘记了登陆密码怎么办？\n"
      "答：请管理员在“软件设置”→“用户管理”中为你设置新的登陆密码。\n"
      "\n"
      "问：为什么某些功能提示没有权限？\n"
      "答：用户的权限由管理员在“用户管理”中设置，新的权限在下次登陆时生效。\n"
      "\n"
      "问：管理员如何修改自己的密码？\n"
      "答：管理员在“用户管理”中修改自己的用户信息。\n"
      "\n"
      "问：如何保证数据安全？\n"
      "答：请定期在“软件设置”中备份数据，备份文件夹可从“辅助工具”→“进入数据备份文件夹”打开。\n"
      "\n"
      "问：软件使用日志太多怎么办？\n"
      "答：管理员可在“软件使用日志”中按类别、按用户或逐条删除日志。\n");
  return text;
}

// The certificate's stand-in: a plain framed page with its title.
QPixmap certificate_picture(QSize size) {
  QPixmap picture(size);
  picture.fill(QColor(0xfa, 0xf6, 0xe8));
  QPainter p(&picture);
  p.setPen(QPen(QColor(0xb0, 0x8d, 0x3c), 6));
  // The 6 pixel pen is centred on the rectangle's edge, so an inset of 8 leaves about 5 pixels of
  // background outside the frame line.
  p.drawRect(picture.rect().adjusted(8, 8, -8, -8));
  QFont font = p.font();
  font.setPointSize(18);
  font.setBold(true);
  p.setFont(font);
  // The pen draws both the frame and the text, so the title's colour is set only after the frame
  // is done.
  p.setPen(QColor(0x80, 0x20, 0x20));
  p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("软件著作权证书"));
  return picture;
}

void show_modal(platform::BandedDialog& window) { platform::desktop().run_modal(window); }

}  // namespace

InformationWindow::InformationWindow(const QString& caption, const QString& title, QSize size, QWidget* parent)
    : platform::BandedDialog(parent) {
  标签_中->setText(title);
  setWindowTitle(caption);
  resize(size);
}

TextInformationWindow::TextInformationWindow(const QString& caption, const QString& title, const QString& text,
                                             QSize size, QWidget* parent)
    : InformationWindow(caption, title, size, parent) {
  编辑框1 = new QPlainTextEdit(外形框_界面);
  编辑框1->setObjectName(QStringLiteral("编辑框1"));
  编辑框1->setReadOnly(true);
  编辑框1->setPlainText(text);
  // The base constructor sized the window before this box existed, and a virtual call made there
  // does not reach this class, so the box is placed by an explicit call.
  layout_band();
}

void TextInformationWindow::layout_band() {
  // The base goes first because the box is measured from the frame it lays out: a frame of 700 by
  // 380 gives a box of 692 by 372 at (4, 4). The box is null until the constructor has made it,
  // and a layout before then leaves it out.
  InformationWindow::layout_band();
  if (编辑框1) 编辑框1->setGeometry(外形框_界面->rect().adjusted(4, 4, -4, -4));
}

VersionInfoWindow::VersionInfoWindow(QWidget* parent)
    : TextInformationWindow(QStringLiteral("软件版本信息"), QStringLiteral("软 件 版 本 信 息"), version_history(),
                            {721, 437}, parent) {}

FaqWindow::FaqWindow(QWidget* parent)
    : TextInformationWindow(QStringLiteral("常见问题解答"), QStringLiteral("常见问题解答"), common_questions(),
                            {732, 435}, parent) {}

AboutCertificateWindow::AboutCertificateWindow(QWidget* parent)
    : InformationWindow(QStringLiteral("软件著作权证书"), QStringLiteral("软件著作权证书"), {413, 594}, parent) {
  图片框1 = new QLabel(外形框_界面);
  图片框1->setObjectName(QStringLiteral("图片框1"));
  图片框1->setAlignment(Qt::AlignCenter);
  // The label must have its final size before the picture is drawn, since the picture is made to
  // that size. Later layouts move the label but do not draw the picture anew.
  layout_band();
  图片框1->setPixmap(certificate_picture(图片框1->size()));
}

void AboutCertificateWindow::layout_band() {
  InformationWindow::layout_band();
  if (图片框1) 图片框1->setGeometry(外形框_界面->rect().adjusted(2, 2, -2, -2));
}

// The window lives on the stack, so the call returns, and the window is destroyed, once the modal
// run ends. A null owner gives a window without a parent.
void open_version_info_window(QWidget* owner) {
  VersionInfoWindow window(owner ? owner->window() : nullptr);
  show_modal(window);
}

void open_faq_window(QWidget* owner) {
  FaqWindow window(owner ? owner->window() : nullptr);
  show_modal(window);
}

void open_certificate_window(QWidget* owner) {
  AboutCertificateWindow window(owner ? owner->window() : nullptr);
  show_modal(window);
}

QString help_file_path() {
  const QDir dir(core::run_directory());
  // The order is the preference: with both a .pdf and a .html present, the .pdf is returned. A
  // folder of that name does not count, as isFile is false for it.
  for (const char* suffix : {".pdf", ".html", ".htm"}) {
    const QFileInfo file(dir.filePath(kManualBaseName + QString::fromLatin1(suffix)));
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

namespace {
void tell(const QString& text) {
  platform::desktop().message(text, platform::kIconInformation, core::kTipTitle, nullptr);
}
}  // namespace

void open_help_file() {
  const QString path = help_file_path();
  if (path.isEmpty()) {
    tell(QStringLiteral("没有找到软件帮助文档：请将“") + kManualBaseName +
         QStringLiteral("”（PDF或HTML文件）放在软件运行目录“") + QDir::toNativeSeparators(core::run_directory()) +
         QStringLiteral("”中。"));
    return;
  }
  if (!platform::desktop().open_with_desktop(path))
    tell(QStringLiteral("本机没有可以打开帮助文档的程序，帮助文档位于“") + QDir::toNativeSeparators(path) +
         QStringLiteral("”。"));
}

void open_installation_folder() {
  if (!platform::desktop().open_with_desktop(core::run_directory()))
    tell(QStringLiteral("本机没有可以打开文件夹的程序，软件安装目录为“") +
         QDir::toNativeSeparators(core::run_directory()) + QStringLiteral("”。"));
}

// A setting of blanks only counts as empty, in line with the trimming done before a command or
// address is used.
bool tool_available(const QString& setting) { return !setting.trimmed().isEmpty(); }

bool program_installed(const QString& command) {
  const QString program = command.trimmed();
  if (program.isEmpty()) return false;
  // A command with a slash is tested as a path, while a bare name such as gedit is searched for in
  // the PATH directories. The whole trimmed text is taken as the program, so "gedit -s" would be
  // looked up as one name, not as a program with an argument.
  if (program.contains(QLatin1Char('/'))) return QFileInfo(program).isExecutable();
  return !QStandardPaths::findExecutable(program).isEmpty();
}

namespace {
bool start_setting(const QString& command) {
  if (!program_installed(command)) {
    // An empty command fails silently, since nothing was configured; only a command that is set
    // but not found is named to the user.
    if (tool_available(command))
      tell(QStringLiteral("没有找到程序“") + command.trimmed() + QStringLiteral("”，请先安装它。"));
    return false;
  }
  if (platform::desktop().start_program(command.trimmed())) return true;
  tell(QStringLiteral("程序“") + command.trimmed() + QStringLiteral("”无法启动。"));
  return false;
}
bool open_setting(const QString& address) {
  if (!tool_available(address)) return false;
  if (platform::desktop().open_with_desktop(address.trimmed())) return true;
  tell(QStringLiteral("本机没有可以打开网页的程序，网址为“") + address.trimmed() + QStringLiteral("”。"));
  return false;
}
}  // namespace

// The settings are asked for at each call, so these four entries keep no copy of a command or
// address.
bool start_calculator() { return start_setting(core::install_settings().calculator); }
bool start_text_editor() { return start_setting(core::install_settings().text_editor); }
bool open_home_page() { return open_setting(core::install_settings().home_page); }
bool open_contact_page() { return open_setting(core::install_settings().contact_page); }

}  // namespace admin
