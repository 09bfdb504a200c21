// The full backup handed to the trader from the window.

#include "app/app_root.h"
#include "model/journal_ops.h"
#include "store/data_folder.h"
#include "store/envelope.h"
#include "ui/support/test_app.h"

#include <QTest>

#include <filesystem>
#include <fstream>

using namespace qm;
using namespace qm::test;

class BackupDownload : public QObject
{
    Q_OBJECT

private slots:
    // The backup's envelope says when the journal file was first created, not when the backup
    // was made, and carries the preferences the file brought along.
    void carriesTheJournalFilesCreationTime()
    {
        TestApp t;
        const Journal journal = setUpJournal(t.clock.now());
        const std::string created = "2024-06-01T09:30:00.000Z";
        {
            const auto folder = dataFolderPath();
            QVERIFY(folder.ok());
            std::filesystem::create_directories(*folder);
            std::ofstream(*folder / "journal.json")
                << buildEnvelope({"1.11.2", created, toIso(t.clock.now() - std::chrono::hours(2))}, journal,
                                 {{"quellmark_disclaimer_ack_v1", "yes"}});
        }
        t.start();
        t.clock.advance(std::chrono::hours(1));

        t.root().downloadBackup();
        QCOMPARE(t.desktop.deliveredContents.size(), std::size_t{1});
        auto backup = unwrapJournalFile(t.desktop.deliveredContents.front());
        QVERIFY(backup.ok());
        QCOMPARE(backup->createdAt.value_or(""), created);
        QCOMPARE(backup->updatedAt.value_or(""), toIso(t.clock.now()));
        QCOMPARE(backup->localPrefs, (Preferences{{"quellmark_disclaimer_ack_v1", "yes"}}));
    }
};

QTEST_MAIN(BackupDownload)
#include "test_backup_download.moc"
