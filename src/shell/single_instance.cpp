#include "shell/single_instance.h"

#include "store/diagnostic_log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace qm {

namespace {

constexpr QByteArrayView kActivate = "activate\n";
constexpr QByteArrayView kDone = "ok\n";

// How long a later start waits for the running window's answer, and how long it keeps trying
// when the lock is held but nobody answers yet (the first start takes the lock a moment before
// it listens, and a closing window gives the lock up a moment after it stops listening).
constexpr int kAnswerMs = 1500;
constexpr int kPatienceMs = 4000;
constexpr int kRetryMs = 200;

QString folderKey(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder))
{
}

SingleInstance::~SingleInstance()
{
    if (server_) {
        server_->close();
    }
    if (lock_) {
        lock_->unlock();
    }
}

QString SingleInstance::lockPath() const
{
    return QDir(folder_).filePath(QString::fromLatin1(kLockFileName));
}

QString SingleInstance::serverName(const QString& folder)
{
    const QByteArray digest =
        QCryptographicHash::hash(folderKey(folder).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const QString name = QStringLiteral("quellmark-") + QString::fromLatin1(digest);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A socket path has room for about a hundred bytes.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir() &&
        runtime.toUtf8().size() + name.size() + 2 < 100) {
        return QDir(runtime).filePath(name);
    }
    return name;
}

SingleInstance::Claim SingleInstance::claim()
{
    // Asking first touches nothing on the disk.
    if (askRunningToActivate(kAnswerMs)) {
        return Claim::HandedOver;
    }
    if (tryLock()) {
        listen();
        return Claim::Primary;
    }
    // The lock is held. Either its holder is starting (or closing) and will answer (or let go)
    // in a moment, or it is stuck.
    const QDeadlineTimer patience(kPatienceMs);
    while (!patience.hasExpired()) {
        QThread::msleep(kRetryMs);
        if (askRunningToActivate(kAnswerMs)) {
            return Claim::HandedOver;
        }
        if (tryLock()) {
            listen();
            return Claim::Primary;
        }
    }
    return Claim::Unanswered;
}

bool SingleInstance::askRunningToActivate(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(folder_));
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kActivate.data(), kActivate.size());
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // A process that is stopped still accepts the connection (the system queues it) but never
    // answers.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        answer += socket.readAll();
    }
    return answer == kDone;
}

bool SingleInstance::tryLock()
{
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(lockPath());
        // A lock is stale only when its process has gone; a window left open for days keeps it.
        lock_->setStaleLockTime(0);
    }
    // Only the first start creates the data folder; a later one finds it made.
    if (!QFileInfo::exists(folder_)) {
        if (!QDir().mkpath(folder_)) {
            logDiagnostic("Quellmark: the data folder could not be created: " + folder_.toStdString());
            return true; // the journal store reports the folder itself
        }
    }
    if (lock_->tryLock(0)) {
        return true;
    }
    if (lock_->error() == QLockFile::LockFailedError) {
        return false;
    }
    // The folder cannot hold a lock (read-only, say): nothing to guard, the journal store
    // reports the folder's trouble itself.
    logDiagnostic("Quellmark: the data folder's lock file could not be written: " + lockPath().toStdString());
    return true;
}

void SingleInstance::listen()
{
    const QString name = serverName(folder_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket of that name was left by a process that has gone.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        logDiagnostic("Quellmark: later starts cannot reach this window: " +
                      server_->errorString().toStdString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

void SingleInstance::serve()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == kActivate) {
                emit activationRequested();
                socket->write(kDone.data(), kDone.size());
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

} // namespace qm
