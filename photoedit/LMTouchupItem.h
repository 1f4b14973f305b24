#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "photoedit/Forward.h"
#include "platform/base/Ref.h"

// The kinds of touch-up; the raw values are the integers 0 to 6.
enum class LM_TOUCHUP_TYPE {
    _AUTO = 0,
    _BLEMISH = 1,
    _WRINKLE = 2,
    _AIRBRUSH = 3,
    _TEETH = 4,
    _EYE = 5,
    _NONE = 6,
};

int rawValue(LM_TOUCHUP_TYPE);
std::optional<LM_TOUCHUP_TYPE> touchupTypeFromRawValueForTesting(int);

// The fixed settings of one kind: what its filters start at and how its panels treat it.
struct LMTouchupProfile {
    // False for the automatic fix, which filters the whole picture.
    bool usesBrushMask { true };
    // The opacity of the filtered picture over the source in the preview.
    double previewOpacity { 1.0 };
    // The brush width in points at zoom 1 the brush panel starts with.
    double brushSize { 10 };
    // The brush panel's slider: its label and range.
    std::string sliderTitle { "Strength" };
    double sliderMinimum { 0 };
    double sliderMaximum { 1 };

    static LMTouchupProfile forType(std::optional<LM_TOUCHUP_TYPE>);
};

// The filters of one touch-up, first to last, at their start values; the last feeds the preview. Empty for no
// kind and _NONE.
std::vector<Ref<LMGpuBaseFilter>> makeTouchupFilters(std::optional<LM_TOUCHUP_TYPE>);

// One entry of the touch-up menu. Main thread.
class LMTouchupItem {
public:
    LMTouchupItem() = default;
    // The icon is looked up by name among the bundle's images (none when missing).
    LMTouchupItem(LM_TOUCHUP_TYPE, std::string_view iconName, std::string title);

    std::optional<LM_TOUCHUP_TYPE> type;
    Ref<gfx::Image> icon;
    std::optional<std::string> title;

    // The six menu items in menu order, new items on every call.
    static std::vector<Ref<LMTouchupItem>> defaultList();
};
