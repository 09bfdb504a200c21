#pragma once
// The navigation sidebar: product header, the screens, the active account card with its
// switcher, and the local-mode footer with the Settings button.

#include <QFrame>

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qm {

class AppRoot;

class Sidebar : public QFrame
{
    Q_OBJECT
public:
    explicit Sidebar(AppRoot& root, QWidget* parent = nullptr);
    // Redraws from the root's journal and state.
    void refresh();
    // The footer follows the journal store's status: the file write fails in the background.
    void refreshStorage();

private:
    void rebuildSwitcher();

    AppRoot& root_;
    std::array<QPushButton*, 6> screenButtons_{};
    QPushButton* settingsEntry_;
    QPushButton* switcherToggle_;
    QLabel* accountName_;
    QLabel* accountType_;
    QWidget* switcher_;
    QScrollArea* switcherScroll_;
    QVBoxLayout* switcherLayout_;
    QLabel* riskLine_;
    QLabel* storageDot_;
    QLabel* storageTitle_;
    QLabel* storageLine_;
    QPushButton* storageDetails_;
};

} // namespace qm
