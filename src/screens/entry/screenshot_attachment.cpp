/*
 * Turns a picked file into either a data URL or a refusal. attachScreenshot() tests the type
 * first, then the size, then whether the file could be read, and the first failed test returns its
 * own alert with the name and data URL left empty. The type is taken from the end of the file name
 * alone, not from the content.
 */
#include "screens/entry/screenshot_attachment.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace qm {

namespace {

// Extension and the type the image is read as (what a system would report for the file).
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kImageTypes{{
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".heic", "image/heic"},
    {".heif", "image/heif"},
    {".gif", "image/gif"},
    {".bmp", "image/bmp"},
}};

std::optional<std::string_view> imageTypeOf(const std::string& name)
{
    const std::string lower = QString::fromStdString(name).toLower().toStdString();
    for (const auto& [extension, type] : kImageTypes) {
        // The length test must come first: for "a.b" and ".jpeg" the unsigned 3 - 5 would wrap to
        // a huge offset and substr would throw.
        if (lower.size() >= extension.size() &&
            std::string_view(lower).substr(lower.size() - extension.size()) == extension) {
            return type;
        }
    }
    return std::nullopt;
}

ScreenshotResult refused(QString title, QString message)
{
    ScreenshotResult r;
    r.refusal = ui::AlertOptions{std::move(title), std::move(message), ui::DialogTone::Warning};
    return r;
}

} // namespace

AcceptedTypes screenshotChooserTypes()
{
    return {".png", ".jpeg", ".jpg", ".webp", ".heic", ".heif", ".gif", ".bmp", "image/*"};
}

ScreenshotResult attachScreenshot(const std::optional<ChosenFile>& file)
{
    if (!file) {
        return {};
    }
    const std::optional<std::string_view> type = imageTypeOf(file->name);
    if (!type) {
        return refused(QStringLiteral("Unsupported file type"),
                       QStringLiteral("Please upload PNG, JPG/JPEG, WebP, HEIC/HEIF, GIF, or BMP."));
    }
    if (file->size() > kMaxScreenshotBytes) {
        return refused(QStringLiteral("Image too large"),
                       QStringLiteral("Please upload an image smaller than 2MB."));
    }
    if (file->unreadable) {
        return refused(QStringLiteral("Could not read file"),
                       QStringLiteral("Could not read this screenshot. Try another image."));
    }
    const QByteArray bytes(reinterpret_cast<const char*>(file->content.data()),
                           static_cast<qsizetype>(file->content.size()));
    ScreenshotResult r;
    r.name = file->name;
    // Base64 writes 4 characters for each 3 bytes or part of them, so an image of the full
    // 2,097,152 bytes adds 2,796,204 characters to the trade.
    r.dataUrl = "data:" + std::string(*type) + ";base64," + bytes.toBase64().toStdString();
    return r;
}

} // namespace qm
