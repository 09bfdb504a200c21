#pragma once
// Drawing the style sheet cannot do: the tick of a check box (an emerald box with a dark tick when
// ticked, an empty grey-rimmed box when not, so the two never look alike) and no dotted focus
// frame inside buttons, whose border shows the focus instead.

namespace qm::ui {

// Makes the application draw its controls this way; later calls do nothing.
void installControlStyle();

} // namespace qm::ui
