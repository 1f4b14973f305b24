#include "platform/gfx/BitmapPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace gfx {

namespace {

    // Smaller bitmaps cost little to allocate; bigger ones are rare enough to let go.
    constexpr std::size_t kMinPooledBytes = 64u << 10;
    constexpr std::size_t kMaxPooledBytes = 32u << 20;
    // What the pool keeps at most, all buffers together.
    constexpr std::size_t kMaxKeptBytes = 64u << 20;
    constexpr std::size_t kMaxKeptBuffers = 12;

    // Buffers are made a power of two big, and serve any bitmap that fits in them and is not far smaller: a
    // bitmap that grows or shrinks from frame to frame (a damaged strip following a sliding panel) reuses the
    // same memory. The room past what a bitmap uses is never touched, so it costs no resident memory (past the end
    // of the huge page the bitmap ends in, for big ones).
    std::size_t capacityFor(std::size_t bytes)
    {
        std::size_t capacity = 4096;
        while (capacity < bytes)
            capacity *= 2;
        return capacity;
    }
    constexpr std::size_t kMaxSlack = 4;

    // From this size on, a buffer is mapped on its own and asks for huge pages: a window-sized bitmap then
    // faults in a handful of times instead of thousands, and on a virtual machine each fault costs far more
    // than the zeroing it does. A capacity is a power of two, so these are whole huge pages.
    constexpr std::size_t kHugePageBytes = 2u << 20;
    // Such a buffer goes back once a frame passes without taking it: it faults in a handful of times, so keeping
    // it longer saves little, and an idle one is as big as the window.
    constexpr std::uint64_t kMappedIdleFrames = 1;

    // MadeOnce scopes open on this thread.
    thread_local int t_madeOnce = 0;

    // All clear (zero); null when the memory cannot be had.
    void* allocate(std::size_t capacity)
    {
        if (capacity < kHugePageBytes)
            return std::calloc(1, capacity);
        void* mapped = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        // Only advice: without huge pages the buffer works the same.
        madvise(mapped, capacity, MADV_HUGEPAGE);
        return mapped;
    }

    void release(void* data, std::size_t capacity)
    {
        if (capacity < kHugePageBytes)
            std::free(data);
        else
            munmap(data, capacity);
    }

    struct Buffer {
        void* data { nullptr };
        std::size_t bytes { 0 };
        // The frame it came back in.
        std::uint64_t frame { 0 };
    };

    struct Pool {
        std::mutex mutex;
        // Most recently returned last.
        std::vector<Buffer> kept;
        std::size_t keptBytes { 0 };
        std::uint64_t frame { 0 };
    };

    Pool& pool()
    {
        // Never destroyed: surfaces may go away during exit.
        static Pool* shared = new Pool;
        return *shared;
    }

    const cairo_user_data_key_t kBufferKey {};

    struct Lease {
        void* data;
        std::size_t bytes;
        // False for a bitmap made once: its memory goes back to the system.
        bool pooled;
    };

    void giveBack(void* lease)
    {
        auto* held = static_cast<Lease*>(lease);
        Buffer buffer { held->data, held->bytes };
        bool pooled = held->pooled;
        delete held;
        if (!pooled) {
            release(buffer.data, buffer.bytes);
            return;
        }
        auto& shared = pool();
        std::vector<Buffer> dropped;
        {
            std::lock_guard lock(shared.mutex);
            buffer.frame = shared.frame;
            shared.kept.push_back(buffer);
            shared.keptBytes += buffer.bytes;
            while (shared.keptBytes > kMaxKeptBytes || shared.kept.size() > kMaxKeptBuffers) {
                dropped.push_back(shared.kept.front());
                shared.keptBytes -= shared.kept.front().bytes;
                shared.kept.erase(shared.kept.begin());
            }
        }
        for (auto& old : dropped)
            release(old.data, old.bytes);
    }

} // namespace

cairo_surface_t* BitmapPool::createSurface(cairo_format_t format, int width, int height)
{
    int stride = cairo_format_stride_for_width(format, width);
    if (width <= 0 || height <= 0 || stride <= 0)
        return cairo_image_surface_create(format, width, height);
    std::size_t bytes = std::size_t(stride) * std::size_t(height);
    if (bytes < kMinPooledBytes || bytes > kMaxPooledBytes)
        return cairo_image_surface_create(format, width, height);

    std::size_t capacity = capacityFor(bytes);
    void* data = nullptr;
    {
        auto& shared = pool();
        std::lock_guard lock(shared.mutex);
        // The smallest that fits, the most recently returned of those.
        auto best = shared.kept.end();
        for (auto found = shared.kept.begin(); found != shared.kept.end(); ++found) {
            if (found->bytes >= bytes && found->bytes <= kMaxSlack * bytes
                && (best == shared.kept.end() || found->bytes <= best->bytes))
                best = found;
        }
        if (best != shared.kept.end()) {
            data = best->data;
            capacity = best->bytes;
            shared.keptBytes -= capacity;
            shared.kept.erase(best);
        }
    }
    if (data) {
        std::memset(data, 0, bytes);
        ++reuseCount;
    } else {
        data = allocate(capacity);
        if (!data)
            return cairo_image_surface_create(format, width, height);
        ++freshCount;
    }
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, width, height, stride);
    auto* lease = new Lease { data, capacity, t_madeOnce == 0 };
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(surface, &kBufferKey, lease, giveBack) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        delete lease;
        release(data, capacity);
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

void BitmapPool::clear()
{
    auto& shared = pool();
    std::vector<Buffer> dropped;
    {
        std::lock_guard lock(shared.mutex);
        dropped.swap(shared.kept);
        shared.keptBytes = 0;
    }
    for (auto& buffer : dropped)
        release(buffer.data, buffer.bytes);
}

void BitmapPool::releaseIdle(std::uint64_t frames)
{
    auto& shared = pool();
    std::vector<Buffer> dropped;
    {
        std::lock_guard lock(shared.mutex);
        ++shared.frame;
        auto idle = [&](const Buffer& buffer) {
            std::uint64_t limit = buffer.bytes >= kHugePageBytes ? std::min(frames, kMappedIdleFrames) : frames;
            return buffer.frame + limit < shared.frame;
        };
        for (auto& buffer : shared.kept) {
            if (idle(buffer)) {
                dropped.push_back(buffer);
                shared.keptBytes -= buffer.bytes;
            }
        }
        std::erase_if(shared.kept, idle);
    }
    for (auto& buffer : dropped)
        release(buffer.data, buffer.bytes);
}

BitmapPool::MadeOnce::MadeOnce()
{
    ++t_madeOnce;
}

BitmapPool::MadeOnce::~MadeOnce()
{
    --t_madeOnce;
}

std::size_t BitmapPool::keptBytes()
{
    auto& shared = pool();
    std::lock_guard lock(shared.mutex);
    return shared.keptBytes;
}

} // namespace gfx
