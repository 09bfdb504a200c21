#pragma once
// What the Data & Backups tab may ask of the journal store, the screenshot store and the desktop,
// bound by the root. The functions marked "worker" only read the data folder and may run on a
// thread of their own; every other one runs on the interface thread.

#include "store/data_health.h"
#include "store/expected.h"
#include "store/journal_store.h"
#include "store/restore.h"
#include "store/screenshot_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct DataBackupActions {
    std::function<StoreStatus()> status;
    // The size of the local mirror's text in bytes; none when it cannot be read.
    std::function<std::optional<std::uint64_t>()> mirrorSize;
    std::function<StorageUsage()> storageUsage; // worker
    // A backup of the current journal labelled with the application version; its file name.
    std::function<Expected<std::string>()> createBackup;
    std::function<Expected<void>()> openDataFolder;
    std::function<Expected<void>(const std::string&)> copyText;
    // Delivers the full backup; its length in characters, none when it was not delivered.
    std::function<std::optional<std::size_t>()> exportFullBackup;
    // Delivers every trade of every account as CSV; false when it was not delivered.
    std::function<bool()> exportTradesCsv;
    // The restore flows with their questions and toasts.
    std::function<void()> restoreFromFile;
    std::function<void(const std::string& name)> restoreAutomaticBackup;
    std::function<std::vector<AutomaticBackup>()> listAutomaticBackups; // worker
    // The safety backup before a reset and the fresh journal, or why there is none.
    std::function<ResetPreparation()> prepareReset;

    std::function<bool()> fileImagesAvailable;
    std::function<ScreenshotHealth(const Journal&, std::optional<std::uint64_t> screenshotsBytes)>
        checkScreenshotHealth;                                            // worker
    std::function<UnusedScreenshots(const Journal&)> scanUnusedScreenshots; // worker
    std::function<int(const UnusedScreenshots&)> moveUnusedScreenshots;
    // Delivers the health report; false when it was not delivered.
    std::function<bool(const ScreenshotHealth&)> exportHealthReport;
    // The same report as a PDF on the locale's paper; false when it was not delivered.
    std::function<bool(const ScreenshotHealth&)> exportHealthReportPdf;
};

} // namespace qm
