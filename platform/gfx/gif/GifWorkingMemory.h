#pragma once

#include <cstddef>

namespace gfx {

// The quantiser's memory while GIF frames are encoded. It asks for the same large working buffers frame after
// frame (a floating-point copy of the pixels, maps of edges and dithering); handed back to the system and
// faulted in again, each costs the kernel zeroing fresh pages. While a GifWorkingMemory lives, freed buffers
// are kept (up to a bound) for the next request of about their size; when the last one ends they are released.
// Any thread; scopes may nest and overlap.
class GifWorkingMemory {
public:
    GifWorkingMemory();
    ~GifWorkingMemory();
    GifWorkingMemory(const GifWorkingMemory&) = delete;
    GifWorkingMemory& operator=(const GifWorkingMemory&) = delete;

    // The quantiser's allocator (malloc and free alike), for liq_attr_create_with_allocator.
    static void* allocate(size_t);
    static void release(void*);
};

} // namespace gfx
