#pragma once
// The operating-system services the interface uses beyond the data folder: opening the data
// folder and product web pages, the clipboard, the file chooser and handing a generated file to
// the trader. An interface so that tests can stand in for the system dialogs.

#include "store/expected.h"
#include "store/file_access.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace qm {

// The product website; "open link" opens pages under this origin only.
inline constexpr std::string_view kProductWebsite = "https://quellmark.app";

struct ChosenFile {
    std::string name; // the file name without its folder
    Bytes content;
    // The trader chose the file but it could not be read: no content, and its size as the
    // folder lists it.
    bool unreadable = false;
    std::uint64_t listedSize = 0;

    std::string text() const { return std::string(content.begin(), content.end()); }
    std::uint64_t size() const { return unreadable ? listedSize : content.size(); }
};

// What a chooser accepts: extensions (".csv") and content types ("application/json", "image/*").
using AcceptedTypes = std::vector<std::string>;

class DesktopServices
{
public:
    virtual ~DesktopServices() = default;
    // Shows a folder in the system file manager.
    virtual Expected<void> openFolder(const std::string& absolutePath) = 0;
    // Opens a page of the product website in the system browser; anything else is refused.
    virtual Expected<void> openLink(const std::string& url) = 0;
    virtual Expected<void> copyText(const std::string& text) = 0;
    // The file the trader picked, or nothing when cancelled or unreadable.
    virtual std::optional<ChosenFile> chooseFile(const AcceptedTypes& accepted) = 0;
    // Offers the content under the given name; fails when the trader cancels or the write fails.
    virtual Expected<void> deliverFile(const std::string& fileName, std::string_view content,
                                       const std::string& contentType) = 0;
};

// Whether a link that asks for a new window goes to the system's handler: http, https, mailto, tel.
bool opensExternally(const QString& url);
// Whether the URL is a page of the product website (any path under its https origin).
bool isProductWebsitePage(const QString& url);

// The desktop's own services; dialogs are shown over `window`.
class SystemDesktopServices final : public DesktopServices
{
public:
    explicit SystemDesktopServices(QWidget* window = nullptr) : window_(window) {}
    void setWindow(QWidget* window) { window_ = window; }

    Expected<void> openFolder(const std::string& absolutePath) override;
    Expected<void> openLink(const std::string& url) override;
    Expected<void> copyText(const std::string& text) override;
    std::optional<ChosenFile> chooseFile(const AcceptedTypes& accepted) override;
    Expected<void> deliverFile(const std::string& fileName, std::string_view content,
                               const std::string& contentType) override;

private:
    QWidget* window_;
};

// The chooser's name filter for accepted types (".json", "image/*" -> "*.png *.jpg ...").
QString nameFilterFor(const AcceptedTypes& accepted);

} // namespace qm
