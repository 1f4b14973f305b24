/*
 * Writes the insets as one labelled line of text, in the order the struct declares them.
 */
#include "platform/gfx/EdgeInsets.h"

#include "platform/gfx/detail/Format.h"

namespace gfx {

std::string EdgeInsets::toString() const
{
    using detail::formatNumber;
    return detail::concat({ "{top ", formatNumber(top), ", left ", formatNumber(left), ", bottom ",
        formatNumber(bottom), ", right ", formatNumber(right), "}" });
}

} // namespace gfx
