/*
 * Builds the styled parts an online screen is put together from: a root view, a header with a back
 * button and a title, a GIF search bar and a waterfall grid. The functions keep no state; each
 * makes a new control and hands it back as a Ref. Of the controls made here only the back button
 * is attached to a parent, so the caller adds the others itself. One screen should pass the same
 * `dark` to its root, button and title, because it picks the ground in the first and the text
 * colour in the other two.
 */
#include "online/OnlineScreenViews.h"

#include "platform/kit/WaterfallLayout.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "shell/NamedColors.h"

namespace onlinemedia {

namespace {

    // The dark screens (the GIF pickers) are dark in both appearances; the others follow the appearance.
    ui::DynamicColor foreground(bool dark)
    {
        if (dark)
            return ui::DynamicColor(gfx::Color::white());
        return shell::NamedColors::app_white().value_or(ui::DynamicColor(gfx::Color::black()));
    }

} // namespace

Ref<ui::View> makeRoot(bool dark)
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    if (dark)
        root->setBackgroundColor(gfx::Color::black());
    else
        ui::DynamicBackground::set(
            *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    return root;
}

Ref<ui::Button> addBackButton(ui::View& root, bool dark, std::function<void()> action)
{
    auto back = ui::Button::create(ui::ButtonType::System, { 8, 8, 72, 36 });
    back->setAccessibilityIdentifier("btnBack");
    back->setTitle(std::string("\u2039 Back"));
    back->setTitleColor(foreground(dark));
    back->setTitleLabelFont(text::Font::systemFont(17));
    // The handler owns the moved action for as long as the button keeps it, so an action holding a
    // strong Ref to the root or the button would form a cycle. An empty action would throw
    // std::bad_function_call on the click.
    back->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(back);
    root.setEscapeButton(back);
    return back;
}

Ref<ui::Label> makeTitleLabel(const std::string& text, bool dark, double width)
{
    // The left edge, 88, is the back button's 8 + 72 plus a gap of 8. Taking 176 off the width
    // leaves the same 88 free on the right, which keeps the text centred on the screen: a width of
    // 400 gives a label 224 wide.
    auto label = ui::Label::create({ 88, 8, width - 176, 36 });
    label->setText(text);
    label->setFont(text::Font::boldSystemFont(17));
    label->setTextAlignment(text::TextAlignment::Center);
    label->setTextColor(foreground(dark));
    label->setAccessibilityIdentifier("lblTitle");
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    return label;
}

Ref<ui::SearchBar> makeGifSearchBar(gfx::Rect frame)
{
    auto bar = ui::SearchBar::create(frame);
    // The GIF pickers are dark in either appearance: the field, its hint and its magnifier are light on black, never
    // the light appearance's dark grey that vanishes there.
    auto& field = bar->searchTextField();
    field.setTextColor(ui::DynamicColor(gfx::Color::white()));
    auto hint = ui::DynamicColor(gfx::Color(1, 1, 1, 0.5));
    field.setPlaceholderColor(hint);
    bar->setMagnifierColor(hint);
    // The dynamic background goes before the fixed colour is set, so the field is left with one
    // translucent white instead of a ground that follows the appearance.
    ui::DynamicBackground::clear(field);
    field.setBackgroundColor(gfx::Color(1, 1, 1, 0.14));
    bar->setAccessibilityIdentifier("gifSearchBar");
    bar->setPlaceholder("Search GIFs");
    bar->traits().keyboardAppearance = ui::KeyboardAppearance::Dark;
    bar->traits().returnKeyType = ui::ReturnKeyType::Search;
    bar->traits().autocapitalization = ui::TextAutocapitalization::None;
    bar->setBackgroundImage(Ref<gfx::Image>());
    bar->searchTextField().setFont(text::Font::systemFont(17));
    bar->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    return bar;
}

Ref<ui::CollectionView> makeWaterfallGrid(
    gfx::Rect frame, const std::string& identifier, double top, double side, double bottom)
{
    auto layout = kit::WaterfallLayout::create();
    layout->setMinimumColumnSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    // Insets run top, left, bottom, right, so `side` serves both edges.
    layout->setSectionInset({ top, side, bottom, side });
    auto grid = ui::CollectionView::create(frame, layout);
    grid->setAccessibilityIdentifier(identifier);
    // Clear, so that the ground of the view behind shows between the items.
    grid->setBackgroundColor(gfx::Color::clear());
    grid->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    grid->setKeyboardDismissMode(ui::KeyboardDismissMode::OnDrag);
    return grid;
}

} // namespace onlinemedia
