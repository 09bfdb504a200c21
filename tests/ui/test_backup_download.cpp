// The full backup handed to the trader from the window.

#include "app/app_root.h"
#include "app/application.h"
#include "model/journal_ops.h"
#include "shell/desktop_services.h"
#include "store/data_folder.h"
#include "store/envelope.h"
#include "store/manual_timing.h"
#include "ui/support/test_app.h"

#include <QTest>

#include <filesystem>
#include <fstream>

using namespace qm;
using namespace qm::test;

namespace {

// Keeps what is delivered, content included.
class DeliveryDesktop final : public DesktopServices
{
public:
    Expected<void> openFolder(const std::string&) override { return {}; }
    Expected<void> openLink(const std::string&) override { return {}; }
    Expected<void> copyText(const std::string&) override { return {}; }
    std::optional<ChosenFile> chooseFile(const AcceptedTypes&) override { return std::nullopt; }
    Expected<void> deliverFile(const std::string&, std::string_view content, const std::string&) override
    {
        // Copies the bytes, because a string_view owns nothing and the test reads the content
        // after this call has returned.
        delivered.emplace_back(content);
        return {};
    }
    std::vector<std::string> delivered;
};

} // namespace

class BackupDownload : public QObject
{
    Q_OBJECT

private slots:
    // The backup's envelope says when the journal file was first created, not when the backup
    // was made, and carries the preferences the file brought along.
    void carriesTheJournalFilesCreationTime()
    {
        TemporaryHome home;
        ManualClock clock(defaultStart());
        ManualScheduler scheduler(clock);
        DeliveryDesktop desktop;
        const std::string created = "2024-06-01T09:30:00.000Z";
        {
            const auto folder = dataFolderPath();
            QVERIFY(folder.ok());
            std::filesystem::create_directories(*folder);
            // The temporary stream closes at the end of this statement, so the file is written out
            // before the application starts. Its update time lies two hours back, apart from both
            // the creation time and the time of the backup.
            std::ofstream(*folder / "journal.json")
                << buildEnvelope({QM_VERSION, created, toIso(clock.now() - std::chrono::hours(2))},
                                 setUpJournal(clock.now()), {{"quellmark_disclaimer_ack_v1", "yes"}});
        }
        // The options hold bare addresses, so the clock, the scheduler and the desktop must
        // outlive the application. Declaring them above it ensures that, as locals are destroyed
        // in reverse order.
        ApplicationOptions options;
        options.clock = &clock;
        options.scheduler = &scheduler;
        options.desktop = &desktop;
        Application app(options);
        QVERIFY(app.started());
        // With a start at 15:00 the file says 13:00 and the backup is made at 16:00, so the
        // updatedAt compared below can be neither the file's old value nor the start time.
        clock.advance(std::chrono::hours(1));

        app.root().downloadBackup();
        // Ends the test unless exactly one file came, as front() on an empty vector is undefined.
        QCOMPARE(desktop.delivered.size(), std::size_t{1});
        auto backup = unwrapJournalFile(desktop.delivered.front());
        QVERIFY(backup.ok());
        QCOMPARE(backup->createdAt.value_or(""), created);
        QCOMPARE(backup->updatedAt.value_or(""), toIso(clock.now()));
        QCOMPARE(backup->localPrefs, (Preferences{{"quellmark_disclaimer_ack_v1", "yes"}}));
    }
};

QTEST_MAIN(BackupDownload)
#include "test_backup_download.moc"
