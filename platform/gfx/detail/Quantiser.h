#pragma once

#include <libimagequant.h>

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

} // namespace gfx::detail
