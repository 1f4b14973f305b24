/*
 * Builds a button that fills its container and keeps doing so by autoresizing; the caller gets the
 * same button that the container holds.
 */
#include "editor/AddPhotoButton.h"

#include "photoedit/BundleImages.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

Ref<ui::Button> makeAddPhotoButton(ui::View* container, std::function<void()> onTap)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, container ? container->bounds() : gfx::Rect());
    button->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    button->setImage(photoedit::bundleImageNamed("tap_hand"));
    button->setTitle("  Tap to \n  add photo");
    button->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    button->titleLabel().setLineBreakMode(text::LineBreakMode::WordWrapping);
    // Zero lifts the line limit, so that the title's two lines both show.
    button->titleLabel().setNumberOfLines(0);
    button->setTitleLabelFont(text::Font::systemFont(12));
    button->setAccessibilityIdentifier("btnAddPhoto");
    // onTap is called without a test for an empty function, so it must hold something callable.
    button->addAction([onTap = std::move(onTap)](ui::Control&) { onTap(); }, ui::ControlEvent::TouchUpInside);
    if (container)
        container->addSubview(button);
    return button;
}
