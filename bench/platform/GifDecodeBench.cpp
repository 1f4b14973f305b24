// Decoding a 100-frame 480x480 GIF: the frames' pixels alone (LZW and palette) against GifReader's composited
// frames, each with its peak memory. The reader should cost little more than the frames alone and hold one
// canvas plus one frame, however many frames it has shown.
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdint>
#include <malloc.h>
#include <vector>

#include <gif_lib.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifStream.h"

namespace {

constexpr int kFrameCount = 100;
constexpr int kSide = 480;

int writeToVector(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Full-canvas frames of a moving pattern with some noise, so the LZW data is neither trivial nor random.
const std::vector<uint8_t>& animation()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, writeToVector, &error);
        GifColorType colors[256];
        for (int i = 0; i < 256; ++i)
            colors[i] = { GifByteType(i), GifByteType(255 - i), GifByteType((i * 7) & 255) };
        ColorMapObject* map = GifMakeMapObject(256, colors);
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, kSide, kSide, 8, 0, map);
        std::vector<GifPixelType> line(kSide);
        uint32_t noise = 12345;
        for (int frame = 0; frame < kFrameCount; ++frame) {
            GraphicsControlBlock control { DISPOSE_DO_NOT, false, 4, NO_TRANSPARENT_COLOR };
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
            EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    noise = noise * 1103515245u + 12345u;
                    int value = ((x + frame * 3) / 6 + (y / 10)) & 255;
                    line[x] = GifPixelType((noise >> 28) == 0 ? (value ^ 0x55) : value);
                }
                EGifPutLine(gif, line.data(), kSide);
            }
        }
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        return out;
    }();
    return bytes;
}

// Peak heap use is counted by the allocator itself: every block's usable size while counting is on, so cairo's
// surfaces count as well as the reader's vectors. Off, the count costs one relaxed load per call.
std::atomic<bool> s_counting { false };
std::atomic<int64_t> s_liveBytes { 0 };
std::atomic<int64_t> s_peakBytes { 0 };

void countAllocation(void* block)
{
    if (!block || !s_counting.load(std::memory_order_relaxed))
        return;
    int64_t live = s_liveBytes.fetch_add(int64_t(malloc_usable_size(block))) + int64_t(malloc_usable_size(block));
    int64_t peak = s_peakBytes.load();
    while (live > peak && !s_peakBytes.compare_exchange_weak(peak, live)) { }
}

void countRelease(void* block)
{
    if (block && s_counting.load(std::memory_order_relaxed))
        s_liveBytes.fetch_sub(int64_t(malloc_usable_size(block)));
}

// Heap bytes above the starting level at the highest point while `work` runs.
template<typename Work> double peakMebibytes(Work work)
{
    s_liveBytes = 0;
    s_peakBytes = 0;
    s_counting = true;
    work();
    s_counting = false;
    return double(s_peakBytes.load()) / (1024.0 * 1024.0);
}

void decodeFramesAlone()
{
    const std::vector<uint8_t>& bytes = animation();
    gfx::GifStructure structure = gfx::GifStream::scan(bytes).valueOrFixme();
    for (const gfx::GifFrameRecord& record : structure.frames)
        benchmark::DoNotOptimize(
            gfx::GifStream::decodeFrame(bytes, record, structure.canvasSize).valueOrFixme().indices.data());
}

void decodeComposited()
{
    auto reader = gfx::GifReader::create(animation()).valueOrFixme();
    for (size_t i = 0; i < reader->frameCount(); ++i)
        benchmark::DoNotOptimize(reader->frameAt(i).valueOrFixme().get());
}

void BM_GifDecodeFramesAlone(benchmark::State& state)
{
    animation();
    for (auto _ : state)
        decodeFramesAlone();
    state.counters["frames"] = kFrameCount;
    state.counters["peak_MiB"] = peakMebibytes(decodeFramesAlone);
}
BENCHMARK(BM_GifDecodeFramesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GifReaderComposited(benchmark::State& state)
{
    animation();
    for (auto _ : state)
        decodeComposited();
    state.counters["frames"] = kFrameCount;
    state.counters["peak_MiB"] = peakMebibytes(decodeComposited);
    // The reader keeps its own copy of the file, which the peak includes.
    state.counters["file_MiB"] = double(animation().size()) / (1024.0 * 1024.0);
    state.counters["canvas_MiB"] = kSide * kSide * 4 / (1024.0 * 1024.0);
}
BENCHMARK(BM_GifReaderComposited)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The C allocator's entry points, counted and handed on to glibc's own (a sanitizer brings its own allocator,
// and the peak then reads 0).
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
    void* block = __libc_malloc(size);
    countAllocation(block);
    return block;
}

void* calloc(size_t count, size_t size)
{
    void* block = __libc_calloc(count, size);
    countAllocation(block);
    return block;
}

void* realloc(void* old, size_t size)
{
    countRelease(old);
    void* block = __libc_realloc(old, size);
    countAllocation(block ? block : (size ? old : nullptr));
    return block;
}

void* memalign(size_t alignment, size_t size)
{
    void* block = __libc_memalign(alignment, size);
    countAllocation(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* block = memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

void free(void* block)
{
    countRelease(block);
    __libc_free(block);
}
}
#endif
