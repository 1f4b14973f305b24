#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/window/Screen.h"

namespace text {
class Font;
}

namespace ui {
class CollectionView;
class View;
class ViewController;
}

namespace shell {

// Small view, screen and application operations every subsystem shares. Main thread.

// The direction of a nudge; the raw values are stored.
enum class LMNudgeDirection {
    left = 0,
    right = 1,
    up = 2,
    down = 3,
};

// Moves the view's centre by `step` points.
void nudge(ui::View&, LMNudgeDirection, double step);

// Makes a centred, multi-line label with the text the collection view's background (semibold system
// font of 18 points, the named colour "app_white").
void setEmptyMessage(ui::CollectionView&, std::string_view message);

// On a pad over the current context with a cross-dissolve, on a phone with the automatic style; animated.
void presentAdaptively(ui::ViewController& presenter, Ref<ui::ViewController>);
// Shows a web page for the screen; text that is no web address does nothing. This platform has no in-app
// browser, so the page opens in the user's browser.
void openInSafari(ui::ViewController&, std::string_view url);
// Closes the chain of screens presented above the screen from the top down, then the screen itself when it
// was presented.
void dismissAll(ui::ViewController&, bool animated);

// The face name of the font's descriptor, else its PostScript name; fonts made by name (all of them here)
// have no face attribute, so it is the PostScript name ("Anton-Regular") that the font panels show.
std::string_view faceName(const text::Font&);

// Of the application's first window: zero insets and portrait when there is none.
gfx::EdgeInsets applicationSafeAreaInsets();
ui::InterfaceOrientation currentInterfaceOrientation();

} // namespace shell
