/*
 * Holds the small pieces that catalogue screens share: an image tile cell, closing a chooser, the
 * look of the search bar and the list of tag suggestions. For the suggestions, the table is made
 * first, which registers its cell, then connected to its panel and sources, and each row is filled
 * from the caller's tags.
 */
#include "catalogues/screens/CatalogueScreenSupport.h"

#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicColor.h"

namespace catalogue_screens {

namespace {

    // Registering and dequeuing must use the same identifier, so both take it from here.
    constexpr const char* kSuggestionCell = "itemCell";

} // namespace

ImageTileCell::ImageTileCell(gfx::Rect frame)
    : ui::CollectionViewCell(frame)
    , m_image(ui::ImageView::create())
{
    m_image->setTag(kImageTag);
    m_image->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView().addSubview(m_image);
}

// `pushed` must tell how the chooser was shown: a pushed one is popped off the stack, otherwise
// the navigation controller itself is dismissed. Without a navigation controller nothing happens.
void closeChooser(ui::ViewController& chooser, bool pushed)
{
    auto* navigation = chooser.navigationController();
    if (!navigation)
        return;
    if (pushed)
        navigation->popViewController(true);
    else
        navigation->dismiss(true);
}

void setUpSearchBar(ui::SearchBar& bar, ui::SearchBarDelegate* delegate)
{
    bar.setDelegate(delegate);
    bar.traits().keyboardAppearance = ui::KeyboardAppearance::Dark;
    bar.traits().returnKeyType = ui::ReturnKeyType::Search;
    // This passes an optional that holds a null image, which is a different argument from an empty
    // optional.
    bar.setBackgroundImage(std::optional<Ref<gfx::Image>>(Ref<gfx::Image>()));
    bar.searchTextField().setFont(text::Font::systemFont(17));
}

void connectTagSuggestions(
    ui::View& panel, ui::TableView& table, ui::TableViewDataSource* dataSource, ui::TableViewDelegate* delegate)
{
    panel.setHidden(true);
    table.setDataSource(dataSource);
    table.setDelegate(delegate);
    table.setTableFooterView(ui::View::create(gfx::Rect {}));
}

Ref<ui::TableView> makeTagSuggestionTable(gfx::Rect frame)
{
    auto table = ui::TableView::create(frame);
    table->setAccessibilityIdentifier("tblSearchResult");
    table->registerCell(kSuggestionCell, [] {
        auto cell = base::makeRef<ui::TableViewCell>();
        cell->textLabel().setTag(100);
        return cell;
    });
    return table;
}

// The table must come from makeTagSuggestionTable, which registers the cell. A row past the end,
// such as row 3 of 3 tags, gets empty text, which also clears what a reused cell showed before.
Ref<ui::TableViewCell> tagSuggestionRow(ui::TableView& table, ui::IndexPath path, const std::vector<std::string>& tags)
{
    auto cell = table.dequeueReusableCell(kSuggestionCell, path);
    cell->contentView().setBackgroundColor(gfx::Color::white());
    auto& label = cell->textLabel();
    label.setTextColor(ui::DynamicColor(gfx::Color::black()));
    label.setText(path.row() < tags.size() ? tags[path.row()] : std::string());
    return cell;
}

} // namespace catalogue_screens
