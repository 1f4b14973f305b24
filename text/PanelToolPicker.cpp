#include "text/PanelToolPicker.h"

#include "platform/text/Font.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

namespace text_panels {

void setUpToolPicker(controls::WheelPickerView& picker, controls::WheelPickerViewDataSource* source,
    controls::WheelPickerViewDelegate* delegate)
{
    picker.setDataSource(source);
    picker.setDelegate(delegate);
    picker.setFont(text::Font::boldSystemFont(layout::kToolPickerFontSize));
    picker.setHighlightedFont(text::Font::boldSystemFont(layout::kToolPickerFontSize));
    picker.setTextColor(panelColor("text_subtool_default", gfx::Color::white()));
    picker.setHighlightedTextColor(panelColor("text_subtool_highlight", gfx::Color::white()));
    picker.setInteritemSpacing(layout::kToolPickerSpacing);
    picker.setPickerViewStyle(controls::WheelPickerViewStyle::flat);
    picker.setMaskDisabled(false);
}

void showFirstTool(controls::WheelPickerView& picker, size_t item)
{
    picker.reloadData();
    picker.selectItem(item, false, true, false);
    picker.reloadData();
}

} // namespace text_panels
