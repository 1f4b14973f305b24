#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "photoedit/Forward.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"

// The kinds of adjustment; the raw value is the key of the adjustment in stored image settings.
enum class LM_ADJUST_TYPE {
    _BRIGHTNESS,
    _CONTRAST,
    _TEMPERATURE,
    _SOFTEN,
    _SATURATION,
    _HUE,
    _EXPOSURE,
    _SHADOW,
    _HIGHLIGHT,
    _SHARPEN,
    _OPACITY,
    _BLUR,
};

std::string_view rawValue(LM_ADJUST_TYPE);
// Exact raw values only ("shadows" is no kind: the key is "shadow").
std::optional<LM_ADJUST_TYPE> adjustTypeFromRawValueForTesting(std::string_view);

// One adjustment slider: its kind, look, range and current value, and whether it takes part in the filter
// chain and in stored settings. Each chain holder keeps its own list (Ref<>s, main thread only).
class LMAdjustItem {
public:
    // No kind, no icon, no title, every number 0, unselected.
    LMAdjustItem() = default;
    // The icon is looked up by name among the bundle's images (none when missing); baseValue = value.
    LMAdjustItem(std::optional<LM_ADJUST_TYPE> type, std::string_view iconName, std::string title, double value,
        double minValue, double maxValue, double step);

    std::optional<LM_ADJUST_TYPE> type;
    Ref<gfx::Image> icon;
    std::optional<std::string> title;
    double value { 0 };
    double baseValue { 0 };
    double minValue { 0 };
    double maxValue { 0 };
    double step { 0 };
    bool selected { false };

    // A value read from a stored design, held to the slider's range: a value the panel cannot set is one it
    // cannot show either, and a huge blur would cost seconds a frame. Anything but a finite number reads as the
    // base value.
    void setStoredValue(double stored);
    // The same for a stored entry as it stands: one that is no number (a word, null, a list, an object, a
    // boolean) reads as the base value, never as 0 held to the range (an invisible or grey picture).
    void setStoredValue(const base::Json& stored);

    // The eleven panel items in panel order, new items on every call.
    static std::vector<Ref<LMAdjustItem>> defaultList();

    // A new filter for the kind at its neutral values; none for Opacity and for no kind.
    Ref<LMGpuBaseFilter> makeFilter() const;
    // Writes the item's value into a filter this item made (not scaled by any effect strength). A filter of
    // another class is left alone; Opacity and no kind change nothing.
    void applyValue(LMGpuBaseFilter&) const;
};

// The stored value of an adjustment in the web encoding, and back.
double webEncodedAdjustValue(std::string_view key, double nativeValue);
double nativeAdjustValue(std::string_view key, double webValue);
// Every entry of a web-encoded settings dictionary turned native (numbers and texts of numbers read as 32-bit
// floats); an entry that is no number stays as it is, for the reader to take as no value. The result has the
// same keys. Anything but an object gives an empty object.
base::Json decodeWebImageSettings(const base::Json& settings);
