#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/ScreenBuilders.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

// What the catalogue screens share in their set-up and tear-down.
namespace ui {
class ImageView;
class SearchBar;
class SearchBarDelegate;
class TableView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class View;
} // namespace ui

namespace catalogue_screens {

// Registers Screen on its storyboard (kStoryboardName) under its class name (kClassName), a new screen each
// time it is instantiated.
template<typename Screen> void registerScene()
{
    ui::Storyboard::registerScene(std::string(Screen::kStoryboardName), std::string(Screen::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Screen>()); });
}

using controls::detachList;

// A grid cell showing one aspect-fit image, its content view's subview tagged kImageTag; a subclass lays it out.
class ImageTileCell : public ui::CollectionViewCell {
public:
    static constexpr int kImageTag = 100;
    explicit ImageTileCell(gfx::Rect frame = {});

    ui::ImageView& imageView() const { return *m_image; }

private:
    Ref<ui::ImageView> m_image;
};

// Back on a chooser: one pushed onto the editor's navigation pops, one presented in its own navigation closes
// with it.
void closeChooser(ui::ViewController& chooser, bool pushed);

// A catalogue's search bar reporting to `delegate`: a dark keyboard with a Search key, no background image,
// 17-point text.
void setUpSearchBar(ui::SearchBar&, ui::SearchBarDelegate* delegate);

// The list of tag suggestions under a search field ("tblSearchResult"; its rows' labels tagged 100).
Ref<ui::TableView> makeTagSuggestionTable(gfx::Rect frame);
// Feeds the table and hides its `panel` until there is something to suggest.
void connectTagSuggestions(ui::View& panel, ui::TableView&, ui::TableViewDataSource*, ui::TableViewDelegate*);
// Its row at `path`: the tag in black on white, empty past the end of `tags`.
Ref<ui::TableViewCell> tagSuggestionRow(ui::TableView&, ui::IndexPath, const std::vector<std::string>& tags);

} // namespace catalogue_screens
