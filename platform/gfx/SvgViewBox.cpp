/*
 * Reads a view box and works out the transform that fits it to a viewport: the box's corner goes
 * to the origin, the box is scaled, and a share of the leftover space positions it. The scale
 * divides by the box's size, so width and height must not be zero, which parseSvgViewBox ensures
 * for its results.
 */
#include "platform/gfx/SvgViewBox.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/gfx/SvgNumberScanner.h"

namespace gfx {

std::optional<Rect> parseSvgViewBox(std::string_view text)
{
    auto numbers = SvgNumberScanner::readNumberList(text);
    if (!numbers || numbers->size() != 4 || (*numbers)[2] <= 0 || (*numbers)[3] <= 0)
        return std::nullopt;
    return Rect((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

AffineTransform svgViewBoxTransform(Rect viewBox, Size viewport, std::string_view preserveAspectRatio)
{
    std::istringstream words { std::string(preserveAspectRatio) };
    std::string align;
    std::string meetOrSlice;
    words >> align;
    if (align == "defer")
        words >> align;
    words >> meetOrSlice;

    double sx = viewport.width / viewBox.size.width;
    double sy = viewport.height / viewBox.size.height;
    if (align == "none")
        return AffineTransform::makeTranslation(-viewBox.origin.x, -viewBox.origin.y)
            .concatenating(AffineTransform::makeScale(sx, sy));

    static constexpr std::string_view known[] = { "xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid", "xMidYMid",
        "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax" };
    if (std::find(std::begin(known), std::end(known), align) == std::end(known))
        align = "xMidYMid";
    double scale = meetOrSlice == "slice" ? std::max(sx, sy) : std::min(sx, sy);
    // A 100 by 100 box in a 200 by 100 viewport has scale 1 under meet and 100 spare in x, so Mid
    // shifts it by 50. Under slice the scale is 2 and the spare y is -100, which shifts it up by
    // 50.
    double extraX = viewport.width - viewBox.size.width * scale;
    double extraY = viewport.height - viewBox.size.height * scale;
    auto share = [](std::string_view part) { return part == "Min" ? 0.0 : part == "Mid" ? 0.5 : 1.0; };
    // The known names all have Min, Mid or Max at positions 1 and 5, so the fallback above must
    // come before these cuts.
    double tx = extraX * share(std::string_view(align).substr(1, 3));
    double ty = extraY * share(std::string_view(align).substr(5, 3));
    return AffineTransform::makeTranslation(-viewBox.origin.x, -viewBox.origin.y)
        .concatenating(AffineTransform::makeScale(scale, scale))
        .concatenating(AffineTransform::makeTranslation(tx, ty));
}

} // namespace gfx
