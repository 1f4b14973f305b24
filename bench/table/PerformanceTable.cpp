// The performance table: each hot path measured against its floor (one read and one write of the same bytes
// on every thread of the pool) or its best peer, all in this one run, printed as ours / peer or floor / ratio
// against the goal. Peers: libvips in-process (the vips-peer program built next to this one) and the ffmpeg
// CLI (its CPU time and peak memory from the kernel's accounting of the child). Figures on a shared machine
// are noisy; every timing is the best of a few runs.
//
//   bench_table                 the whole table (VANTOR_TABLE_ROWS=filters,png,gif,h264,video picks rows)
//   bench_table --video-to-gif SOURCE DESTINATION FPS   (used by the table itself, in a child process, so that
//                               its peak memory is the conversion's alone)
//   bench_table --measure COMMAND...   (runs COMMAND, prints its peak memory and CPU time)

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/support/BenchPictures.h"
#include "gpu/kernels/ShaderLibrary.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/GifWriter.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/VideoToGif.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/GaussianBlur.h"
#include "platform/metal/KernelArgs.h"
#include "platform/metal/KernelDispatch.h"
#include "platform/metal/Library.h"
#include "platform/metal/SeparableConvolution.h"
#include "platform/metal/Texture.h"

extern char** environ;

namespace {

constexpr size_t kWidth = 4032;
constexpr size_t kHeight = 3024;

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Timing {
    double wallMs { 0 };
    double cpuMs { 0 };
};

// Best wall time of `runs` runs, with the CPU time of that run.
Timing best(int runs, const std::function<void()>& body)
{
    Timing result { 1e300, 0 };
    for (int i = 0; i < runs; ++i) {
        double wall = nowMs(), cpu = cpuMs();
        body();
        double elapsed = nowMs() - wall;
        if (elapsed < result.wallMs)
            result = { elapsed, cpuMs() - cpu };
    }
    return result;
}

struct ChildResult {
    bool ok { false };
    double wallMs { 0 };
    double cpuMs { 0 };
    double peakMegabytes { 0 };
    std::string output;
};

// Runs a program (found on PATH) with extra environment entries, its standard output captured.
ChildResult runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {})
{
    ChildResult result;
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    double start = nowMs();
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t length;
    while ((length = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, size_t(length));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.wallMs = nowMs() - start;
    result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    result.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

std::optional<double> field(const std::string& text, const std::string& name)
{
    auto at = text.find(name + "=");
    if (at == std::string::npos)
        return std::nullopt;
    return std::atof(text.c_str() + at + name.size() + 1);
}

// ---- the table ---------------------------------------------------------------------------------------------

void printHeader()
{
    std::printf("%-44s %16s %22s %8s  %-34s %s\n", "work", "ours", "peer or floor", "ratio", "goal", "met");
}

void printRow(const std::string& work, const std::string& ours, const std::string& peer, double ratio,
    const std::string& goal, bool met)
{
    char ratioText[32];
    if (std::isfinite(ratio))
        std::snprintf(ratioText, sizeof(ratioText), "%.2fx", ratio);
    else
        std::snprintf(ratioText, sizeof(ratioText), "-");
    std::printf("%-44s %16s %22s %8s  %-34s %s\n", work.c_str(), ours.c_str(), peer.c_str(), ratioText, goal.c_str(),
        std::isfinite(ratio) ? (met ? "yes" : "NO") : "-");
    std::fflush(stdout);
}

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

// ---- filter pipeline -----------------------------------------------------------------------------------------

using benchsupport::makeTexture;

const Ref<metal::Texture>& photo()
{
    static Ref<metal::Texture> texture = benchsupport::makePhotoTexture(kWidth, kHeight);
    return texture;
}

std::vector<uint8_t> floatBytes(float value)
{
    std::vector<uint8_t> out(sizeof(float));
    std::memcpy(out.data(), &value, sizeof(float));
    return out;
}

struct Pass {
    std::string kernel;
    std::vector<uint8_t> parameter;
    Ref<metal::Texture> input;
    Ref<metal::Texture> output;
};

// One pass as a filter runs it: its own command buffer, committed and waited for.
void runPass(metal::CommandQueue& queue, const Pass& pass)
{
    static std::map<std::string, Ref<metal::ComputePipelineState>> pipelines;
    auto& pipeline = pipelines[pass.kernel];
    if (!pipeline) {
        auto device = metal::Device::systemDefault();
        auto function = device->makeDefaultLibrary().value()->makeFunction(pass.kernel).value();
        pipeline = device->makeComputePipelineState(*function).value();
    }
    auto commandBuffer = queue.makeCommandBuffer();
    auto encoder = commandBuffer->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline);
    encoder->setTexture(pass.output, 0);
    encoder->setTexture(pass.input, 1);
    if (!pass.parameter.empty())
        encoder->setBytes(pass.parameter.data(), pass.parameter.size(), 0);
    encoder->dispatchThreadgroups(
        { (pass.output->width() + 15) / 16, (pass.output->height() + 15) / 16, 1 }, { 16, 16, 1 });
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    if (commandBuffer->status() != metal::CommandBufferStatus::Completed)
        std::abort();
}

// The floor: one read and one write of the texture's bytes, spread over the pool as a pass is.
double copyFloorMs()
{
    auto destination = makeTexture(kWidth, kHeight);
    const auto& source = photo();
    size_t rowBytes = kWidth * 4;
    return best(7, [&] {
        base::parallelFor(kHeight, 16, [&](size_t begin, size_t end) {
            std::memcpy(destination->row(begin), source->row(begin), (end - begin) * rowBytes);
        });
    }).wallMs;
}

std::optional<ChildResult> vipsPeer(const std::vector<std::string>& arguments)
{
#ifdef VANTOR_VIPS_PEER
    std::vector<std::string> command { VANTOR_VIPS_PEER };
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildResult result = runChild(command);
    if (result.ok)
        return result;
#else
    (void)arguments;
#endif
    return std::nullopt;
}

void filterRows(double floorMs)
{
    gpu::kernels::installShaderLibrary();
    auto queue = metal::Device::systemDefault()->makeCommandQueue();
    auto a = makeTexture(kWidth, kHeight);
    auto b = makeTexture(kWidth, kHeight);
    auto c = makeTexture(kWidth, kHeight);
    std::vector<Pass> chain { { "brightnessKernel", floatBytes(0.1f), photo(), a },
        { "contrastKernel", floatBytes(1.2f), a, b }, { "saturationKernel", floatBytes(1.3f), b, c } };
    std::string floorText = format("%.2f ms", floorMs) + " copy";
    double chainMs = 0;
    for (const Pass& pass : chain) {
        runPass(*queue, pass);
        double ms = best(7, [&] { runPass(*queue, pass); }).wallMs;
        chainMs += ms;
        printRow("colour chain 12 MP: " + pass.kernel, format("%.2f ms", ms), floorText, ms / floorMs,
            "each pass <= 2x the copy floor", ms / floorMs <= 2.0);
    }
    // Scaling: the same passes on one thread against the pool.
    double serialMs = 0;
    for (const Pass& pass : chain) {
        auto device = metal::Device::systemDefault();
        auto function = device->makeDefaultLibrary().value()->makeFunction(pass.kernel).value();
        metal::KernelArgs args;
        args.setTexture(0, pass.output.get());
        args.setTexture(1, pass.input.get());
        args.setBytes(0, pass.parameter.data(), pass.parameter.size());
        serialMs += best(3, [&] {
            metal::runKernel(
                function->info().function(), args, uint32_t(kWidth), uint32_t(kHeight), metal::Threading::Serial);
        }).wallMs;
    }
    size_t threads = base::ThreadPool::shared().threadCount() + 1;
    double speedUp = serialMs / chainMs;
    printRow("colour chain: speed-up over one thread", format("%.2fx", speedUp),
        format("%.0f threads", double(threads)), speedUp / double(threads), "near-linear (>= 0.75 of the threads)",
        speedUp / double(threads) >= 0.75);
    if (auto peer = vipsPeer({ "chain" })) {
        double vipsMs = *field(peer->output, "wall_ms");
        printRow("colour chain (3 passes) vs libvips in-process", format("%.2f ms", chainMs),
            format("%.2f ms vips", vipsMs), chainMs / vipsMs, "information", true);
    }

    // Gaussian sigma 10.
    auto device = metal::Device::systemDefault();
    metal::GaussianBlur blur(device, 10);
    auto blurred = makeTexture(kWidth, kHeight);
    (void)blur.apply(*photo(), *blurred);
    double blurMs = best(5, [&] { (void)blur.apply(*photo(), *blurred); }).wallMs;
    printRow("Gaussian sigma 10, 12 MP", format("%.2f ms", blurMs), floorText, blurMs / floorMs,
        "<= 10x the copy floor", blurMs / floorMs <= 10.0);
    if (auto peer = vipsPeer({ "gauss" })) {
        double vipsMs = *field(peer->output, "wall_ms");
        printRow("Gaussian sigma 10 vs libvips gaussblur (integer)", format("%.2f ms", blurMs),
            format("%.2f ms vips", vipsMs), blurMs / vipsMs, "information", true);
    }
    // The float arithmetic as reference: the fixed-point result must stay within one level of it.
    auto reference = makeTexture(kWidth, kHeight);
    (void)metal::convolveSeparable(
        *photo(), *reference, blur.weights(), blur.weights(), metal::Threading::Parallel, metal::Arithmetic::Float);
    int difference = 0;
    for (size_t y = 0; y < kHeight; ++y) {
        const uint8_t* p = blurred->row(y);
        const uint8_t* q = reference->row(y);
        for (size_t i = 0; i < kWidth * 4; ++i)
            difference = std::max(difference, std::abs(int(p[i]) - int(q[i])));
    }
    printRow("Gaussian: largest difference from float", format("%.0f levels", difference), "1 level",
        double(difference), "within 1/255", difference <= 1);

    auto small = makeTexture(1080, size_t(double(kHeight) * 1080 / kWidth));
    float factor = 1080.f / float(kWidth);
    struct {
        float width, height;
    } size { factor, factor };
    std::vector<uint8_t> sizeBytes(sizeof(size));
    std::memcpy(sizeBytes.data(), &size, sizeof(size));
    Pass resize { "resizeKernel", sizeBytes, photo(), small };
    runPass(*queue, resize);
    double resizeMs = best(5, [&] { runPass(*queue, resize); }).wallMs;
    if (auto peer = vipsPeer({ "resize" })) {
        double vipsMs = *field(peer->output, "wall_ms");
        printRow("resize 12 MP to 1080 wide vs libvips", format("%.2f ms", resizeMs), format("%.2f ms vips", vipsMs),
            resizeMs / vipsMs, "information", true);
    }
}

// ---- media ------------------------------------------------------------------------------------------------

std::filesystem::path workFolder()
{
    static std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("vantor-table-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool haveFfmpeg()
{
    static bool have = runChild({ "ffmpeg", "-version" }).ok;
    return have;
}

void gifRow()
{
    std::filesystem::path raw = workFolder() / "frames-480.rgba";
    if (!runChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=480x480:rate=10",
                      "-frames:v", "60", "-pix_fmt", "rgba", "-f", "rawvideo", raw.string() })
             .ok) {
        std::printf("GIF row skipped: ffmpeg could not make the frames\n");
        return;
    }
    std::vector<uint8_t> bytes = readFile(raw);
    constexpr size_t frameBytes = 480 * 480 * 4;
    std::vector<Ref<gfx::Image>> frames;
    for (size_t offset = 0; offset + frameBytes <= bytes.size(); offset += frameBytes)
        frames.push_back(
            gfx::Image::fromRGBA(bytes.data() + offset, { 480, 480 }, 480 * 4, gfx::AlphaFormat::Straight).value());
    size_t ourBytes = 0;
    Timing ours = best(3, [&] {
        gfx::GifWriter writer;
        for (const auto& frame : frames)
            (void)writer.addFrame(frame, 0.1);
        ourBytes = writer.encode().value().size();
    });
    std::filesystem::path peerGif = workFolder() / "ffmpeg-global.gif";
    std::vector<std::string> command { "ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
        "480x480", "-r", "10", "-i", raw.string(), "-filter_complex",
        "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop", "0", peerGif.string() };
    ChildResult peer;
    for (int i = 0; i < 3; ++i) {
        ChildResult run = runChild(command);
        if (run.ok && (!peer.ok || run.wallMs < peer.wallMs))
            peer = run;
    }
    if (!peer.ok) {
        std::printf("GIF row: ffmpeg failed\n");
        return;
    }
    double peerBytes = double(std::filesystem::file_size(peerGif));
    printRow("GIF 60 frames 480x480: size", format("%.0f KB", double(ourBytes) / 1024),
        format("%.0f KB ffmpeg global", peerBytes / 1024), double(ourBytes) / peerBytes, "no larger",
        double(ourBytes) <= peerBytes);
    printRow("GIF 60 frames 480x480: CPU", format("%.0f ms", ours.cpuMs), format("%.0f ms ffmpeg", peer.cpuMs),
        ours.cpuMs / peer.cpuMs, "<= 1.5x ffmpeg's CPU", ours.cpuMs <= 1.5 * peer.cpuMs);
    printRow("GIF 60 frames 480x480: wall", format("%.0f ms", ours.wallMs), format("%.0f ms ffmpeg", peer.wallMs),
        ours.wallMs / peer.wallMs, "faster wall", ours.wallMs < peer.wallMs);
}

// The video to GIF conversion on its own, for a child process whose peak memory is then the conversion's.
int videoToGifMain(const char* source, const char* destination, const char* fps)
{
    kit::VideoToGif::Request request;
    request.sourceUrl = source;
    request.destinationUrl = destination;
    request.frameRate = std::atof(fps);
    auto made = kit::VideoToGif::makeGif(request);
    if (!made.hasValue()) {
        std::fprintf(stderr, "%s\n", made.error().toString().c_str());
        return 1;
    }
    return 0;
}

void videoToGifRow(const std::string& self)
{
    // 20 s of 1080p; the GIF at full size, at a few frames per second so the row takes a minute, not ten.
    const char* fps = std::getenv("VANTOR_TABLE_GIF_FPS") ? std::getenv("VANTOR_TABLE_GIF_FPS") : "4";
    std::filesystem::path movie = workFolder() / "movie-1080p.mp4";
    if (!runChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t",
                      "20", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie.string() })
             .ok) {
        std::printf("video -> GIF row skipped: ffmpeg could not make the movie\n");
        return;
    }
    std::filesystem::path ourGif = workFolder() / "ours-1080p.gif";
    auto measured = [&](std::vector<std::string> command, std::vector<std::string> environment = {}) {
        command.insert(command.begin(), { self, "--measure" });
        ChildResult result = runChild(command, environment);
        result.peakMegabytes = field(result.output, "peak_mb").value_or(0);
        result.cpuMs = field(result.output, "cpu_ms").value_or(0);
        return result;
    };
    ChildResult eight
        = measured({ self, "--video-to-gif", movie.string(), ourGif.string(), fps }, { "VANTOR_THREADS=8" });
    ChildResult two
        = measured({ self, "--video-to-gif", movie.string(), ourGif.string(), fps }, { "VANTOR_THREADS=2" });
    std::filesystem::path peerGif = workFolder() / "ffmpeg-1080p.gif";
    ChildResult peer = measured({ "ffmpeg", "-y", "-loglevel", "error", "-i", movie.string(), "-filter_complex",
        std::string("[0:v]fps=") + fps + ",split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop", "0",
        peerGif.string() });
    if (!eight.ok || !two.ok || !peer.ok) {
        std::printf("video -> GIF row: a conversion failed\n");
        return;
    }
    std::string label = std::string("video -> GIF 20 s 1080p at ") + fps + " fps: peak";
    printRow(label + " (8 threads)", format("%.0f MB", eight.peakMegabytes),
        format("%.0f MB ffmpeg", peer.peakMegabytes), eight.peakMegabytes / peer.peakMegabytes, "<= 1.2x ffmpeg's peak",
        eight.peakMegabytes <= 1.2 * peer.peakMegabytes);
    printRow(label + " (2 threads)", format("%.0f MB", two.peakMegabytes), format("%.0f MB at 8", eight.peakMegabytes),
        two.peakMegabytes / eight.peakMegabytes, "independent of core count",
        std::abs(two.peakMegabytes / eight.peakMegabytes - 1) <= 0.25);
    printRow("video -> GIF: wall (8 threads)", format("%.0f ms", eight.wallMs), format("%.0f ms ffmpeg", peer.wallMs),
        eight.wallMs / peer.wallMs, "information", true);
}

