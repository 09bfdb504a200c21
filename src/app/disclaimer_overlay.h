#pragma once
// The first-start disclaimer: shown over everything until the trader agrees.

#include "app/ui/card_layer.h"

#include <functional>

namespace qm {

class DisclaimerOverlay : public ui::CardLayer
{
    Q_OBJECT
public:
    DisclaimerOverlay(QWidget* host, std::function<void()> accept);
};

} // namespace qm
