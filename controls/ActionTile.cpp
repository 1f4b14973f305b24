/*
 * Builds and lays out the controls at the top of the chooser screens: a bar with a close button
 * and search field, a row of action tiles, and a sideways strip of suggested words. The makers
 * create views and the layout functions only set frames, so a screen makes its views once and can
 * lay them out again whenever its size changes. A strip is added first, then configured, which
 * registers its cell class, and only then can `suggestionCell` dequeue from it. The words stay
 * with the screen, which passes them in for each cell.
 */
#include "controls/ActionTile.h"

#include <algorithm>
#include <cmath>

#include "controls/BundleImages.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace controls {

namespace {

    const char* const kSuggestionCell = "suggestionCell";
    // `suggestionCell` finds the label by this tag, so the cell's constructor and that lookup have
    // to use the same value.
    constexpr int kSuggestionLabelTag = 100;
    constexpr double kSuggestionPillHeight = 30;
    constexpr double kSuggestionPadding = 12;
    // The strip's first word lines up with the screen's other content.
    constexpr double kSuggestionStripMargin = 16;

    class SuggestionCell final : public ui::CollectionViewCell {
    public:
        explicit SuggestionCell(ui::DynamicColor wordColor)
        {
            m_label = ui::Label::create();
            m_label->setTextColor(wordColor);
            m_label->setTag(kSuggestionLabelTag);
            m_label->setFont(text::Font::systemFont(14));
            m_label->setTextAlignment(text::TextAlignment::Center);
            contentView().addSubview(m_label);
            layer().setCornerRadius(kSuggestionPillHeight / 2);
            setBackgroundColor(gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93, 0x40));
        }
        void layoutSubviews() override
        {
            // The base layout runs first, so that the label takes the content view's bounds after
            // they are brought up to date.
            ui::CollectionViewCell::layoutSubviews();
            m_label->setFrame(contentView().bounds());
        }
        // A pill: the word with room on both sides, as high as its rounded ends.
        gfx::Size preferredLayoutSize(gfx::Size) const override
        {
            // Rounding up keeps a fractional text width from cutting the word, and the lower bound
            // of 0 covers a label that reports a negative width. A word 41.3 points wide gives 42
            // + 2 x 12 = 66 points.
            double width = std::ceil(std::max(0.0, m_label->intrinsicContentSize().width));
            return { width + 2 * kSuggestionPadding, kSuggestionPillHeight };
        }

    private:
        Ref<ui::Label> m_label;
    };

} // namespace

Ref<ui::Button> makeCloseButton(std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier("btnBack");
    button->setImage(symbolImage("xmark", 24, gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93)));
    // The button owns the callback from here on. It is called without a check, so `action` must
    // not be empty.
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

Ref<ui::Button> makeActionTile(const char* identifier, const char* title, const char* symbol,
    ui::DynamicColor titleColor, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(std::string(title));
    button->setTitleLabelFont(text::Font::systemFont(12));
    button->setTitleColor(titleColor);
    button->setImage(symbolImage(symbol, 22, gfx::Color::fromRGBA8(0x04, 0xD9, 0xDE)));
    button->setImageTitleSpacing(4);
    button->layer().setCornerRadius(12);
    button->setBackgroundColor(gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93, 0x30));
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

namespace {
    // The bar's height, the room around its views, and the close button's side.
    constexpr double kTopBarHeight = 56;
    constexpr double kBarMargin = 8;
    constexpr double kCloseButtonSide = 44;
}

ChooserTopBar makeChooserTopBar(ui::View& root, const char* placeholder, std::function<void()> onClose)
{
    ChooserTopBar bar;
    bar.close = makeCloseButton(std::move(onClose));
    root.addSubview(bar.close);
    // The way out of the chooser it closes, so Escape's too, once a search being edited is left.
    root.setEscapeButton(bar.close);
    bar.search = ui::SearchBar::create();
    bar.search->setAccessibilityIdentifier("searchBar");
    bar.search->setPlaceholder(placeholder);
    root.addSubview(bar.search);
    return bar;
}