void h264Row()
{
    constexpr int width = 1080, height = 1920, frameCount = 60;
    std::filesystem::path raw = workFolder() / "encode-1080x1920.bgra";
    if (!runChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1080x1920:rate=30",
                      "-frames:v", "60", "-pix_fmt", "bgra", "-f", "rawvideo", raw.string() })
             .ok) {
        std::printf("H.264 row skipped: ffmpeg could not make the frames\n");
        return;
    }
    std::vector<uint8_t> frames = readFile(raw);
    const size_t frameBytes = size_t(width) * height * 4;
    std::filesystem::path output = workFolder() / "ours.mp4";
    Timing ours = best(3, [&] {
        std::filesystem::remove(output);
        auto writer = av::AssetWriter::create(output).value();
        av::VideoSettings settings;
        settings.width = width;
        settings.height = height;
        settings.quality = 23;
        settings.encoderPreset = "veryfast";
        auto input = writer->addVideoInput(settings).value();
        (void)writer->startWriting();
        writer->startSession(av::Time::zero());
        for (int i = 0; i < frameCount && size_t(i + 1) * frameBytes <= frames.size(); ++i)
            (void)input->appendPixels(frames.data() + size_t(i) * frameBytes, width * 4, { width, height },
                av::VideoPixelFormat::BGRA, av::Time(i, 30));
        (void)writer->finishWriting();
    });
    std::filesystem::path peerOutput = workFolder() / "ffmpeg.mp4";
    ChildResult peer;
    for (int i = 0; i < 3; ++i) {
        ChildResult run = runChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
            "1080x1920", "-r", "30", "-i", raw.string(), "-c:v", "libx264", "-preset", "veryfast", "-crf", "23",
            "-pix_fmt", "yuv420p", peerOutput.string() });
        if (run.ok && (!peer.ok || run.wallMs < peer.wallMs))
            peer = run;
    }
    if (!peer.ok)
        return;
    printRow("H.264 1080x1920, 60 frames: wall", format("%.0f ms", ours.wallMs),
        format("%.0f ms ffmpeg CLI", peer.wallMs), ours.wallMs / peer.wallMs, "<= 1.0x ffmpeg CLI",
        ours.wallMs <= peer.wallMs);
}

