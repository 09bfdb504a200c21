/*
 * Carries out the desktop requests through Qt: folders and links go to the system's handlers, text
 * to the clipboard, and files pass through the open and save dialogs. Failures come back as values
 * with a message for the caller to show. The free functions hold the rules apart from the system
 * calls: openLink depends on isProductWebsitePage, and chooseFile on nameFilterFor.
 */
#include "shell/desktop_services.h"

#include <algorithm>

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace qm {

// Goes by the scheme alone, in any letter case; a relative address has no scheme and gives false.
bool opensExternally(const QString& url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

bool isProductWebsitePage(const QString& url)
{
    const QUrl parsed(url);
    const QUrl site(
        QString::fromUtf8(kProductWebsite.data(), static_cast<qsizetype>(kProductWebsite.size())));
    // port(443) returns 443 when the URL names no port, so an explicit ":443" matches and ":8443"
    // does not. An address carrying a user name or password is refused even on the right host.
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") &&
           parsed.host().compare(site.host(), Qt::CaseInsensitive) == 0 && parsed.port(443) == 443 &&
           parsed.userInfo().isEmpty();
}

Expected<void> SystemDesktopServices::openFolder(const std::string& absolutePath)
{
    const QString path = QString::fromStdString(absolutePath);
    // Checked first so that a missing folder, or a path to a file, gets its own message instead of
    // the file manager's failure.
    if (!QFileInfo(path).isDir()) {
        return Failure{"The folder does not exist: " + absolutePath};
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        return Failure{"The system file manager could not be opened."};
    }
    return {};
}

Expected<void> SystemDesktopServices::openLink(const std::string& url)
{
    const QString text = QString::fromStdString(url);
    if (!isProductWebsitePage(text)) {
        return Failure{"Only pages of the product website can be opened."};
    }
    if (!QDesktopServices::openUrl(QUrl(text))) {
        return Failure{"The system browser could not be opened."};
    }
    return {};
}

Expected<void> SystemDesktopServices::copyText(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return Failure{"The clipboard is not available."};
    }
    clipboard->setText(QString::fromStdString(text));
    return {};
}

// Types it does not know, such as "text/csv", add no pattern. {".CSV", "application/json"} becomes
// "Accepted files (*.csv *.json);;All files (*)".
QString nameFilterFor(const AcceptedTypes& accepted)
{
    QStringList patterns;
    for (const std::string& type : accepted) {
        const QString t = QString::fromStdString(type).toLower();
        if (t.startsWith('.')) {
            patterns << QStringLiteral("*") + t;
        } else if (t == QLatin1String("image/*")) {
            patterns << QStringLiteral("*.png") << QStringLiteral("*.jpg") << QStringLiteral("*.jpeg")
                     << QStringLiteral("*.webp") << QStringLiteral("*.heic") << QStringLiteral("*.heif")
                     << QStringLiteral("*.gif") << QStringLiteral("*.bmp");
        } else if (t == QLatin1String("application/json")) {
            patterns << QStringLiteral("*.json");
        }
    }
    // ".json" and "application/json" both yield "*.json"; it is listed once.
    patterns.removeDuplicates();
    if (patterns.isEmpty()) {
        return QStringLiteral("All files (*)");
    }
    return QStringLiteral("Accepted files (%1);;All files (*)").arg(patterns.join(' '));
}

std::optional<ChosenFile> SystemDesktopServices::chooseFile(const AcceptedTypes& accepted)
{
    const QString path = QFileDialog::getOpenFileName(window_, QString(), QString(), nameFilterFor(accepted));
    // Only a cancelled dialog returns nothing. A file that was picked but cannot be read comes
    // back with `unreadable` set, so the caller can tell the two apart.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    ChosenFile chosen;
    chosen.name = QFileInfo(path).fileName().toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        chosen.unreadable = true; // the caller says so in its own words
        // Raised to at least 0 before the cast, since a negative size would turn into a huge
        // unsigned one.
        chosen.listedSize = static_cast<std::uint64_t>(std::max<qint64>(QFileInfo(path).size(), 0));
        return chosen;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own and may return part of the file, so the error state
    // decides whether the bytes are kept.
    if (file.error() != QFileDevice::NoError) {
        chosen.unreadable = true;
        chosen.listedSize = static_cast<std::uint64_t>(std::max<qint64>(QFileInfo(path).size(), 0));
        return chosen;
    }
    chosen.content.assign(bytes.begin(), bytes.end());
    return chosen;
}

Expected<void> SystemDesktopServices::deliverFile(const std::string& fileName, std::string_view content,
                                                  const std::string& contentType)
{
    (void)contentType; // the save dialog goes by the file name's extension
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    // The generated name is only a suggestion; the trader may change both folder and name in the
    // dialog.
    const QString suggested = QDir(folder).filePath(QString::fromStdString(fileName));
    const QString target = QFileDialog::getSaveFileName(window_, QString(), suggested);
    if (target.isEmpty()) {
        // Cancelling is reported as a Failure like a write error, and this text is what
        // distinguishes it.
        return Failure{"cancelled"};
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return Failure{file.errorString().toStdString()};
    }
    const auto size = static_cast<qint64>(content.size());
    // QFile buffers its writes, so a full disk may show up only at the flush; both steps must
    // succeed.
    if (file.write(content.data(), size) != size || !file.flush()) {
        return Failure{file.errorString().toStdString()};
    }
    return {};
}

} // namespace qm
