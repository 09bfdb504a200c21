// The journal store: saving a committed journal to the mirror and, on the worker, to the file.

#include "store/journal_store.h"

#include "model/journal_ops.h"
#include "model/json_writer.h"
#include "store/backup_names.h"
#include "store/diagnostic_log.h"
#include "store/envelope.h"
#include "store/journal_store_files.h"
#include "store/store_keys.h"

#include <algorithm>

namespace qm {
using namespace journal_files;
namespace {

constexpr std::string_view kJournalTempFile = "journal.tmp.json";
// Replaced pending journals held until the next file write releases them on the worker.
constexpr std::size_t kRetiredKept = 8;
// Changed trades from which a replaced journal is released at once instead of with the next write.
constexpr std::size_t kLargeChange = 256;

} // namespace

// Saving

std::shared_ptr<const Journal> commitJournal(JournalStore& store, Journal next, Instant now)
{
    auto synced = std::make_shared<const Journal>(syncActiveAccount(std::move(next), now));
    if (!store.saveJournal(synced)) {
        return nullptr;
    }
    return synced;
}

bool JournalStore::saveJournal(std::shared_ptr<const Journal> journal)
{
    const LocalWrite written = local_.writeMirror(*journal);
    if (!written.ok) {
        if (alert_) {
            alert_(written.full
                       ? StoreAlert{"Storage full",
                                    "Quellmark could not save because local storage is full. Remove "
                                    "large trade screenshots or export a backup before adding more data.",
                                    AlertTone::Destructive}
                       : StoreAlert{"Save failed",
                                    "Quellmark could not save your latest change. Please export a "
                                    "backup and try again.",
                                    AlertTone::Destructive});
        }
        log("Quellmark save failed:", written.error);
        return false;
    }
    const Instant now = clock_.now();
    bool browser = false;
    {
        std::lock_guard lock(mutex_);
        state_.lastSaved = now;
        browser = state_.status == StorageStatus::Browser;
    }
    (void)local_.set(kJournalMetaKey, metaJson(now));

    if (files_ && !browser) {
        if (pending_) {
            // The journal it replaces may be the last holder of many records. Releasing them
            // touches every record; the worker does it with the next file write, off the commit
            // path (and without waking it at every commit). After a large change (a restore, an
            // import) it does so at once: the replaced journal holds records of its own.
            retired_.push_back(std::move(pending_));
            if (retired_.size() >= kRetiredKept || written.tradesWritten >= kLargeChange) {
                worker_.post([retired = std::move(retired_)] {});
                retired_.clear();
            }
        }
        pending_ = std::move(journal);
        pendingSavedAt_ = now;
        if (timer_) {
            scheduler_.cancel(*timer_);
        }
        timer_ = scheduler_.schedule(kFileWriteDelay, [this] { onWriteTimer(); });
    }
    return true;
}

void JournalStore::onWriteTimer()
{
    timer_.reset();
    if (!files_ || !pending_) {
        return;
    }
    // A journal file passed over at start is checked (and moved aside when unreadable) before it is
    // first written over: the worker takes the check first.
    startFileCheck();
    FileJob job{std::move(pending_), pendingSavedAt_, clock_.now(), readPreferences(), std::move(retired_)};
    pending_.reset();
    retired_.clear();
    {
        // A write still waiting for the worker is replaced: only the newest journal is written.
        std::lock_guard lock(mutex_);
        if (queuedWrite_) {
            job.retired.push_back(std::move(queuedWrite_->journal));
            std::move(queuedWrite_->retired.begin(), queuedWrite_->retired.end(),
                      std::back_inserter(job.retired));
        }
        queuedWrite_ = std::move(job);
    }
    worker_.post([this] { runQueuedWrite(); });
}

void JournalStore::runQueuedWrite()
{
    std::optional<FileJob> job;
    {
        std::lock_guard lock(mutex_);
        job.swap(queuedWrite_);
    }
    if (job) {
        writeJournalFile(*job);
    }
}

void JournalStore::writeJournalFile(const FileJob& job)
{
    std::string createdAt;
    bool backupDue = false;
    {
        std::lock_guard lock(mutex_);
        if (!fileCreated_) {
            fileCreated_ = toIso(job.savedAt);
        }
        createdAt = *fileCreated_;
        // A last backup in the future (the clock was set back since) counts as none.
        backupDue = !state_.lastBackup || *state_.lastBackup > job.dueAt ||
                    job.dueAt - *state_.lastBackup > kAutomaticBackupInterval;
    }
    if (!fileWritesAllowed(job.dueAt)) {
        std::string reason;
        {
            std::lock_guard lock(mutex_);
            state_.status = StorageStatus::Error;
            if (state_.statusError.empty()) {
                state_.statusError = "The journal file is not written over until the data folder works.";
            }
            reason = state_.statusError;
        }
        log("Quellmark journal file write failed:", "held back: " + reason);
        return;
    }
    // Made piece by piece as it is written: the whole text of a long journal is never held.
    const EnvelopeHeader header{appVersion_, createdAt, toIso(job.savedAt)};
    const TextPieces text = [&](const PieceSink& put) {
        return writeEnvelopePieces(header, *job.journal, job.prefs, put);
    };
    if (auto written = files_->replaceFileWith(kJournalFile, kJournalTempFile, text); !written) {
        markWriteFailed(written.error());
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (state_.status == StorageStatus::Error) {
            state_.status = StorageStatus::Active;
            state_.statusError.clear();
        }
    }
    if (backupDue) {
        if (auto backup = writeBackup(text, job.dueAt); !backup) {
            markWriteFailed(backup.error());
        }
    }
}

void JournalStore::markWriteFailed(const std::string& error)
{
    {
        std::lock_guard lock(mutex_);
        state_.status = StorageStatus::Error;
        state_.statusError = error;
    }
    log("Quellmark journal file write failed:", error);
}

Expected<void> JournalStore::writeJournalText(const std::string& text)
{
    // The file is replaced whole or not at all: the new text goes to a temporary file that is
    // flushed before it is moved over the old one.
    return files_->replaceFile(kJournalFile, kJournalTempFile, text);
}

void JournalStore::drainFileWork()
{
    worker_.drain();
}

} // namespace qm
