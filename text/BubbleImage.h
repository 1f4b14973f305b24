#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"
#include "text/LMBubbleType.h"

// The bubble picture of a text object: the kind's SVG template with its placeholders filled in, drawn with
// half the stroke width free on every side. Templates are read once per kind and kept; the filled-in text is
// parsed and drawn on every call. Main thread only.
namespace bubble_image {

// "#RRGGBB" of the colour, alpha left out.
std::string hexStringRGB(gfx::Color);
// The platform's decimal text of a real: shortest form that reads back, always with a decimal point.
std::string decimalText(double);
// Replaces "{FILL-COLOR}", "{STROKE-COLOR}" and "{STROKE-WIDTH}" everywhere, in that order.
std::string fillTemplate(std::string svg, std::string_view fill, std::string_view stroke, std::string_view width);
// The template text of a kind; none for `none`, a missing resource or text that is not UTF-8.
std::optional<std::string> templateText(LM_BUBBLE_TYPE);
// Draws filled-in SVG `outlineWidth` larger than its natural size on each axis, at `scale` pixels per point.
// None when the SVG cannot be parsed.
Ref<gfx::Image> renderBubbleImage(std::string_view svg, double outlineWidth, double scale);
// Template, substitution and drawing in one: none when any step fails.
Ref<gfx::Image> makeBubbleImage(LM_BUBBLE_TYPE, std::optional<gfx::Color> bubbleColor,
    std::optional<gfx::Color> outlineColor, double outlineWidth, double scale);

} // namespace bubble_image
