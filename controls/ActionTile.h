#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/ScreenBuilders.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {
class Button;
class CollectionView;
class CollectionViewCell;
class CollectionViewDataSource;
class CollectionViewDelegate;
class SearchBar;
class View;
} // namespace ui

namespace controls {

// A tile of the strips above the photo chooser's and the sticker catalogue's lists (Photos, Camera, Magic AI,
// ...): a rounded grey tile with a tinted symbol and a small title, calling `action` when tapped.
Ref<ui::Button> makeActionTile(const char* identifier, const char* title, const char* symbol,
    ui::DynamicColor titleColor, std::function<void()> action);

// The same tile added to `parent`, calling the member `action` of `screen` while the screen lives.
Ref<ui::Button> addActionTile(ui::View& parent, const char* identifier, const char* title, const char* symbol,
    ui::DynamicColor titleColor, std::function<void()> action);
template<class Screen>
Ref<ui::Button> addActionTile(ui::View& parent, Screen& screen, void (Screen::*action)(), const char* identifier,
    const char* title, const char* symbol, ui::DynamicColor titleColor)
{
    return addActionTile(parent, identifier, title, symbol, titleColor, weakCall(screen, action));
}

// The grey close button ("xmark") at the top left of the same screens, with the identifier "btnBack".
Ref<ui::Button> makeCloseButton(std::function<void()> action);

// The bar across the top of the same screens: the close button at the left, the search bar beside it.
struct ChooserTopBar {
    Ref<ui::Button> close;
    Ref<ui::SearchBar> search;
};
// Makes the bar and adds both of its views to `root`.
ChooserTopBar makeChooserTopBar(ui::View& root, const char* placeholder, std::function<void()> onClose);
// Lays the bar out across the top of `bounds` and returns the area below it.
gfx::Rect layoutChooserTopBar(gfx::Rect bounds, ui::View& close, ui::View& search);

// Lays the action tiles out in one row across `width`, `height` high, with even gaps between them.
void layoutActionTiles(const std::vector<ui::View*>& tiles, double width, double height);

// A sideways strip for the suggested words, added to `header`; the screen configures and places it.
Ref<ui::CollectionView> addSuggestionStripView(ui::View& header);

// The strip of suggested words under the same screens' search bars: scrolling sideways, cells sized by their
// words, fed and told of taps by the screen. Registers the strip's word cell, its word in `wordColor` (the
// appearance's text colour unless the screen's ground stays dark).
void configureSuggestionStrip(ui::CollectionView&, ui::CollectionViewDataSource*, ui::CollectionViewDelegate*,
    ui::DynamicColor wordColor = ui::DynamicColor::label());
// The strip's cell at the path: a rounded cell whose label (tag 100) shows the word, hidden past the words.
Ref<ui::CollectionViewCell> suggestionCell(ui::CollectionView&, ui::IndexPath, const std::vector<std::string>& words);

} // namespace controls
