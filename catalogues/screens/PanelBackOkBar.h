#pragma once

#include <functional>

namespace ui {
class View;
}

namespace catalogue_panels {

// The top line of the catalogue's bottom panels, added to the root: "Back" at the left and "OK" at the right
// (kept at the right edge when the panel widens), each calling its action.
void addBackAndOKButtons(ui::View& root, std::function<void()> back, std::function<void()> ok);

} // namespace catalogue_panels
