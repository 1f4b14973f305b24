// Video benchmarks: H.264 encoding of 2 s of 1080x1920 at 30 fps, VideoToGif of 60 frames at 480x480, and
// decoding of a 1080p clip. bench/peers/av-peers.sh runs the ffmpeg CLI, gifsicle and ImageMagick on the
// same material: it sets VANTOR_AV_BENCH_DIR to a folder with "encode-1080x1920.bgra" (60 raw BGRA frames),
// "gif-480.mp4" and "decode-1080p.mp4". Without it the benchmark draws and writes its own.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>
#include <vector>

#include "bench/support/MovingFrame.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/gfx/Image.h"
#include "platform/kit/VideoToGif.h"

namespace {

// Times three video jobs: encoding raw frames to H.264, turning a clip into a GIF, and decoding a
// clip to the end. Each takes its material from the peer folder when the file is there and
// otherwise draws it, before the timed loop starts. Drawn clips and results go to one scratch
// folder that lasts until the process exits, so the benchmarks can share it.
constexpr int kFrameCount = 60;
// Frame i is stamped i / 30 s, so the 60 frames start between 0 and 59 / 30 = 1.97 s and fill 2 s.
constexpr int kFramesPerSecond = 30;

// A scratch folder, removed when the benchmark ends.
class WorkFolder {
public:
    // The process id in the name keeps two runs at the same time out of each other's files.
    WorkFolder()
        : m_path(std::filesystem::temp_directory_path() / ("vantor-av-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~WorkFolder()
    {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const std::filesystem::path& workFolder()
{
    // Created on first use and destroyed at normal exit, so files written by one benchmark are
    // still there for the next.
    static const WorkFolder folder;
    return folder.path();
}

// Empty both when the variable is unset and when the named file is missing, so each file falls
// back on its own and the folder may hold just some of them.
std::optional<std::filesystem::path> peerFile(const char* name)
{
    const char* folder = std::getenv("VANTOR_AV_BENCH_DIR");
    if (!folder)
        return std::nullopt;
    std::filesystem::path path = std::filesystem::path(folder) / name;
    return std::filesystem::exists(path) ? std::optional(path) : std::nullopt;
}

// The first two values use integer division and the third does not: 1080 x 1920 gives 360, 640 and
// 135.
Ref<gfx::Image> drawFrame(gfx::IntSize size, int index)
{
    return benchsupport::movingFrame(
        size, index, kFrameCount, { double(size.width / 3), double(size.height / 3), size.width / 8.0 });
}

// The 1080x1920 frames to encode, as raw BGRA.
const std::vector<std::vector<uint8_t>>& encodeFrames()
{
    static const std::vector<std::vector<uint8_t>> frames = [] {
        // 8,294,400 bytes a frame, so the 60 frames hold about 498 MB until the process exits.
        constexpr size_t frameBytes = 1080 * 1920 * 4;
        std::vector<std::vector<uint8_t>> result;
        if (auto raw = peerFile("encode-1080x1920.bgra")) {
            std::ifstream stream(*raw, std::ios::binary);
            for (int i = 0; i < kFrameCount; ++i) {
                std::vector<uint8_t> frame(frameBytes);
                // A short read ends the loop without storing the partial frame. Anything after the
                // 60th frame is not read.
                if (!stream.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameBytes)))
                    break;
                result.push_back(std::move(frame));
            }
        }
        // All or nothing: a file with 59 whole frames is dropped and all 60 are drawn, so the
        // workload keeps its length.
        if (result.size() != kFrameCount) {
            result.clear();
            for (int i = 0; i < kFrameCount; ++i)
                result.push_back(drawFrame({ 1080, 1920 }, i)->toRGBA(gfx::AlphaFormat::Premultiplied));
        }
        return result;
    }();
    return frames;
}

// Draws and appends one frame at a time, so the clip is never held whole as pictures. The first
// step that fails returns its error and the later ones are not run.
base::Expected<void> writeClip(const std::filesystem::path& path, gfx::IntSize size, const char* preset)
{
    std::filesystem::remove(path);
    ASSIGN_OR_RETURN(Ref<av::AssetWriter> writer, av::AssetWriter::create(path));
    av::VideoSettings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.encoderPreset = preset;
    ASSIGN_OR_RETURN(Ref<av::AssetWriterInput> input, writer->addVideoInput(settings));
    RETURN_IF_ERROR(writer->startWriting());
    writer->startSession(av::Time::zero());
    for (int i = 0; i < kFrameCount; ++i)
        RETURN_IF_ERROR(input->appendImage(*drawFrame(size, i), av::Time(i, kFramesPerSecond)));
    return writer->finishWriting();
}

// The size applies to a drawn clip alone; a peer file is used as it is. A drawn clip is kept under
// its name and reused when asked for again.
std::filesystem::path clip(const char* name, gfx::IntSize size)
{
    if (auto peer = peerFile(name))
        return *peer;
    std::filesystem::path path = workFolder() / name;
    if (!std::filesystem::exists(path))
        (void)writeClip(path, size, "veryfast");
    return path;
}

// The settings the peer script gives the ffmpeg CLI: libx264, preset veryfast, CRF 23, yuv420p.
void BM_H264Encode1080x1920(benchmark::State& state)
{
    // Fetched before the loop, so reading or drawing the frames is not timed.
    const auto& frames = encodeFrames();
    std::filesystem::path output = workFolder() / "encoded.mp4";
    size_t bytes = 0;
    for (auto _ : state) {
        std::filesystem::remove(output);
        Ref<av::AssetWriter> writer = av::AssetWriter::create(output).valueOrFixme();
        av::VideoSettings settings;
        settings.width = 1080;
        settings.height = 1920;
        settings.quality = 23;
        settings.encoderPreset = "veryfast";
        Ref<av::AssetWriterInput> input = writer->addVideoInput(settings).valueOrFixme();
        (void)writer->startWriting();
        writer->startSession(av::Time::zero());
        // Rows are 1080 * 4 = 4320 bytes apart, with no padding between them.
        for (size_t i = 0; i < frames.size(); ++i) {
            (void)input->appendPixels(frames[i].data(), 1080 * 4, { 1080, 1920 }, av::VideoPixelFormat::BGRA,
                av::Time(static_cast<int64_t>(i), kFramesPerSecond));
        }
        // Finishing belongs to the timed work, so an iteration covers the whole file and not just
        // handing over the frames.
        if (!writer->finishWriting().hasValue())
            state.SkipWithError("encoding failed");
        bytes = std::filesystem::file_size(output);
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_H264Encode1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_VideoToGif480(benchmark::State& state)
{
    kit::VideoToGif::Request request;
    request.sourceUrl = clip("gif-480.mp4", { 480, 480 });
    request.destinationUrl = workFolder() / "video.gif";
    size_t bytes = 0;
    for (auto _ : state) {
        auto made = kit::VideoToGif::makeGif(request);
        // On failure the loop stops, and the byte counter keeps the size from the last GIF made,
        // or 0.
        if (!made.hasValue()) {
            state.SkipWithError(made.error().toString().c_str());
            break;
        }
        bytes = std::filesystem::file_size(made.value());
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_VideoToGif480)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Decode1080p(benchmark::State& state)
{
    Ref<av::Asset> asset = av::Asset::open(clip("decode-1080p.mp4", { 1920, 1080 })).valueOrFixme();
    size_t frames = 0;
    for (auto _ : state) {
        // Each pass reads the clip to its end, so the next one needs a new reader; the asset is
        // opened once, outside the timing.
        Ref<av::AssetReader> reader = av::AssetReader::create(asset).valueOrFixme();
        (void)reader->addVideoOutput(av::VideoPixelFormat::BGRA);
        (void)reader->startReading();
        // Reset so that the counter reports one pass: without it, five passes over 60 frames would
        // show 300.
        frames = 0;
        while (auto frame = reader->copyNextVideoFrame()) {
            benchmark::DoNotOptimize(frame->bytes());
            ++frames;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_Decode1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
