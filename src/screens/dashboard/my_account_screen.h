#pragma once
// The My Account page (screen `account`): for now its header.

#include "app/app_services.h"
#include "app/screen_props.h"

#include <QWidget>

namespace qm {

class MyAccountScreen : public QWidget
{
    Q_OBJECT
public:
    MyAccountScreen(JournalActions actions, AppServices& services, QWidget* parent = nullptr);
    void setProps(const JournalProps& props);

private:
    JournalActions actions_;
    AppServices& services_;
    JournalProps props_;
};

} // namespace qm
