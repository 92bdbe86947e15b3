#pragma once
// The window of the start while the database is upgraded: which step runs, and how far a long
// one has got. The start's upgrade runs on a worker thread behind it.
#include "platform/progress_window.h"
#include "schema/schema.h"

namespace shell {

class UpgradeWindow : public platform::ProgressWindow {
  Q_OBJECT
 public:
  explicit UpgradeWindow(QWidget* parent = nullptr);

  // Shows the window (the first time) with the stage.
  void show_stage(const schema::UpgradeStage& stage);
};

}  // namespace shell
