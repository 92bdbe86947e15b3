/*
 * Builds and lays out a frameless window made of a picture band on top, a page area between two
 * edge strips and a status band below. The build methods create the frames and labels, the add
 * methods put page labels, buttons and status texts into them, and lay_out_frame places everything
 * by pixel arithmetic from the window's size. A band's frame must be built before anything is
 * added to it, and all the widgets must exist before the first layout, which uses them without a
 * check. The lists of page labels, title widgets and status labels filled on the way drive the
 * positions and the stacking order.
 */
#include "shell/banded_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "shell/exit_window.h"
#include "shell/start.h"
#include "platform/window_drag.h"
#include "platform/colours.h"
#include "platform/desktop.h"
#include "platform/texts.h"

namespace shell {
namespace {

constexpr int kLabelWidth = 70;
constexpr int kLabelHeight = 32;

const QStringList kWeekdays = {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
                               QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
                               QStringLiteral("星期日")};

}  // namespace

QString frame_picture(const char* file) { return QStringLiteral(":/app/resources/") + QString::fromLatin1(file); }

// The property records the state on the label itself; the picture and text colour come from the
// style sheet. The colour number is in blue-green-red order, so 0x000080 is a dark red, not navy.
void set_page_label_look(QLabel* label, bool selected) {
  label->setProperty("selected", selected);
  const QString colour = platform::colour_from_bgr(selected ? 0x000080 : 0xFFFFFF).name();
  label->setStyleSheet(QStringLiteral("QLabel { border-image: url(%1); color: %2; }")
                           .arg(frame_picture(selected ? "label_on.png" : "label_off.png"), colour));
}

// dayOfWeek() counts from Monday as 1, so a Sunday (7) takes entry 6. An invalid date gives 0, and
// value(-1) then yields an empty text instead of reading outside the list.
QString main_window_date_text(const QDate& date) {
  return platform::chinese_date_text(date) + QStringLiteral("  ") + kWeekdays.value(date.dayOfWeek() - 1) +
         QStringLiteral("  版本：5.0dorid");
}

BandedWindow::BandedWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  core::load_app_resources();
}

QLabel* BandedWindow::picture_label(QWidget* parent, const QString& name, const char* file) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(QPixmap(frame_picture(file)));
  label->setScaledContents(true);
  return label;
}

QLabel* BandedWindow::band_text_label(QWidget* parent, const QString& name, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(alignment);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  return label;
}

void BandedWindow::build_top_band() {
  外形框_窗口上 = new QFrame(this);
  外形框_窗口上->setObjectName(QStringLiteral("外形框_窗口上"));
  标签_上左 = picture_label(外形框_窗口上, QStringLiteral("标签_上左"), "top_left.png");
  标签_上中 = picture_label(外形框_窗口上, QStringLiteral("标签_上中"), "top_middle.png");
  标签_上右 = picture_label(外形框_窗口上, QStringLiteral("标签_上右"), "top_right.png");
}

// A QLabel has no clicked signal, so its mouse events reach the window through the event filter.
// The label's place follows from its position in page_labels_: the order of the calls is the order
// on screen.
QLabel* BandedWindow::add_page_label(const QString& name, const QString& caption) {
  auto* label = new QLabel(caption, 外形框_窗口上);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setCursor(Qt::PointingHandCursor);
  label->installEventFilter(this);
  set_page_label_look(label, false);
  page_labels_.append(label);
  return label;
}

void BandedWindow::reset_page_labels() {
  for (QLabel* label : page_labels_) set_page_label_look(label, false);
}

// Lights the named label without dimming the others, so reset_page_labels has to run first when
// another one is lit. An unknown name changes nothing.
void BandedWindow::select_page_label(const QString& label_name) {
  for (QLabel* label : page_labels_)
    if (label->objectName() == label_name) set_page_label_look(label, true);
}

void BandedWindow::show_tab(int tab) {
  if (tab >= 0 && tab < 高级选择夹_界面->count()) 高级选择夹_界面->setCurrentIndex(tab);
}

QSize BandedWindow::page_area_size() const { return 高级选择夹_界面->size(); }

void BandedWindow::build_title(const QString& text, std::function<bool()> drag_allowed) {
  透明标签 = band_text_label(外形框_窗口上, QStringLiteral("透明标签"), Qt::AlignLeft | Qt::AlignVCenter);
  透明标签->setText(text);
  // A new style sheet replaces the one from band_text_label as a whole, which is why colour and
  // background are repeated here.
  透明标签->setStyleSheet(QStringLiteral("color: white; background: transparent; font-weight: bold;"
                                         " padding-left: 54px;"));
  new platform::WindowDrag(*this, *透明标签, std::move(drag_allowed));
  title_widgets_.append(透明标签);
}

QToolButton* BandedWindow::add_window_button(const QString& name, const char* picture, const QString& tip) {
  auto* b = new QToolButton(外形框_窗口上);
  b->setObjectName(name);
  b->setIcon(QIcon(frame_picture(picture)));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  // Without this a click on the button could take the keyboard focus from the field being edited
  // in the page.
  b->setFocusPolicy(Qt::NoFocus);
  b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                  "QToolButton:hover { background: rgba(255, 255, 255, 60); }"));
  title_widgets_.append(b);
  return b;
}

