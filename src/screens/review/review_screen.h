#pragma once
// The Review page (screen `review`): for now its header.

#include "app/app_services.h"
#include "app/screen_props.h"

#include <QWidget>

namespace qm {

class ReviewScreen : public QWidget
{
    Q_OBJECT
public:
    ReviewScreen(ReviewActions actions, AppServices& services, QWidget* parent = nullptr);
    void setProps(const ReviewProps& props);

private:
    ReviewActions actions_;
    AppServices& services_;
    ReviewProps props_;
};

} // namespace qm