// Only the size of `bounds` counts; frames are set from the origin (0, 0) of the parent. At a
// width of 390 the close button is at x 8 and y 6, the search bar starts at 60 and is 322 wide,
// and the returned area begins at y 56.
gfx::Rect layoutChooserTopBar(gfx::Rect bounds, ui::View& close, ui::View& search)
{
    close.setFrame({ kBarMargin, (kTopBarHeight - kCloseButtonSide) / 2, kCloseButtonSide, kCloseButtonSide });
    double searchLeft = kBarMargin * 2 + kCloseButtonSide;
    search.setFrame({ searchLeft, (kTopBarHeight - ui::SearchBar::kHeight) / 2,
        bounds.width() - searchLeft - kBarMargin, ui::SearchBar::kHeight });
    return { 0, kTopBarHeight, bounds.width(), bounds.height() - kTopBarHeight };
}

void layoutActionTiles(const std::vector<ui::View*>& tiles, double width, double height)
{
    constexpr double kTileMargin = 16;
    constexpr double kTileGap = 10;
    constexpr double kTileInset = 8;
    // With no tiles the width below would be divided by zero.
    if (tiles.empty())
        return;
    double count = double(tiles.size());
    // What remains after both margins and the gaps is shared equally. Three tiles in a width of
    // 382 get (382 - 32 - 20) / 3 = 110 points each, at x 16, 136 and 256, which leaves 16 at the
    // right end.
    double tile = (width - 2 * kTileMargin - kTileGap * (count - 1)) / count;
    for (size_t index = 0; index < tiles.size(); ++index)
        tiles[index]->setFrame(
            { kTileMargin + double(index) * (tile + kTileGap), kTileInset, tile, height - 2 * kTileInset });
}

Ref<ui::CollectionView> addSuggestionStripView(ui::View& header)
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    auto strip = ui::CollectionView::create({}, layout);
    strip->setAccessibilityIdentifier("suggestionCollectionView");
    strip->setBackgroundColor(gfx::Color::clear());
    header.addSubview(strip);
    return strip;
}

Ref<ui::Button> addActionTile(ui::View& parent, const char* identifier, const char* title, const char* symbol,
    ui::DynamicColor titleColor, std::function<void()> action)
{
    auto tile = makeActionTile(identifier, title, symbol, std::move(titleColor), std::move(action));
    parent.addSubview(tile);
    return tile;
}

void configureSuggestionStrip(ui::CollectionView& strip, ui::CollectionViewDataSource* dataSource,
    ui::CollectionViewDelegate* delegate, ui::DynamicColor wordColor)
{
    strip.setScrollEnabled(true);
    strip.setPagingEnabled(false);
    strip.setContentInset({});
    // The cell has to be registered before the data source is set and asks for it. The colour is
    // copied into the factory, so a different word colour needs a new registration.
    strip.registerCell(kSuggestionCell, [wordColor] { return base::makeRef<SuggestionCell>(wordColor); });
    strip.setDataSource(dataSource);
    strip.setDelegate(delegate);
    // The sizes apply to a flow layout only; a strip with another layout keeps its own. The
    // estimate serves until a cell reports its preferred size from its word.
    if (auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(&strip.collectionViewLayout())) {
        layout->setEstimatedItemSize({ 30, 30 });
        layout->setMinimumLineSpacing(8);
        layout->setMinimumInteritemSpacing(8);
        layout->setSectionInset({ 0, kSuggestionStripMargin, 0, kSuggestionStripMargin });
    }
}

Ref<ui::CollectionViewCell> suggestionCell(
    ui::CollectionView& strip, ui::IndexPath path, const std::vector<std::string>& words)
{
    auto cell = strip.dequeueReusableCell(kSuggestionCell, path);
    // Set both ways because a reused cell may come back hidden. A path past the end of `words`
    // keeps its old text, which stays out of sight.
    cell->setHidden(path.item >= words.size());
    if (auto* label = dynamic_cast<ui::Label*>(cell->viewWithTag(kSuggestionLabelTag));
        label && path.item < words.size())
        label->setText(words[path.item]);
    return cell;
}

} // namespace controls
