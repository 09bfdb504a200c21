#pragma once
// One running window per data folder. Two windows on one journal would each write their own
// version of it and the later write would drop the other's trades, so the first start takes a
// lock file in the data folder and listens on a local socket; a later start asks it to bring its
// window forward and ends. A lock left behind by a crashed process is taken over. When the lock
// is held by a process that does not answer, the later start neither opens nor writes anything
// in the data folder.
//
// Only the window takes part: quellmark-cli only reads the journal and needs no lock.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace qm {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Primary,    // this process holds the lock (and listens): go on and open the journal
        HandedOver, // a running window took the request and came forward: end with status 0
        Unanswered, // the lock is held by a process that does not answer: open nothing
    };

    // `folder` is the data folder; it is created only when this process turns out to be the first.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();

    QString folder() const { return folder_; }
    QString lockPath() const;
    // The local socket's name for a data folder: a full path in $XDG_RUNTIME_DIR when that is
    // set (a per-user folder), else a name Qt places in the temporary folder.
    static QString serverName(const QString& folder);

    // The lock file's name inside the data folder.
    static constexpr const char* kLockFileName = "quellmark.lock";

signals:
    // Another start asked this one's window to come forward.
    void activationRequested();

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;

    bool askRunningToActivate(int timeoutMs) const;
    bool tryLock();
    void listen();
    void serve();
};

} // namespace qm
