#pragma once
// A window that says which step of a long piece of work runs and how far it has got. Nothing in
// it acts, and it cannot be closed: the work cannot be left halfway.
#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace platform {

class ProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget* parent = nullptr);

  // Shows the window (the first time) with the texts, and the bar at done of total parts; a
  // step without parts (total 0) keeps the bar moving.
  void show_progress(const QString& heading_text, const QString& step_text, qint64 done, qint64 total);
  void bring_to_front();
  // For work on the window's own thread: lets the screen repaint (now, or when it last did
  // 50 ms ago or more). User input waits until the work has ended.
  void let_screen_repaint(bool now);

  QLabel* heading = nullptr;
  QLabel* step = nullptr;
  QProgressBar* bar = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QElapsedTimer since_repaint_;
};

}  // namespace platform
