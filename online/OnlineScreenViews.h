#pragma once

#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"

namespace ui {
class Button;
class CollectionView;
class Label;
class SearchBar;
class View;
}

// The pieces the online screens build their views from (their storyboard scenes, in code). Main thread.
namespace onlinemedia {

inline constexpr double kHeaderHeight = 52;

// The screen's root view, the size of the main screen, in `background`.
Ref<ui::View> makeRoot(bool dark);
// A back chevron at the header's left of the screen's `root`, running `action`; Escape goes back as it does, once a
// search being edited on the screen is left.
Ref<ui::Button> addBackButton(ui::View& root, bool dark, std::function<void()> action);
Ref<ui::Label> makeTitleLabel(const std::string& text, bool dark, double width);
// The GIF pickers' search bar: dark keyboard, search key, no capitalisation, no background, 17 points.
Ref<ui::SearchBar> makeGifSearchBar(gfx::Rect frame);
// A grid under a waterfall layout with 10 points between columns and items and the section insets given.
Ref<ui::CollectionView> makeWaterfallGrid(
    gfx::Rect frame, const std::string& identifier, double top, double side, double bottom);

} // namespace onlinemedia
