#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

// The app's named colours (the asset catalogue's colour sets): each name has a light and a dark value and
// is resolved where it is drawn. They come from "Colors.json" in the app bundle, read on first use, where a
// value is either one hex colour ("#RRGGBB", "#RRGGBBAA", "#RGB") or {"light": hex, "dark": hex}. Unknown
// names give none, so callers apply their own fallbacks. Main thread only.
class ColorCatalog {
public:
    static ColorCatalog& shared();

    std::optional<DynamicColor> color(std::string_view name);
    DynamicColor color(std::string_view name, DynamicColor fallback) { return color(name).value_or(fallback); }

    // Adds the colours of a file (replacing same names); returns how many it held. The whole file is refused
    // when it is not an object or a value is malformed (the error names the key).
    base::Expected<size_t> loadFile(const std::filesystem::path&);
    void setColor(std::string name, DynamicColor);
    // Forgets every colour, and reads the bundle again on the next lookup.
    void reset();

    // "#RGB", "#RRGGBB" or "#RRGGBBAA" (the "#" optional), else none.
    static std::optional<gfx::Color> parseHex(std::string_view);

private:
    void loadBundleIfNeeded();

    std::map<std::string, DynamicColor, std::less<>> m_colors;
    bool m_bundleLoaded { false };
};

} // namespace ui
