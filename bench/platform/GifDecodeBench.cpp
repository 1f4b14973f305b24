// Decoding a 100-frame 480x480 GIF: the frames' pixels alone (LZW and palette) against GifReader's composited
// frames, each with its peak memory. The reader should cost little more than the frames alone and hold one
// canvas plus one frame, however many frames it has shown.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "platform/gfx/GifReader.h"
#include "platform/gfx/GifStream.h"
#include "platform/gfx/Image.h"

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

long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length + 1));
    }
    return 0;
}

// Peak resident memory above the current level while `work` runs. Large blocks are mapped and unmapped
// one by one, so freed buffers leave the resident set at once and the peak counts only live ones.
template<typename Work>
double peakMebibytes(Work work)
{
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = statusKilobytes("VmRSS:");
    work();
    return double(statusKilobytes("VmHWM:") - before) / 1024.0;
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
