#pragma once
// The chart image a trader attaches on the Log Trade form: which picked files are accepted and
// how an accepted one becomes the data URL the trade carries until the screenshot store moves it
// into its own file.

#include "app/ui/dialogs.h"
#include "shell/desktop_services.h"

#include <optional>
#include <string>

namespace qm {

// The largest image accepted, in bytes (exactly this size is still accepted).
inline constexpr std::size_t kMaxScreenshotBytes = 2 * 1024 * 1024;

// What the file chooser offers.
AcceptedTypes screenshotChooserTypes();

struct ScreenshotResult {
    std::optional<ui::AlertOptions> refusal; // shown when the file is refused
    std::string name;                        // empty when nothing is attached
    std::string dataUrl;
};

// Nothing picked clears the attachment; a refused file clears it too and says why.
ScreenshotResult attachScreenshot(const std::optional<ChosenFile>& file);

} // namespace qm
