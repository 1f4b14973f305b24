/*
 * Formats a size as text, width first, with an "x" between.
 */
#include "platform/gfx/Size.h"

#include "platform/gfx/detail/Format.h"

namespace gfx {

std::string Size::toString() const
{
    return detail::concat({ detail::formatNumber(width), "x", detail::formatNumber(height) });
}

} // namespace gfx
