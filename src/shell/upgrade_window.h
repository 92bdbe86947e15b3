#pragma once
// The window of the start while the database is upgraded: which step runs, and how far a long
// one has got. Nothing in it acts; the start's upgrade runs on a worker thread behind it.
#include <QWidget>

#include "schema/schema.h"

class QLabel;
class QProgressBar;

namespace shell {

class UpgradeWindow : public QWidget {
  Q_OBJECT
 public:
  explicit UpgradeWindow(QWidget* parent = nullptr);

  // Shows the window (the first time) with the stage.
  void show_stage(const schema::UpgradeStage& stage);
  void bring_to_front();

  QLabel* heading = nullptr;
  QLabel* step = nullptr;
  QProgressBar* bar = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace shell
