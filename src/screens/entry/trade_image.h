#pragma once
// A trade's image for display: the file in the screenshots folder (through the screenshot store)
// or the inline data URL. A null image when there is none or it cannot be read.

#include "model/records.h"

#include <QImage>

namespace qm {

class ScreenshotStore;

QImage loadTradeImage(const Trade& trade, ScreenshotStore* screenshots);

} // namespace qm
