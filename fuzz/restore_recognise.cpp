// Any file offered for a restore: recognised as a journal or refused with one of the restore's
// messages. A recognised document must hold a journal that reads back as one, and may bring back
// only plain image names.
#include "model/json_codec.h"
#include "store/restore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qm::Instant now{std::chrono::milliseconds(1'780'000'000'000)};
    for (const bool fromBackups : {false, true}) {
        const qm::Recognised recognised =
            qm::recogniseRestoreText(text, qm::RestoreContext{QM_VERSION, fromBackups}, now, fromBackups);
        if (!recognised.plan) {
            const bool known = recognised.error == qm::kRestoreNotJson ||
                               recognised.error == qm::kRestoreNotABackup ||
                               recognised.error == qm::kRestoreBackupNotJson;
            if (!known) {
                std::abort();
            }
            continue;
        }
        const qm::RestorePlan& plan = *recognised.plan;
        if (!qm::decodeJournalRaw(qm::encodeJournal(plan.journal, qm::JsonStyle::Compact)).journal) {
            std::abort(); // the question is only ever asked about a journal
        }
        for (const auto& [name, value] : plan.screenshots) {
            if (!qm::isRestorableImageName(name)) {
                std::abort();
            }
        }
        if (plan.confirm.message.rfind("This ", 0) != 0 || plan.screenshots.size() > plan.screenshotEntries) {
            std::abort();
        }
    }
    return 0;
}