void pngRow()
{
    auto picture = benchsupport::drawPicture(3240, 3240, true);
    size_t ourBytes = 0;
    Timing ours = best(3, [&] { ourBytes = gfx::encodePng(*picture).value().size(); });
    std::filesystem::path raw = workFolder() / "png-3240.rgba";
    {
        std::vector<uint8_t> rgba = picture->toRGBA(gfx::AlphaFormat::Straight);
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
    }
    auto peer = vipsPeer({ "png", raw.string(), "3240", "3240", "3" });
    if (!peer) {
        printRow("PNG encode 3240x3240: wall", format("%.0f ms", ours.wallMs), "-", NAN, "", false);
        return;
    }
    double peerWall = *field(peer->output, "wall_ms"), peerCpu = *field(peer->output, "cpu_ms");
    double peerBytes = *field(peer->output, "bytes");
    printRow("PNG encode 3240x3240: wall", format("%.0f ms", ours.wallMs), format("%.0f ms vips", peerWall),
        ours.wallMs / peerWall, "about vips' wall (<= 1.15x)", ours.wallMs <= 1.15 * peerWall);
    printRow("PNG encode 3240x3240: CPU", format("%.0f ms", ours.cpuMs), format("%.0f ms vips", peerCpu),
        ours.cpuMs / peerCpu, "<= 3.55 s (half of 7.1 s before)", ours.cpuMs <= 3550);
    printRow("PNG encode 3240x3240: size", format("%.0f KB", double(ourBytes) / 1024),
        format("%.0f KB vips c=1", peerBytes / 1024), double(ourBytes) / peerBytes, "no larger than vips'",
        double(ourBytes) <= peerBytes);
}

} // namespace

