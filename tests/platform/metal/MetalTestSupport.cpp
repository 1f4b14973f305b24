/*
 * Implements the test kernels and the library that registers them. Each kernel handles only the
 * region it is passed, with x1 and y1 exclusive, so one dispatch can be split into several calls.
 */
#include "MetalTestSupport.h"

#include <cstring>

namespace metal_test {

void coordinatesKernel(const metal::KernelArgs& args, metal::GridRegion region)
{
    auto& out = args.output();
    uint8_t marker = args.bytes(0).at(0);
    for (uint32_t y = region.y0; y < region.y1; ++y) {
        for (uint32_t x = region.x0; x < region.x1; ++x)
            out.setTexel(x, y, { uint8_t(x), uint8_t(y), marker, 255 });
    }
}

// The increment is a plain read and write without a lock, so regions that run at the same time
// must not overlap.
void countKernel(const metal::KernelArgs& args, metal::GridRegion region)
{
    auto& out = args.output();
    for (uint32_t y = region.y0; y < region.y1; ++y) {
        for (uint32_t x = region.x0; x < region.x1; ++x)
            out.row(y)[x * 4] += 1;
    }
}

// Offsets are in bytes, four per texel: columns 16 to 20 copy 16 bytes starting at byte 64 of each
// row.
void copyKernel(const metal::KernelArgs& args, metal::GridRegion region)
{
    for (uint32_t y = region.y0; y < region.y1; ++y)
        std::memcpy(
            args.output().row(y) + region.x0 * 4, args.input(1).row(y) + region.x0 * 4, (region.x1 - region.x0) * 4);
}

// Builds a new library on each call. The two lists in an entry are the input texture indexes and
// the parameter buffer sizes.
Ref<metal::Library> testLibrary()
{
    auto library = metal::Library::create();
    library->registerFunction({ "coordinatesKernel", metal::FunctionType::Kernel, {}, { 4 }, &coordinatesKernel });
    library->registerFunction({ "countKernel", metal::FunctionType::Kernel, {}, {}, &countKernel });
    library->registerFunction({ "copyKernel", metal::FunctionType::Kernel, { 1 }, {}, &copyKernel });
    return library;
}

} // namespace metal_test
