/*
 * Assembles the root view and header bar of a collage list screen in code and works out the room
 * left for its list. A screen makes the root first, hangs the bar on it, then asks for the list
 * frame when it is laid out. Named colours fall back to the system's dynamic ones when they have
 * no value.
 */
#include "catalogues/screens/LMCollageListParts.h"

#include <algorithm>

#include "platform/text/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "shell/NamedColors.h"

namespace collage_lists {

namespace {

    ui::DynamicColor textColor()
    {
        return shell::NamedColors::textWhite().value_or(ui::DynamicColor::label());
    }

} // namespace

Ref<ui::View> makeScreenRoot()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    return root;
}

Ref<ui::Label> addHeaderBar(ui::View& root, const std::string& title, std::function<void()> onBack)
{
    double width = root.bounds().width();
    auto back = ui::Button::create(ui::ButtonType::System, { 4, 4, 44, 42 });
    back->setAccessibilityIdentifier("btnBack");
    back->setTitle(std::string("‹"));
    back->setTitleColor(textColor());
    back->setTitleLabelFont(text::Font::systemFont(30));
    // The button's action owns the callback, so whatever the callback captures must still be alive
    // when the button is tapped.
    back->addAction([onBack = std::move(onBack)](ui::Control&) { onBack(); }, ui::ControlEvent::TouchUpInside);
    root.setEscapeButton(back);
    root.addSubview(back);
    // Taking 112 off the width leaves 56 points free on both sides, which centres the title in the
    // bar: a root 320 wide gives a label 208 wide.
    auto label = ui::Label::create({ 56, 4, width - 112, 42 });
    label->setAccessibilityIdentifier("lblTitle");
    label->setText(title);
    label->setFont(text::Font::boldSystemFont(18));
    label->setTextColor(textColor());
    label->setTextAlignment(text::TextAlignment::Center);
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root.addSubview(label);
    return label;
}

gfx::Rect listFrame(gfx::Rect bounds, double top)
{
    // The origin of `bounds` is ignored. With `top` at 50, a 320 by 480 screen gives a list 430
    // high, and one only 30 high gives 0 instead of -20.
    return { 0, top, bounds.width(), std::max(0.0, bounds.height() - top) };
}

} // namespace collage_lists
