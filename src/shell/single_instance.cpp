#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace shell {
namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kSocketWaitMs = 2000;
}  // namespace

SingleInstance::SingleInstance(const QString& run_directory, QObject* parent)
    : QObject(parent), lock_path_(QDir(run_directory).filePath(QStringLiteral("reagent-store.lock"))) {
  // The socket lives in a shared temporary folder: its name is derived from the run directory
  // so that two installations never meet.
  const QByteArray digest =
      QCryptographicHash::hash(QDir::cleanPath(QDir(run_directory).absolutePath()).toUtf8(), QCryptographicHash::Sha1);
  server_name_ = QStringLiteral("reagent-store-") + QString::fromLatin1(digest.toHex().left(16));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
  if (lock_ && lock_->isLocked()) return true;
  lock_ = std::make_unique<QLockFile>(lock_path_);
  lock_->setStaleLockTime(0);  // a lock is stale only when its process has gone
  if (!lock_->tryLock(0)) {
    const bool held_by_another_copy = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    // A run directory that cannot take the lock file is reported by the installation step.
    if (held_by_another_copy) return false;
    return true;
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
