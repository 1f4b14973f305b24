/*
 * Makes the buttons, labels and drawn symbols that screens share. A symbol goes from its name to
 * SVG markup, then to a picture rendered at three pixels per point, then to a button's image.
 * Label text and symbol tint take the named colour app_white, and fall back to the system label
 * colour when that name yields nothing. The tap helpers wrap a plain function in a control action,
 * so whatever the function captures lives as long as the control holds that action.
 */
#include "controls/ScreenBuilders.h"

#include <span>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "shell/NamedColors.h"

namespace controls {

namespace {

    // Gives only the inside of the drawing; drawnSymbolImage adds the svg element around it. A new
    // symbol has to be drawn in that element's 24 by 24 view box.
    std::string symbolPath(std::string_view name)
    {
        if (name == "plus")
            return R"(<path d="M12 4v16M4 12h16" stroke="#000" stroke-width="2.2" stroke-linecap="round" fill="none"/>)";
        // Both hearts share one outline and differ only in the fill, so the path is spliced around
        // that value.
        if (name == "heart" || name == "heart.fill") {
            std::string fill = name == "heart" ? "none" : "#000";
            return R"(<path d="M12 20s-7-4.4-7-10a4 4 0 0 1 7-2.6A4 4 0 0 1 19 10c0 5.6-7 10-7 10z" stroke="#000" stroke-width="1.8" fill=")"
                + fill + R"("/>)";
        }
        // The front frame comes second and is filled white, so it covers the back frame's lines
        // where the two overlap.
        if (name == "photo.on.rectangle")
            return R"(<rect x="6" y="3" width="15" height="12" rx="2" stroke="#000" stroke-width="1.6" fill="none"/><rect x="3" y="8" width="15" height="12" rx="2" stroke="#000" stroke-width="1.6" fill="#fff"/><path d="M5 18l4-4 3 3 2-2 3 3" stroke="#000" stroke-width="1.4" fill="none"/>)";
        if (name == "checkmark.circle" || name == "checkmark.circle.fill")
            return R"(<circle cx="12" cy="12" r="9" fill="#000"/><path d="M7.5 12.5l3 3 6-6.5" stroke="#fff" stroke-width="2" fill="none" stroke-linecap="round"/>)";
        if (name == "ellipsis")
            return R"(<circle cx="5" cy="12" r="2" fill="#000"/><circle cx="12" cy="12" r="2" fill="#000"/><circle cx="19" cy="12" r="2" fill="#000"/>)";
        if (name == "chevron.left")
            return R"(<path d="M15 4l-8 8 8 8" stroke="#000" stroke-width="2.2" fill="none" stroke-linecap="round"/>)";
        return R"(<circle cx="12" cy="12" r="8" fill="#000"/>)";
    }

} // namespace

Ref<gfx::Image> drawnSymbolImage(std::string_view name, double pointSize)
{
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
        + symbolPath(name) + "</svg>";
    // The span only points into svg, so the string has to stay alive and unchanged until the
    // render call returns.
    auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
    // A 24 point symbol is rendered at 72 by 72 pixels, and the scale of 3 set below makes it
    // measure 24 points again. The two factors must change together, or the symbol changes size on
    // screen.
    auto image = gfx::renderSvg(bytes, { pointSize * 3, pointSize * 3 }, 1 << 20);
    if (!image.hasValue())
        return nullptr;
    return image.value()->withScaleAndOrientation(3, gfx::ImageOrientation::Up);
}

// A symbol that failed to render arrives as null and is handed to setImage as it is.
void setSymbol(ui::Button& button, std::string_view name, double pointSize)
{
    button.setImage(drawnSymbolImage(name, pointSize));
    button.imageView().setTintColor(shell::NamedColors::app_white().value_or(ui::DynamicColor::label()));
}

Ref<ui::Button> makeButton(const std::string& title, const std::string& identifier, gfx::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setTitle(title);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

Ref<ui::Button> makeFilledButton(
    const std::string& title, const std::string& identifier, double fontSize, double cornerRadius)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(title);
    button->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    button->setTitleLabelFont(text::Font::systemFont(fontSize, text::FontWeight::Semibold));
    button->setBackgroundColor(ui::DynamicColor::systemBlue().resolved());
    button->layer().setCornerRadius(cornerRadius);
    return button;
}

void onTap(ui::Control& control, std::function<void()> action)
{
    // The control keeps the moved-in action. A screen that owns the control should pass a
    // weakCall, since a function holding the screen strongly would make the two keep each other
    // alive.
    control.addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
}

Ref<ui::Button> addButton(ui::View& parent, const std::string& title, const std::string& identifier, gfx::Rect frame,
    std::function<void()> action)
{
    auto button = makeButton(title, identifier, frame);
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    parent.addSubview(button);
    return button;
}

Ref<ui::Label> makeLabel(const std::string& text, const std::string& identifier, gfx::Rect frame)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setTextColor(shell::NamedColors::app_white().value_or(ui::DynamicColor::label()));
    label->setAccessibilityIdentifier(identifier);
    return label;
}

} // namespace controls
