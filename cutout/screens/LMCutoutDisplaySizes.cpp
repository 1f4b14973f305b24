/*
 * Scales a photo, aspect kept, to the space left beside the bars, for both orientations at once,
 * so turning the device needs no new fit.
 */
#include "cutout/screens/LMCutoutDisplaySizes.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/window/Screen.h"
#include "shell/UIKitExtensions.h"

namespace {

gfx::Size fitted(gfx::Size image, gfx::Size box)
{
    double scale = std::min(box.width / image.width, box.height / image.height);
    return { image.width * scale, image.height * scale };
}

} // namespace

LMCutoutDisplaySizes LMCutoutDisplaySizes::fit(gfx::Size image, gfx::Size screen, bool isLandscape, double bottomInset)
{
    if (image.width <= 0 || image.height <= 0)
        return {};
    double reserved = bottomInset + kReservedHeight;
    double shortSide = isLandscape ? screen.height : screen.width;
    double longSide = isLandscape ? screen.width : screen.height;
    // For a 4000 by 3000 photo on an upright 390 by 844 screen with inset 34, 222 points are
    // reserved: the upright box is 390 by 622 and gives 390 by 292.5, the turned one 844 by 168
    // and gives 224 by 168.
    return { fitted(image, { shortSide, longSide - reserved }), fitted(image, { longSide, shortSide - reserved }) };
}

bool LMCutoutDisplaySizes::isLandscape()
{
    auto orientation = shell::currentInterfaceOrientation();
    return orientation == ui::InterfaceOrientation::LandscapeLeft
        || orientation == ui::InterfaceOrientation::LandscapeRight;
}

LMCutoutDisplaySizes LMCutoutDisplaySizes::fitInView(gfx::Size image, const ui::View& view)
{
    return fit(image, view.bounds().size, isLandscape(), shell::applicationSafeAreaInsets().bottom);
}
