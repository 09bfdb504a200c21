// One window per data folder, with real processes: the built program started twice on one
// temporary home. A later start hands over to the running window and ends with status 0; while
// the running window does not answer, a later start says so and opens nothing; a lock left by a
// killed window is taken over. The later start must not write a byte into the data folder or the
// local store, which is checked by comparing the whole per-user data tree before and after.

#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

// Every file and folder beneath `root`, with its size, content digest and modification time.
QMap<QString, QString> snapshot(const QString& root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString description = info.isDir() ? QStringLiteral("folder") : QString::number(info.size());
        if (info.isFile()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                description +=
                    QLatin1Char(' ') +
                    QString::fromLatin1(
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
            }
        }
        description += QLatin1Char(' ') + QString::number(info.lastModified().toMSecsSinceEpoch());
        entries.insert(QDir(root).relativeFilePath(path), description);
    }
    return entries;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class SingleInstanceProcesses : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home_;
    QProcessEnvironment env_;

    QString dataRoot() const { return home_.path() + QStringLiteral("/data"); }
    QString dataFolder() const { return dataRoot() + QStringLiteral("/Quellmark"); }
    QString lockFile() const
    {
        return dataFolder() + QStringLiteral("/") + QLatin1String(qm::SingleInstance::kLockFileName);
    }

    std::unique_ptr<QProcess> startWindow()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env_);
        process->setProgram(QStringLiteral(QM_APP_BINARY));
        process->start();
        if (!process->waitForStarted(10000)) {
            return nullptr;
        }
        return process;
    }

    // The lock file names the process holding it on its first line.
    qint64 lockHolder() const
    {
        QFile file(lockFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return -1;
        }
        return file.readLine().trimmed().toLongLong();
    }

    // Waits until the window has started, written its first journal and stopped writing.
    bool waitUntilSettled()
    {
        if (!waitFor([this] { return QFileInfo::exists(dataFolder() + QStringLiteral("/journal.json")); })) {
            return false;
        }
        auto before = snapshot(dataRoot());
        for (int quiet = 0; quiet < 10;) {
            QTest::qWait(200);
            auto now = snapshot(dataRoot());
            quiet = now == before ? quiet + 1 : 0;
            before = std::move(now);
        }
        return true;
    }

    static void stop(QProcess& process)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
        process.kill();
        process.waitForFinished(10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        QVERIFY(QDir().mkpath(home_.path() + QStringLiteral("/run")));
        QFile::setPermissions(home_.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("HOME"), home_.path());
        env_.insert(QStringLiteral("XDG_DATA_HOME"), dataRoot());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), home_.path() + QStringLiteral("/cache"));
        env_.insert(QStringLiteral("XDG_STATE_HOME"), home_.path() + QStringLiteral("/state"));
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path() + QStringLiteral("/run"));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void laterStartHandsOverAndWritesNothing()
    {
        auto first = startWindow();
        QVERIFY(first);
        QVERIFY(waitUntilSettled());
        QCOMPARE(lockHolder(), first->processId());
        const auto before = snapshot(dataRoot());

        auto second = startWindow();
        QVERIFY(second);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(snapshot(dataRoot()), before);
        QCOMPARE(first->state(), QProcess::Running);

        // The command line reads the journal while the window holds the lock.
        QProcess cli;
        cli.setProcessEnvironment(env_);
        cli.start(QStringLiteral(QM_CLI_BINARY), {QStringLiteral("stats")});
        QVERIFY(cli.waitForFinished(30000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        QCOMPARE(snapshot(dataRoot()), before);

        // While the running window is stopped it cannot answer: the later start says so and
        // opens nothing.
        QCOMPARE(::kill(static_cast<pid_t>(first->processId()), SIGSTOP), 0);
        auto third = startWindow();
        QVERIFY(third);
        QVERIFY(waitFor([&third] { return third->readAllStandardError().contains("does not answer"); }));
        QCOMPARE(snapshot(dataRoot()), before);
        QCOMPARE(third->state(), QProcess::Running); // its dialog is open
        stop(*third);
        QCOMPARE(snapshot(dataRoot()), before);
        stop(*first);
    }

    void lockOfAKilledWindowIsTakenOver()
    {
        auto first = startWindow();
        QVERIFY(first);
        QVERIFY(waitUntilSettled());
        QCOMPARE(lockHolder(), first->processId());
        stop(*first); // killed: the lock file stays behind
        QVERIFY(QFileInfo::exists(lockFile()));

        auto next = startWindow();
        QVERIFY(next);
        QVERIFY(waitFor([&] { return lockHolder() == next->processId(); }));
        QTest::qWait(500);
        QCOMPARE(next->state(), QProcess::Running);
        stop(*next);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceProcesses)
#include "test_single_instance.moc"
