/*
 * Sets up a wheel picker as a title strip, with one font for plain and highlighted titles so that
 * selection changes only the colour, and white standing in for a named colour that is missing.
 */
#include "controls/TitleStripStyle.h"

#include "controls/WheelPickerView.h"
#include "platform/text/Font.h"
#include "shell/NamedColors.h"

namespace controls {

void styleTitleStrip(WheelPickerView& picker)
{
    picker.setFont(text::Font::boldSystemFont(13));
    picker.setHighlightedFont(text::Font::boldSystemFont(13));
    auto white = ui::DynamicColor(gfx::Color::white());
    picker.setTextColor(shell::NamedColors::text_subtool_default().value_or(white));
    picker.setHighlightedTextColor(shell::NamedColors::text_subtool_highlight().value_or(white));
    picker.setInteritemSpacing(25);
    picker.setPickerViewStyle(WheelPickerViewStyle::flat);
    picker.setMaskDisabled(false);
}

} // namespace controls
