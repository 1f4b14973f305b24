/*
 * Both functions forward to one platform lookup; the colour argument alone separates a tinted
 * symbol from an image in its own colours.
 */
#include "controls/BundleImages.h"

#include "platform/gfx/Image.h"
#include "platform/ui/controls/BundleSymbols.h"

namespace controls {

Ref<gfx::Image> symbolImage(std::string_view name, double side, gfx::Color color)
{
    return ui::bundleSymbolImage(name, side, color);
}

Ref<gfx::Image> bundledImage(std::string_view name, double side)
{
    return ui::bundleSymbolImage(name, side);
}

} // namespace controls
