/*
 * Builds a point's text form: both coordinates, comma-separated, inside parentheses.
 */
#include "platform/gfx/Point.h"

#include "platform/gfx/detail/Format.h"

namespace gfx {

std::string Point::toString() const
{
    return detail::concat({ "(", detail::formatNumber(x), ", ", detail::formatNumber(y), ")" });
}

} // namespace gfx
