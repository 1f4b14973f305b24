/*
 * Builds the small buttons and the strip settings that picture and sticker screens share. The two
 * button makers return a finished button that owns the action given to it, and the strip function
 * only configures a collection view its caller already has.
 */
#include "shell/screens/ActionTile.h"

#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/screens/SymbolImages.h"

namespace shell::screens {

// The button keeps the action for as long as it lives, so an action that strongly holds the screen
// owning the button would keep both alive. It must hold a callable: calling an empty std::function
// throws.
Ref<ui::Button> makeCloseButton(std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier("btnBack");
    button->setImage(symbolImage("xmark", 24, gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93)));
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

Ref<ui::Button> makeActionTile(const char* identifier, const char* title, const char* symbol,
    ui::DynamicColor titleColor, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(identifier);
    // Builds a std::string from the pointer, so the title must not be null.
    button->setTitle(std::string(title));
    button->setTitleLabelFont(text::Font::systemFont(12));
    button->setTitleColor(titleColor);
    button->setImage(symbolImage(symbol, 22, gfx::Color::fromRGBA8(0x04, 0xD9, 0xDE)));
    button->setImageTitleSpacing(4);
    button->layer().setCornerRadius(12);
    // The last component is the alpha: 0x30 is 48 of 255, about 19 percent, so the background
    // shows through the grey.
    button->setBackgroundColor(gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93, 0x30));
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

void configureSuggestionStrip(
    ui::CollectionView& strip, ui::CollectionViewDataSource* dataSource, ui::CollectionViewDelegate* delegate)
{
    strip.setScrollEnabled(true);
    strip.setPagingEnabled(false);
    strip.setContentInset({});
    strip.setDataSource(dataSource);
    strip.setDelegate(delegate);
    // The spacing applies to a flow layout only. With any other layout the cast gives null and
    // that layout keeps its own settings.
    if (auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(&strip.collectionViewLayout())) {
        // An estimate for items not yet measured, not a fixed item size.
        layout->setEstimatedItemSize({ 30, 30 });
        layout->setMinimumLineSpacing(8);
        layout->setMinimumInteritemSpacing(8);
    }
}

} // namespace shell::screens
