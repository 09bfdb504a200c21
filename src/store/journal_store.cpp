// The journal store: its start (which journal to trust: the mirror, the file or a fresh one) and
// what it decides about a file it cannot use.

#include "store/journal_store.h"

#include "model/journal_ops.h"
#include "model/journal_rows.h"
#include "model/json_writer.h"
#include "store/backup_names.h"
#include "store/diagnostic_log.h"
#include "store/envelope.h"
#include "store/journal_store_files.h"
#include "store/json_text_check.h"
#include "store/store_keys.h"

#include <simdjson.h>

#include <algorithm>

namespace qm {
using namespace journal_files;
namespace {

// Enough for the header any envelope carries in front of its journal.
constexpr std::size_t kEnvelopeStartBytes = 4096;

constexpr std::string_view kUnreadableWarning =
    "The journal file on disk was unreadable. A copy was saved to backups and the app continued from its "
    "internal storage.";
constexpr std::string_view kInvalidWarning =
    "The journal file on disk was not a valid Quellmark journal. A copy was saved to backups and the app "
    "continued from its internal storage.";
constexpr std::string_view kUnreadableKeptWarning =
    "The journal file on disk was unreadable and could not be moved to backups. It was left in place "
    "and will not be written over; the app continued from its internal storage.";
constexpr std::string_view kInvalidKeptWarning =
    "The journal file on disk was not a valid Quellmark journal and could not be moved to backups. It "
    "was left in place and will not be written over; the app continued from its internal storage.";
constexpr std::string_view kMigrationWarning =
    "Automatic migration to the journal file could not complete. Your data is still in app storage; "
    "Quellmark will retry on the next save.";

// The time in the meta key's {"updatedAt": ...}; nothing when it cannot be read.
std::optional<Instant> metaTime(std::string_view json)
{
    simdjson::ondemand::parser parser;
    const simdjson::padded_string padded(json);
    simdjson::ondemand::document doc;
    simdjson::ondemand::object object;
    if (parser.iterate(padded).get(doc) || doc.get_object().get(object)) {
        return std::nullopt;
    }
    std::optional<Instant> found;
    for (auto field : object) {
        std::string_view key;
        if (field.unescaped_key().get(key) || key != "updatedAt") {
            continue;
        }
        std::string_view text;
        found.reset();
        if (!field.value().get_string().get(text)) {
            found = parseIso(text);
        }
    }
    return found;
}

} // namespace

std::string_view storageStatusName(StorageStatus status)
{
    switch (status) {
    case StorageStatus::Active:
        return "active";
    case StorageStatus::Error:
        return "error";
    case StorageStatus::Browser:
        break;
    }
    return "browser";
}

std::string_view bootSourceName(BootSource source)
{
    switch (source) {
    case BootSource::Mirror:
        return "mirror";
    case BootSource::File:
        return "file";
    case BootSource::Fresh:
        break;
    }
    return "fresh";
}

JournalStore::JournalStore(LocalStore& local, const Clock& clock, Scheduler& scheduler,
                           FileAccessSource fileAccess, AlertSink alert, std::string appVersion)
    : local_(local), clock_(clock), scheduler_(scheduler), fileAccessSource_(std::move(fileAccess)),
      alert_(std::move(alert)), appVersion_(std::move(appVersion))
{
}

JournalStore::~JournalStore()
{
    if (timer_) {
        scheduler_.cancel(*timer_);
    }
    // The worker finishes what it was given when it is destroyed, before the other members.
}

// Start-up

void JournalStore::initialise()
{
    if (initialised_) {
        return;
    }
    initialised_ = true;
    // The interface waits for the decision; doing it on the worker keeps every disk write there.
    worker_.call([this] { initialiseOnWorker(); });
    if (fileCheckPending_) {
        fileChecked_ = false;
    }
}

void JournalStore::startFileCheck()
{
    if (!fileCheckPending_ || fileCheckStarted_) {
        return;
    }
    fileCheckStarted_ = true;
    const Instant now = clock_.now();
    worker_.post([this, now] { checkFileAfterStart(now); });
}

std::optional<UnwrappedFile> JournalStore::readWholeFile()
{
    auto text = files_->readTextFile(kJournalFile);
    if (!text) {
        return std::nullopt;
    }
    auto unwrapped = unwrapJournalFile(std::move(*text));
    if (!unwrapped) {
        return std::nullopt;
    }
    return std::move(*unwrapped);
}

void JournalStore::checkFileAfterStart(Instant now)
{
    // Runs before any file write of the session (the worker takes jobs in order), so an
    // unreadable file is preserved before the first save replaces it. Read a piece at a time: the
    // file of a long journal is not held whole beside the journal for it.
    JsonTextCheck check;
    const auto read = files_->readTextFileInPieces(kJournalFile, [&](std::string_view piece) { check.add(piece); });
    if (!read || !check.finish()) {
        const bool moved = moveAside(now);
        addBootWarning(std::string(moved ? kUnreadableWarning : kUnreadableKeptWarning));
        if (!moved) {
            keepUnusableFile();
        }
    }
    fileChecked_ = true;
}

void JournalStore::readBootMirror()
{
    // Row by row: no text of the whole journal, no parser buffers for it, and the rows known by
    // their records for the start-up save.
    {
        JournalRowReader reader;
        auto read = local_.readMirrorRows([&](std::string_view json) { reader.addTrade(json); });
        if (read.ok() && !*read) {
            return;
        }
        if (read.ok()) {
            auto decoded = reader.finish((*read)->head, (*read)->tail);
            // Elements left out of the journal need the text as read, for a copy of it.
            if (decoded && decoded->dropped.empty()) {
                local_.adoptMirrorRows(std::move(**read), decoded->journal->trades);
                bootDecoded_ = std::move(decoded);
                return;
            }
        }
    }
    (void)bootMirrorText();
}

const std::string* JournalStore::bootMirrorText()
{
    if (!bootMirror_) {
        if (auto read = local_.readMirror(); read.ok() && *read && !(*read)->empty()) {
            bootMirror_ = std::move(**read);
        }
    }
    return bootMirror_ ? &*bootMirror_ : nullptr;
}

void JournalStore::initialiseOnWorker()
{
    const Instant now = clock_.now();
    // Only whether there is a mirror, at first: its trades are read once the start has chosen it.
    const auto present = local_.hasMirror();
    const bool mirror = present.ok() && *present;
    {
        std::lock_guard lock(mutex_);
        state_.bootSource = mirror ? BootSource::Mirror : BootSource::Fresh;
    }

    auto access = fileAccessSource_
                      ? fileAccessSource_()
                      : Expected<std::shared_ptr<FileAccess>>(Failure{std::string(kNoFileStorage)});
    if (!access || !*access) {
        std::lock_guard lock(mutex_);
        state_.statusError = access ? std::string(kNoFileStorage) : access.error();
        return;
    }
    files_ = *access;
    {
        std::lock_guard lock(mutex_);
        state_.folderPath = files_->folderPath();
    }

    auto booted = bootFromDisk(mirror, now);
    if (!booted) {
        // What was read stays what the window opens on (the file when it won, else the mirror);
        // the store only stops writing journal.json until the data folder works.
        std::lock_guard lock(mutex_);
        state_.status = StorageStatus::Error;
        state_.statusError = booted.error();
        if (!adoptedFile_) {
            state_.bootSource = mirror ? BootSource::Mirror : BootSource::Fresh;
        }
    }
    if (adoptedFile_) {
        bootMirror_.reset();
    } else if (mirror && !bootMirror_) {
        readBootMirror(); // the first load takes it from here
    }
    if (!booted) {
        log("Quellmark journal storage init failed:", booted.error());
        addBootWarning("Quellmark could not use its data folder (" + booted.error() +
                       "). The journal file was left as it is; your changes are kept in app storage and "
                       "written to the file once the folder works again.");
        holdFileWrites(booted.error());
    }
}

void JournalStore::addBootWarning(const std::string& warning)
{
    std::lock_guard lock(mutex_);
    if (!state_.bootWarning.empty()) {
        state_.bootWarning += ' ';
    }
    state_.bootWarning += warning;
}

void JournalStore::holdFileWrites(const std::string& reason)
{
    std::lock_guard lock(mutex_);
    writesHeld_ = true;
    if (files_) {
        state_.status = StorageStatus::Error;
        if (state_.statusError.empty()) {
            state_.statusError = reason;
        }
    }
}

void JournalStore::keepUnusableFile()
{
    {
        std::lock_guard lock(mutex_);
        unusableFileKept_ = true;
    }
    holdFileWrites("The journal file could not be used or moved aside; it is not written over.");
}

bool JournalStore::fileWritesAllowed(Instant now)
{
    bool keptFile = false;
    {
        std::lock_guard lock(mutex_);
        if (!writesHeld_) {
            return true;
        }
        if (heldForSession_) {
            return false;
        }
        keptFile = unusableFileKept_;
    }
    // Works again when the backups folder can be made and listed, and an unusable journal file
    // that was left in place has now been moved aside.
    bool readable = files_->makeFolder(kBackupsFolder, true).ok();
    if (readable) {
        (void)backupNamesNewestFirst(readable);
    }
    if (!readable || (keptFile && !moveAside(now))) {
        return false;
    }
    std::lock_guard lock(mutex_);
    writesHeld_ = false;
    unusableFileKept_ = false;
    return true;
}

Expected<void> JournalStore::bootFromDisk(bool mirror, Instant now)
{
    const auto untouchable = [this](const std::string& error) -> Expected<void> {
        std::lock_guard lock(mutex_);
        heldForSession_ = true; // journal.json was not even looked at: never write over it blindly
        return Failure{error};
    };
    if (auto made = files_->makeFolder("", true); !made) {
        return untouchable(made.error());
    }
    // A broken backups folder (a file, a link out of the data folder) does not stop the journal
    // file from being read: start-up fails after the decision, with what was read kept.
    std::optional<std::string> backupsError;
    if (auto made = files_->makeFolder(kBackupsFolder, true); !made) {
        backupsError = made.error();
    }

    std::optional<Instant> metaSaved;
    if (auto meta = local_.get(kJournalMetaKey); meta.ok() && *meta) {
        metaSaved = metaTime(**meta);
    }
    const Instant mirrorTime = metaSaved.value_or(Instant{});

    std::optional<UnwrappedFile> file;
    // The file's header alone, when it shows the mirror is the newer copy: a long journal's file
    // then need not be read before the window opens. It is still read whole, right after start,
    // and moved aside if it turns out unreadable (see checkFileAfterStart).
    std::optional<EnvelopeStart> olderFile;
    auto present = files_->exists(kJournalFile);
    if (!present) {
        return untouchable(present.error());
    }
    if (*present && mirror) {
        if (auto head = files_->readTextFileStart(kJournalFile, kEnvelopeStartBytes)) {
            if (auto start = readEnvelopeStart(*head)) {
                if (parseIso(start->updatedAt).value_or(Instant{}) <= mirrorTime) {
                    olderFile = std::move(*start);
                }
            }
        }
    }
    if (*present && !olderFile) {
        auto text = files_->readTextFile(kJournalFile);
        auto unwrapped =
            text ? unwrapJournalFile(std::move(*text)) : Expected<UnwrappedFile>(Failure{text.error()});
        if (unwrapped) {
            file = std::move(*unwrapped);
        } else if (moveAside(now)) {
            addBootWarning(std::string(kUnreadableWarning));
        } else {
            addBootWarning(std::string(kUnreadableKeptWarning));
            keepUnusableFile();
        }
    }

    const Instant fileTime =
        !file ? Instant{}
        : !file->isEnvelope
            ? Instant::max()
            : (file->updatedAt ? parseIso(*file->updatedAt) : std::nullopt).value_or(Instant{});

    const auto adopt = [&] {
        {
            std::lock_guard lock(mutex_);
            fileCreated_ = file->createdAt;
            state_.bootSource = BootSource::File;
        }
        writePreferencesBack(file->localPrefs);
        adoptedFile_ = std::move(*file);
    };

    if (file && !mirror) {
        adopt();
    } else if (file && mirror && fileTime > mirrorTime) {
        if (const std::string* text = bootMirrorText(); text && isJsonText(*text)) {
            const std::string stamp = toIso(now);
            const EnvelopeHeader header{"pre-adopt", file->createdAt.value_or(stamp),
                                        metaSaved ? toIso(*metaSaved) : stamp};
            (void)writeBackup(buildEnvelopeAround(header, *text, readPreferences()), now);
        }
        adopt();
    } else if (file && mirror) {
        std::lock_guard lock(mutex_);
        fileCreated_ = file->createdAt;
        fallbackFile_ = std::move(*file);
    } else if (olderFile) {
        std::lock_guard lock(mutex_);
        fileCreated_ = olderFile->createdAt;
        fileCheckPending_ = true;
    } else if (mirror) {
        const auto migrated = [&]() -> Expected<void> {
            const std::string* mirrorText = bootMirrorText();
            if (!mirrorText || !isJsonText(*mirrorText)) {
                return Failure{"the local mirror is not valid JSON"};
            }
            const std::string stamp = toIso(now);
            const std::string text =
                buildEnvelopeAround(EnvelopeHeader{"migration", stamp, stamp}, *mirrorText, readPreferences());
            if (auto backup = writeBackup(text, now); !backup) {
                return Failure{backup.error()};
            }
            if (auto written = writeJournalText(text); !written) {
                return written;
            }
            {
                std::lock_guard lock(mutex_);
                fileCreated_ = stamp;
            }
            (void)local_.set(kJournalMetaKey, metaJson(now));
            metaSaved = now;
            return {};
        }();
        if (!migrated) {
            {
                std::lock_guard lock(mutex_);
                if (state_.bootWarning.empty()) {
                    state_.bootWarning = kMigrationWarning;
                }
            }
            log("Quellmark migration:", migrated.error());
        }
    }

    bool readable = false;
    const auto names = backupsError ? std::vector<std::string>{} : backupNamesNewestFirst(readable);
    std::lock_guard lock(mutex_);
    if (metaSaved) {
        state_.lastSaved = metaSaved;
    }
    if (backupsError || !readable) {
        return Failure{backupsError.value_or("Could not list the backups folder.")};
    }
    if (!names.empty()) {
        // A name dated in the future (a clock that was once ahead) is no last backup: automatic
        // backups would otherwise stop until that date.
        if (auto newest = parseBackupName(names.front()); newest && *newest <= now) {
            state_.lastBackup = newest;
        }
    }
    if (!writesHeld_) {
        state_.status = StorageStatus::Active;
    }
    return {};
}

std::string JournalStore::asReadEnvelope(std::string_view journalText,
                                         const std::optional<std::string>& createdAt,
                                         const std::optional<std::string>& updatedAt,
                                         const Preferences& prefs, Instant now)
{
    const std::string stamp = toIso(now);
    return buildEnvelopeAround(
        EnvelopeHeader{appVersion_ + "-premigration", createdAt.value_or(stamp), updatedAt.value_or(stamp)},
        journalText, prefs);
}

// The journal a file holds, read in place from the file's own text; the text is kept for a
// safety backup when elements had to be left out of it.
StartupJournal JournalStore::fromFile(UnwrappedFile&& file, Instant now, bool& usable)
{
    DecodedJournal decoded =
        decodeJournalWithin(file.journalText(), file.text.capacity() - file.journalBegin, now);
    usable = decoded.journal.has_value();
    StartupJournal start;
    if (!usable) {
        return start;
    }
    start.journal = std::move(*decoded.journal);
    start.preMigration = std::move(decoded.preMigration);
    if (!decoded.dropped.empty()) {
        start.asReadBackup =
            asReadEnvelope(file.journalText(), file.createdAt, file.updatedAt, file.localPrefs, now);
        start.droppedDescription = describeDropped(decoded.dropped);
    }
    return start;
}

std::optional<DecodedJournal> JournalStore::takeAdoptedFileJournal()
{
    if (!adoptedFile_ || status().bootSource != BootSource::File) {
        return std::nullopt;
    }
    UnwrappedFile file = std::move(*adoptedFile_);
    adoptedFile_.reset();
    return decodeJournalWithin(file.journalText(), file.text.capacity() - file.journalBegin, clock_.now());
}

void JournalStore::rejectFileJournal()
{
    adoptedFile_.reset();
    const Instant now = clock_.now();
    const bool moved = files_ && worker_.call([this, now] { return moveAside(now); });
    addBootWarning(std::string(moved || !files_ ? kInvalidWarning : kInvalidKeptWarning));
    if (files_ && !moved) {
        keepUnusableFile();
    }
}

void JournalStore::preserveAsRead(const std::string& envelopeText, const std::string& droppedDescription)
{
    std::optional<std::string> name;
    if (files_ && status().status != StorageStatus::Browser) {
        const Instant now = clock_.now();
        auto written = worker_.call([&] { return writeBackup(envelopeText, now); });
        if (written) {
            name = std::move(*written);
        } else {
            log("Quellmark pre-restore backup failed:", written.error());
        }
    }
    std::string warning =
        "Entries that are not records were left out of the journal: " + droppedDescription + ".";
    if (name) {
        warning += " The journal as read was saved to backups as " + *name + ".";
    } else if (files_) {
        warning += " No copy of the journal as read could be saved, so the journal file is not written over.";
        holdFileWrites(
            "The journal as read could not be saved to backups; the journal file is not written over.");
        std::lock_guard lock(mutex_);
        heldForSession_ = true;
    }
    addBootWarning(warning);
}

StartupJournal JournalStore::loadJournal()
{
    const Instant now = clock_.now();
    if (adoptedFile_ && status().bootSource == BootSource::File) {
        UnwrappedFile file = std::move(*adoptedFile_);
        adoptedFile_.reset();
        bool usable = false;
        StartupJournal start = fromFile(std::move(file), now, usable);
        if (usable) {
            return start;
        }
        rejectFileJournal();
    }

    if (!bootDecoded_ && !bootMirror_) {
        readBootMirror();
    }
    if (bootDecoded_) {
        DecodedJournal decoded = normaliseDecoded(std::move(*bootDecoded_), now);
        bootDecoded_.reset();
        fallbackFile_.reset();
        return {std::move(*decoded.journal), std::move(decoded.preMigration), std::nullopt, {}};
    }
    std::optional<std::string> mirror = std::move(bootMirror_);
    bootMirror_.reset();
    if (!mirror) {
        auto fresh = std::make_shared<const Journal>(freshJournal(now));
        (void)saveJournal(fresh);
    return {*fresh, std::nullopt, std::nullopt, {}};
    }
    DecodedJournal decoded = decodeJournalWithin(*mirror, mirror->capacity(), now);
    if (decoded.journal) {
        fallbackFile_.reset();
        StartupJournal start{std::move(*decoded.journal), std::move(decoded.preMigration), std::nullopt, {}};
        if (!decoded.dropped.empty()) {
            std::optional<std::string> savedAt;
            if (auto meta = local_.get(kJournalMetaKey); meta.ok() && *meta) {
                if (auto time = metaTime(**meta)) {
                    savedAt = toIso(*time);
                }
            }
            start.asReadBackup = asReadEnvelope(*mirror, fileCreatedAt(), savedAt, readPreferences(), now);
            start.droppedDescription = describeDropped(decoded.dropped);
        }
        return start;
    }
    // The mirror won at start on its time but cannot be used: the journal file read at start is
    // the trader's latest data, not a fresh journal.
    if (!fallbackFile_ && fileCheckPending_) {
        fallbackFile_ = worker_.call([this] { return readWholeFile(); });
    }
    if (fallbackFile_) {
        UnwrappedFile file = std::move(*fallbackFile_);
        fallbackFile_.reset();
        bool usable = false;
        StartupJournal start = fromFile(std::move(file), now, usable);
        if (usable) {
            logDiagnostic("Quellmark: the local mirror could not be used; continuing from the journal file.");
            return start;
        }
    }
    auto fresh = std::make_shared<const Journal>(freshJournal(now));
    if (!isJsonText(*mirror)) {
        (void)saveJournal(fresh);
    }
    return {*fresh, std::nullopt, std::nullopt, {}};
}

Journal openStartupJournal(JournalStore& store)
{
    StartupJournal start = store.loadJournal();
    if (start.asReadBackup) {
        // Before the first save replaces what was read.
        store.preserveAsRead(*start.asReadBackup, start.droppedDescription);
    }
    // Once at start, not through the commit (the start-up journal is already normalised).
    (void)store.saveJournal(std::make_shared<const Journal>(start.journal));
    if (start.preMigration) {
        (void)store.safetyBackup(*start.preMigration, store.appVersion() + "-premigration");
    }
    return std::move(start.journal);
}

} // namespace qm