void BandedWindow::build_page_area(const QStringList& tab_names) {
  标签_左中 = picture_label(this, QStringLiteral("标签_左中"), "edge.png");
  标签_右中 = picture_label(this, QStringLiteral("标签_右中"), "edge.png");
  外形框_界面 = new QFrame(this);
  外形框_界面->setObjectName(QStringLiteral("外形框_界面"));
  高级选择夹_界面 = new QTabWidget(外形框_界面);
  高级选择夹_界面->setObjectName(QStringLiteral("高级选择夹_界面"));
  高级选择夹_界面->setDocumentMode(true);
  // Pages are switched through show_tab, so the widget's own tab bar stays out of sight. Each tab
  // starts as an empty widget owned by the tab widget.
  高级选择夹_界面->tabBar()->hide();
  for (const QString& name : tab_names) 高级选择夹_界面->addTab(new QWidget, name);
}

void BandedWindow::build_bottom_band() {
  外形框_窗口下 = new QFrame(this);
  外形框_窗口下->setObjectName(QStringLiteral("外形框_窗口下"));
  // Turns the date at a change of day even when the window is not laid out again.
  connect(&platform::day_clock(), &platform::DayClock::day_changed, this, &BandedWindow::show_status_date);
}

QString BandedWindow::status_date_text(const QDate& date) const { return main_window_date_text(date); }

void BandedWindow::show_status_date() {
  // The day's change can arrive before the date label has been made, hence the check.
  if (透明标签_时间提示) 透明标签_时间提示->setText(status_date_text(platform::desktop().now().date()));
}

QLabel* BandedWindow::add_status_label(const QString& name, Qt::Alignment alignment) {
  QLabel* label = band_text_label(外形框_窗口下, name, alignment);
  status_labels_.append(label);
  return label;
}

void BandedWindow::lay_out_frame(const QSize& size) {
  const int w = size.width();
  const int h = size.height();
  // In a small window the differences fall below zero: at a width of 500 the middle piece would
  // get 500 - 593 = -93, and gets 0 instead.
  auto nonneg = [](int v) { return std::max(v, 0); };
  外形框_窗口上->setGeometry(0, 0, w, 70);
  外形框_窗口下->setGeometry(0, h - 30, w, 30);
  // The 100 is the top band's 70 and the bottom band's 30; the 18 is a 9 pixel strip on either
  // side.
  外形框_界面->setGeometry(9, 70, nonneg(w - 18), nonneg(h - 100));
  高级选择夹_界面->setGeometry(0, 0, 外形框_界面->width(), 外形框_界面->height());

  标签_上左->setGeometry(-1, 0, 298, 80);
  // The middle piece overlaps its neighbours by a pixel: at a fractional scale (1.5) pieces that
  // only abut leave a column of screen pixels unpainted between them.
  标签_上中->setGeometry(296, 0, nonneg(w - 593), 80);
  // At a width of 1000 the left piece ends at 297, the middle one runs from 296 to 703 and this
  // one starts at 702. The pieces are 80 high, and the 70 high frame cuts off the rest.
  标签_上右->setGeometry(w - 298, 0, 298, 80);
  // The page labels stand side by side in the middle of the band.
  const int first_left = (w - kLabelWidth * int(page_labels_.size())) / 2;
  // Three labels in a width of 1000 start at (1000 - 210) / 2 = 395, then 465 and 535. Top 38 and
  // height 32 end exactly at the band's lower edge, 70.
  for (int i = 0; i < page_labels_.size(); ++i)
    page_labels_[i]->setGeometry(first_left + i * kLabelWidth, 38, kLabelWidth, kLabelHeight);
  透明标签->setGeometry(0, 0, nonneg(w - 90), 35);
  图形按钮_最小化->setGeometry(w - 85, 0, 23, 23);
  图形按钮_关闭->setGeometry(w - 39, 0, 38, 23);
  // The pictures are siblings of these widgets and cover the same band, so the labels, title and
  // buttons are lifted above them.
  for (QLabel* label : page_labels_) label->raise();
  for (QWidget* top : title_widgets_) top->raise();

  标签_左中->setGeometry(-1, 70, 10, nonneg(h - 100));
  标签_右中->setGeometry(w - 9, 70, 10, nonneg(h - 100));
  透明标签_当前用户->setGeometry(0, 0, 300, 30);
  透明标签_时间提示->setGeometry(w - 305, 0, 305, 30);
  for (QLabel* status : status_labels_) status->raise();
  高级选择夹_界面->tabBar()->hide();
  show_status_date();
}

QScreen* BandedWindow::current_screen() const { return screen() ? screen() : QGuiApplication::primaryScreen(); }

void BandedWindow::fit_to_work_area() {
  QScreen* s = current_screen();
  if (!s) return;
  // QRect::bottom() is the last row inside the area, hence the 1: with a bottom of 1039 the window
  // is 1040 high and ends where the taskbar begins.
  const QRect target(0, 0, s->geometry().width(), s->availableGeometry().bottom() + 1);
  setGeometry(target);
  // Qt holds back the resize event of a hidden window until it is shown, so the layout is done
  // here directly.
  layout_for(target.size());
}

void BandedWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_for(size());
}

void BandedWindow::closeEvent(QCloseEvent* event) {
  // Until ready_ is set the window closes at once, without the dialog.
  if (!ready_) {
    QWidget::closeEvent(event);
    return;
  }
  // The window leaves only through the exit dialog.
  event->ignore();
  open_exit_dialog();
}

}  // namespace shell