// Runs a command as a child of this small, freshly started process and prints the child's peak memory and
// CPU time. A child spawned straight from the table would be charged the table's own peak: the kernel keeps
// the larger of the parent's and the child's high-water mark across the exec.
int measureMain(char** command)
{
    pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    if (pid < 0)
        return 1;
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("peak_mb=%.1f cpu_ms=%.1f\n", double(usage.ru_maxrss) / 1024.0, cpu);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--video-to-gif")
        return videoToGifMain(argv[2], argv[3], argv[4]);
    if (argc >= 3 && std::string(argv[1]) == "--measure")
        return measureMain(argv + 2);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::printf("Performance table: %zu pool threads (+ the caller); best of several runs each; on a shared "
                "machine the figures are noisy.\n",
        base::ThreadPool::shared().threadCount());
    // VANTOR_TABLE_ROWS picks rows (filters,png,gif,h264,video); all by default.
    const char* only = std::getenv("VANTOR_TABLE_ROWS");
    auto wanted = [only](const char* row) { return !only || std::strstr(only, row); };
    printHeader();
    if (wanted("filters")) {
        double floorMs = copyFloorMs();
        printRow("copy floor: one read + write of 12 MP, all threads", format("%.2f ms", floorMs), "", NAN, "", true);
        filterRows(floorMs);
    }
    if (wanted("png"))
        pngRow();
    if (haveFfmpeg()) {
        if (wanted("gif"))
            gifRow();
        if (wanted("h264"))
            h264Row();
        if (wanted("video"))
            videoToGifRow(self);
    } else {
        std::printf("ffmpeg is not installed: the GIF, video and H.264 rows have no peer\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(workFolder(), ignored);
    return 0;
}
