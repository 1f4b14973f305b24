/*
 * Formats a size as text: 640 by 480 gives "640x480".
 */
#include "platform/gfx/IntSize.h"

namespace gfx {

std::string IntSize::toString() const
{
    std::string text = std::to_string(width);
    text += "x";
    text += std::to_string(height);
    return text;
}

} // namespace gfx
