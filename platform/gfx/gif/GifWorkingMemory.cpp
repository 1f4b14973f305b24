#include "platform/gfx/gif/GifWorkingMemory.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace gfx {

namespace {

    // Smaller buffers come and go cheaply from the heap.
    constexpr size_t kSmallestKept = 64 * 1024;
    // What idle buffers may hold at once.
    constexpr size_t kMostKeptBytes = 256u << 20;
    // Each block starts with its size, padded to keep the malloc alignment the quantiser relies on.
    constexpr size_t kHeader = alignof(std::max_align_t);

    struct Kept {
        std::mutex mutex;
        int scopes { 0 };
        size_t bytes { 0 };
        std::vector<void*> blocks;
    };

    Kept& kept()
    {
        static Kept* instance = new Kept;
        return *instance;
    }

    size_t& sizeOf(void* block)
    {
        return *static_cast<size_t*>(block);
    }

} // namespace

GifWorkingMemory::GifWorkingMemory()
{
    Kept& state = kept();
    std::lock_guard lock(state.mutex);
    ++state.scopes;
}

GifWorkingMemory::~GifWorkingMemory()
{
    std::vector<void*> released;
    {
        Kept& state = kept();
        std::lock_guard lock(state.mutex);
        if (--state.scopes > 0)
            return;
        released.swap(state.blocks);
        state.bytes = 0;
    }
    for (void* block : released)
        std::free(block);
}

void* GifWorkingMemory::allocate(size_t size)
{
    if (size >= kSmallestKept) {
        Kept& state = kept();
        std::lock_guard lock(state.mutex);
        // The smallest kept block that holds the request without wasting more than half of itself.
        size_t best = state.blocks.size();
        for (size_t i = 0; i < state.blocks.size(); ++i) {
            size_t held = sizeOf(state.blocks[i]);
            if (held >= size && held / 2 <= size && (best == state.blocks.size() || held < sizeOf(state.blocks[best])))
                best = i;
        }
        if (best < state.blocks.size()) {
            void* block = state.blocks[best];
            state.blocks[best] = state.blocks.back();
            state.blocks.pop_back();
            state.bytes -= sizeOf(block);
            return static_cast<char*>(block) + kHeader;
        }
    }
    void* block = std::malloc(size + kHeader);
    if (!block)
        return nullptr;
    sizeOf(block) = size;
    return static_cast<char*>(block) + kHeader;
}

void GifWorkingMemory::release(void* pointer)
{
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - kHeader;
    size_t size = sizeOf(block);
    if (size >= kSmallestKept) {
        Kept& state = kept();
        std::lock_guard lock(state.mutex);
        if (state.scopes > 0 && state.bytes + size <= kMostKeptBytes) {
            state.blocks.push_back(block);
            state.bytes += size;
            return;
        }
    }
    std::free(block);
}

} // namespace gfx
