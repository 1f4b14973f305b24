#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/Expected.h"

namespace gfx::detail {

// Far more elements than any sticker, mask or frame the app draws, and still drawn in well under a second.
constexpr uint64_t kMaxSvgExpandedElements = 100'000;

// Refuses (TooLarge) an SVG document that holds more than `maximumElements` elements once every reference is
// drawn where it is made: each <use> counts as the element it names, with all that element holds, and each
// url(#id) in an attribute as the element it names. A few kilobytes of <use> elements that each draw two of the
// level below expand to billions of elements. A reference to an enclosing element counts for nothing, as it
// draws nothing; text that is not well-formed XML is refused as Parse. Any thread.
base::Expected<void> checkSvgExpansion(std::string_view xml, uint64_t maximumElements = kMaxSvgExpandedElements);

} // namespace gfx::detail
