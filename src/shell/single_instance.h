#pragma once
// One running copy per run directory: a lock file in the run directory (in the user's runtime
// folder when the run directory is read-only), and a local socket in the runtime folder through
// which a second copy asks the first to show its window.
#include <QObject>
#include <QString>
#include <memory>

class QLockFile;
class QLocalServer;

namespace shell {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(const QString& run_directory, QObject* parent = nullptr);
  ~SingleInstance() override;

  // False when another copy of this run directory is running. Otherwise this copy listens for
  // the requests of later copies (a lock file that cannot be written at all does not stop it).
  bool acquire();
  // A second copy's request to the first to show its window; true when it was delivered.
  bool ask_first_copy_to_show();

  QString server_name() const { return server_name_; }

 signals:
  void show_requested();

 private:
  void read_request();

  QString lock_path_;
  QString runtime_lock_path_;
  QString server_name_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace shell
