// The journal file's troubles reach the window: a start-up whose data folder does not work opens
// on the journal file as read and writes nothing over it; a journal file that cannot be written
// turns the sidebar's storage footer amber, with Data & Backups one click away.

#include "app/app_root.h"
#include "model/json_codec.h"
#include "store/envelope.h"
#include "ui/support/test_app.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qm;
using namespace qm::test;
namespace fs = std::filesystem;

namespace {

fs::path dataFolder(TestApp& t)
{
    return fs::path(t.home.path().toStdString()) / "data" / "Quellmark";
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

QString footerTitle(TestApp& t)
{
    auto* title = visibleChild<QLabel>(t.host(), QStringLiteral("storageTitle"));
    return title ? title->text() : QString();
}

// Lets the journal file's debounced write run and waits for it.
void writeFileNow(TestApp& t)
{
    t.scheduler.advance(std::chrono::milliseconds(1000));
    t.root().services().store.drainFileWork();
}

} // namespace

class StorageFooter : public QObject
{
    Q_OBJECT

private slots:
    void failingJournalFileTurnsTheFooterAmber()
    {
        TestApp t;
        const Journal start = setUpJournal(t.clock.now());
        t.start({}, start, true);
        writeFileNow(t);
        QCOMPARE(footerTitle(t), QStringLiteral("Local Mode"));
        QVERIFY(!visibleButton(t.host(), QStringLiteral("storageDetails")));

        // The file cannot be replaced any more: a folder stands in its place.
        fs::remove(dataFolder(t) / "journal.json");
        fs::create_directory(dataFolder(t) / "journal.json");
        QVERIFY(t.root().commit(withTrade(
            *t.root().journal(), closedTrade("trade_a", start.activeAccountId, 120, t.clock.now()))));
        writeFileNow(t);
        QVERIFY(t.root().services().store.status().status == qm::StorageStatus::Error);
        QTRY_COMPARE_WITH_TIMEOUT(footerTitle(t), QStringLiteral("Storage error"), 5000);
        auto* dot = visibleChild<QLabel>(t.host(), QStringLiteral("localModeDot"));
        QVERIFY(dot);
        QCOMPARE(dot->property("tone").toString(), QStringLiteral("warning"));

        click(visibleButton(t.host(), QStringLiteral("storageDetails")));
        QVERIFY(t.root().state().settingsOpen);
        auto* dataTab = visibleButton(t.host(), QStringLiteral("settingsTab_data"));
        QVERIFY(dataTab);
        QCOMPARE(dataTab->property("active").toString(), QStringLiteral("true"));

        // A write that succeeds again brings the green footer back.
        fs::remove(dataFolder(t) / "journal.json");
        QVERIFY(t.root().commit(withTrade(*t.root().journal(),
                                          closedTrade("trade_b", start.activeAccountId, 80, t.clock.now()))));
        writeFileNow(t);
        QTRY_COMPARE_WITH_TIMEOUT(footerTitle(t), QStringLiteral("Local Mode"), 5000);
    }

    void brokenBackupsFolderOpensOnTheFileAndKeepsIt()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        for (int i = 0; i < 10; ++i) {
            journal = withTrade(journal, closedTrade("trade_" + std::to_string(i), journal.activeAccountId,
                                                     10 * i, t.clock.now() - std::chrono::hours(i + 1)));
        }
        const std::string text =
            buildEnvelope({"1.11.2", "2025-01-01T00:00:00.000Z", "2025-02-01T00:00:00.000Z"}, journal, {});
        writeText(dataFolder(t) / "journal.json", text);
        writeText(dataFolder(t) / "backups", "a file where the backups folder belongs");

        t.start({}, std::nullopt, true);
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{10});
        QVERIFY(toastText(t.host()).contains(QStringLiteral("could not use its data folder")));
        QCOMPARE(footerTitle(t), QStringLiteral("Storage error"));

        QVERIFY(t.root().commit(withTrade(
            *t.root().journal(), closedTrade("trade_new", journal.activeAccountId, 5, t.clock.now()))));
        writeFileNow(t);
        QCOMPARE(readText(dataFolder(t) / "journal.json"), text);
    }
};

QTEST_MAIN(StorageFooter)
#include "test_storage_status.moc"
