#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <libimagequant.h>

#include "platform/base/Expected.h"

// Helpers for the GIF code's use of libimagequant. Internal to platform/gfx.

namespace gfx::detail {

struct LiqAttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct LiqImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct LiqResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// The quantiser parallelises itself with OpenMP. GIF frames already run one per pool thread, and OpenMP
// threads nested inside them only compete for the same cores, so each thread that quantises asks for one
// OpenMP thread first.
void useOneOpenMpThreadHere();

// What a quantisation of `what` ("frame", "frames") came to: the opaque colours of its palette (RGBA words with
// red in the low byte), entries whose alpha is below `alphaThreshold` left out and black when none is left, so
// the GIF has a colour table; or why there is none.
base::Expected<std::vector<uint32_t>> opaquePalette(
    liq_error status, liq_result*, int minimumQuality, uint8_t alphaThreshold, std::string_view what);

} // namespace gfx::detail
