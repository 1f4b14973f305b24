/*
 * Limits OpenMP on the calling thread and turns the outcome of a libimagequant run into an error
 * or a colour list that is never empty.
 */
#include "platform/gfx/detail/Quantiser.h"

#include <dlfcn.h>
#include <string>

namespace gfx::detail {

void useOneOpenMpThreadHere()
{
    // Looked up at run time: the OpenMP runtime is the quantiser's dependency, not ours.
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    using SetThreads = void (*)(int);
    // If no OpenMP runtime is loaded, the lookup gives null and nothing changes; this thread does
    // not try again.
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
        set(1);
}

base::Expected<std::vector<uint32_t>> opaquePalette(
    liq_error status, liq_result* result, int minimumQuality, uint8_t alphaThreshold, std::string_view what)
{
    if (status == LIQ_QUALITY_TOO_LOW)
        return base::makeError(
            base::ErrorCode::Encode, std::string(what) + " cannot reach quality " + std::to_string(minimumQuality));
    if (status != LIQ_OK || !result)
        return base::makeError(base::ErrorCode::Encode, "palette quantisation failed (" + std::to_string(status) + ")");
    // The palette belongs to `result`, which the caller still has to destroy.
    const liq_palette* palette = liq_get_palette(result);
    std::vector<uint32_t> colors;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        // Skipped entries shift later ones down, so positions here can differ from the quantiser's
        // own indices.
        if (c.a >= alphaThreshold)
            colors.push_back(uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | 0xff000000u);
    }
    if (colors.empty())
        colors.push_back(0xff000000u);
    return colors;
}

} // namespace gfx::detail
