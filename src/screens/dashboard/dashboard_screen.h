#pragma once
// The dashboard (first screen). For now: its header and the account's headline figures.

#include "app/app_services.h"
#include "app/screen_props.h"

#include <QWidget>

#include <array>

namespace qm {

namespace ui {
class PageHeader;
class StatTile;
} // namespace ui

class DashboardScreen : public QWidget
{
    Q_OBJECT
public:
    DashboardScreen(DashboardActions actions, AppServices& services, QWidget* parent = nullptr);
    void setProps(const DashboardProps& props);

private:
    DashboardActions actions_;
    AppServices& services_;
    ui::PageHeader* header_;
    std::array<ui::StatTile*, 7> tiles_{};
};

} // namespace qm
