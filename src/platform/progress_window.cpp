/*
 * Shows a heading, a step text and a bar for work that may hold the window's own thread.
 * show_progress sets the widgets, and let_screen_repaint then handles pending events so that they
 * get drawn.
 */
#include "platform/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace platform {

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  auto* layout = new QVBoxLayout(this);
  heading = new QLabel(this);
  step = new QLabel(this);
  bar = new QProgressBar(this);
  bar->setTextVisible(false);
  layout->addWidget(heading);
  layout->addWidget(step);
  layout->addWidget(bar);
  setMinimumWidth(420);
}

void ProgressWindow::show_progress(const QString& heading_text, const QString& step_text, qint64 done, qint64 total) {
  heading->setText(heading_text);
  step->setText(step_text);
  if (total > 0) {
    // Thousandths keep qint64 counts within the bar's int range: 3 of 8 parts gives 375.
    bar->setRange(0, 1000);
    bar->setValue(int(done * 1000 / total));
  } else {
    bar->setRange(0, 0);
  }
  if (!isVisible()) {
    show();
    raise();
  }
}

void ProgressWindow::bring_to_front() {
  if (!isVisible()) return;
  raise();
  activateWindow();
}

void ProgressWindow::let_screen_repaint(bool now) {
  if (!now && since_repaint_.isValid() && since_repaint_.elapsed() < 50) return;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Restarted after the events are handled, so the 50 ms exclude the time they took.
  since_repaint_.start();
}

void ProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

}  // namespace platform
