/*
 * Builds the plain text button shared by the dark media screens; frame, action, keys and titles
 * for other states are left to the caller, as the trim screen does.
 */
#include "media/screens/MediaScreenViews.h"

#include <string>

#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/DynamicColor.h"

namespace media_screens {

Ref<ui::Button> makeWhiteTextButton(const char* identifier, const char* title)
{
    auto button = ui::Button::create(ui::ButtonType::System);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(std::string(title));
    button->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    button->setTitleLabelFont(text::Font::systemFont(17));
    return button;
}

} // namespace media_screens
