#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace shell {
namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kSocketWaitMs = 2000;

// Holds the lock at path; nullptr when another copy holds it. *unwritable is set when the
// lock file cannot be made there at all.
std::unique_ptr<QLockFile> take_lock(const QString& path, bool* unwritable) {
  auto lock = std::make_unique<QLockFile>(path);
  lock->setStaleLockTime(0);  // a lock is stale only when its process has gone
  *unwritable = false;
  if (lock->tryLock(0)) return lock;
  *unwritable = lock->error() != QLockFile::LockFailedError;
  return nullptr;
}
}  // namespace

SingleInstance::SingleInstance(const QString& run_directory, QObject* parent)
    : QObject(parent), lock_path_(QDir(run_directory).filePath(QStringLiteral("reagent-store.lock"))) {
  // The socket and the fallback lock live in the user's own runtime folder, named after the run
  // directory so that two installations never meet.
  const QByteArray digest =
      QCryptographicHash::hash(QDir::cleanPath(QDir(run_directory).absolutePath()).toUtf8(), QCryptographicHash::Sha1);
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  const QString base = QStringLiteral("reagent-store-") + QString::fromLatin1(digest.toHex().left(16));
  server_name_ = runtime.isEmpty() ? base : QDir(runtime).filePath(base);
  runtime_lock_path_ = server_name_ + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  if (lock_ && lock_->isLocked()) return true;
  bool unwritable = false;
  lock_ = take_lock(lock_path_, &unwritable);
  // A run directory that cannot take the lock file (read-only) still allows one copy only.
  if (!lock_ && unwritable) lock_ = take_lock(runtime_lock_path_, &unwritable);
  if (!lock_) {
    // Neither place can hold a lock: the installation step reports the run directory.
    return unwritable;
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(server_name_);  // left behind by a copy that crashed
  if (server_->listen(server_name_)) {
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::read_request);
  }
  return true;
}

void SingleInstance::read_request() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      const QByteArray data = socket->readAll();
      if (data.startsWith(kShowRequest)) emit show_requested();
      socket->disconnectFromServer();
    });
  }
}

bool SingleInstance::ask_first_copy_to_show() {
  QLocalSocket socket;
  socket.connectToServer(server_name_);
  if (!socket.waitForConnected(kSocketWaitMs)) return false;
  socket.write(kShowRequest);
  const bool sent = socket.waitForBytesWritten(kSocketWaitMs);
  socket.disconnectFromServer();
  return sent;
}

}  // namespace shell
