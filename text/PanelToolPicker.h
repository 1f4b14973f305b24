#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/WheelPickerView.h"

namespace text_panels {

// The tool strip across the top of a tool panel: bold titles in the sub-tool colours, flat, fed and heard
// by the panel.
void setUpToolPicker(
    controls::WheelPickerView&, controls::WheelPickerViewDataSource*, controls::WheelPickerViewDelegate*);

// Loads the strip and selects `item` as a tap would (the panel shows that tool), without haptics. The
// second load lays the strip out again around the selection.
void showFirstTool(controls::WheelPickerView&, size_t item);

// A panel whose tool strip lists its tools by title; selecting one shows it.
template<typename Tool>
class ToolPickerPanel : public controls::WheelPickerViewDataSource, public controls::WheelPickerViewDelegate {
public:
    size_t numberOfItemsInPickerView(controls::WheelPickerView&) override { return pickerTools().size(); }

    std::optional<std::string> titleForItem(controls::WheelPickerView&, size_t item) override
    {
        const auto& tools = pickerTools();
        if (item >= tools.size())
            return std::nullopt;
        return std::string(toolTitle(tools[item]));
    }

    void pickerViewDidSelectItem(controls::WheelPickerView&, size_t item) override
    {
        const auto& tools = pickerTools();
        if (item < tools.size())
            pickTool(tools[item]);
        else
            pickNoTool();
    }

protected:
    virtual const std::vector<Tool>& pickerTools() const = 0;
    virtual std::string_view toolTitle(Tool) const = 0;
    virtual void pickTool(Tool) = 0;
    // A selection past the tools (the strip emptied under it).
    virtual void pickNoTool() { }
};

} // namespace text_panels
