#pragma once
// The Data & Backups tab's operations bound to the root: its store, screenshot store, desktop,
// dialogs and toasts, and its commit for the restores.

#include "app/screen_api/data_actions.h"

namespace qm {

class AppRoot;

DataBackupActions dataBackupActions(AppRoot& root);

} // namespace qm
