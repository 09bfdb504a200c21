/*
 * Turns a trade's stored screenshot into a QImage, with both sources, a named file and an inline
 * URL, going through the same data URL decoder. Failures come back as a null image.
 */
#include "screens/entry/trade_image.h"

#include "store/screenshot_store.h"

namespace qm {

namespace {

QImage decode(std::string_view dataUrl)
{
    const std::optional<InlineImage> inlineImage = decodeInlineImage(dataUrl);
    if (!inlineImage) {
        return {};
    }
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(inlineImage->bytes.data()),
                       static_cast<int>(inlineImage->bytes.size()));
    return image;
}

} // namespace

QImage loadTradeImage(const Trade& trade, ScreenshotStore* screenshots)
{
    // A file name decides the outcome alone: if it cannot be loaded, the inline URL is not tried.
    if (trade.screenshotFile && !trade.screenshotFile->empty()) {
        // Only plain names inside the screenshots folder are ever read.
        if (!screenshots || !isSafeImageName(*trade.screenshotFile)) {
            return {};
        }
        const std::optional<std::string> dataUrl = screenshots->imageAsDataUrl(*trade.screenshotFile);
        return dataUrl ? decode(*dataUrl) : QImage();
    }
    if (trade.screenshotUrl.starts_with("data:image/")) {
        return decode(trade.screenshotUrl);
    }
    return {};
}

} // namespace qm
