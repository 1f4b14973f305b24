#pragma once

namespace ui {

// How a presented screen is shown. Raw values are the platform's. Full screen and current context take the
// presenter's view off screen for as long as the presentation lasts, so the presenter disappears and
// reappears (appearance callbacks); every other style leaves it on screen and silent. Automatic and the
// sheet styles cover the window but keep the presenter, as sheets do. On a phone a popover adapts to full
// screen unless its delegate asks for None.
enum class ModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Popover = 7,
    None = -1,
    Automatic = -2,
};

// How a presentation moves on and off screen. Raw values are the platform's; flip and curl are shown as a
// cross dissolve.
enum class ModalTransitionStyle {
    CoverVertical = 0,
    FlipHorizontal = 1,
    CrossDissolve = 2,
    PartialCurl = 3,
};

} // namespace ui
