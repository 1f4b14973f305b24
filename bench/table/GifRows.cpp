#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/table/TableSupport.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/kit/VideoToGif.h"

namespace table {

namespace {

    constexpr int kGifSide = 480;
    constexpr double kVideoToGifCpuRatio = 1.2;
    constexpr const char* kVideoToGifGoal = "<= 1.2x ffmpeg's CPU, no larger file";
    // The rate the video-to-GIF row asks for when VANTOR_TABLE_GIF_FPS names none: the clip's own.
    constexpr const char* kClipRate = "clip";
    // The rate of the movies the video-to-GIF row converts.
    constexpr const char* kMovieRate = "30";

    // The mean PSNR (dB, all channels) of a GIF's frames against the source's frames, as `reference` (an ffmpeg
    // filter chain that picks and converts the frames) gives them; `source` is ffmpeg's input options and path.
    // NAN when ffmpeg cannot tell.
    double gifPsnr(const std::filesystem::path& gif, const std::string& source, const std::string& reference)
    {
        std::string graph = "[0:v]format=rgb24[g];[1:v]" + reference + ",format=rgb24[s];[g][s]psnr";
        ChildResult run = runChild({ "sh", "-c",
            "ffmpeg -loglevel info -i '" + gif.string() + "' " + source + " -lavfi '" + graph + "' -f null - 2>&1" });
        auto at = run.output.rfind("average:");
        return run.ok && at != std::string::npos ? std::atof(run.output.c_str() + at + 8) : NAN;
    }

    // 60 frames of 480x480 from an ffmpeg test source, written by our GifWriter and by ffmpeg (one palette for
    // all frames, as ours), each a whole process reading the same raw frames from a file and writing its GIF:
    // size, CPU and wall, each with the sizes beside it.
    void gifRowFor(const std::string& self, const std::string& name, const std::string& source)
    {
        std::filesystem::path raw = workFolder() / ("frames-480-" + name + ".rgba");
        if (!runChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", source, "-frames:v", "60",
                          "-pix_fmt", "rgba", "-f", "rawvideo", raw.string() })
                 .ok) {
            std::printf("GIF row (%s) skipped: ffmpeg could not make the frames\n", name.c_str());
            return;
        }
        std::filesystem::path ourGif = workFolder() / ("ours-" + name + ".gif");
        ChildResult ours = bestChild({ self, "--gif-encode", raw.string(), ourGif.string() });
        std::filesystem::path peerGif = workFolder() / ("ffmpeg-global-" + name + ".gif");
        ChildResult peer = bestChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
            "480x480", "-r", "10", "-i", raw.string(), "-filter_complex",
            "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop", "0", peerGif.string() });
        if (!ours.ok || !peer.ok) {
            std::printf("GIF row (%s): %s failed\n", name.c_str(), ours.ok ? "ffmpeg" : "our encoder");
            return;
        }
        double ourKb = double(std::filesystem::file_size(ourGif)) / 1024;
        double peerKb = double(std::filesystem::file_size(peerGif)) / 1024;
        std::string label = "GIF 480x480 x60 " + name + ", processes: ";
        printRow(label + "size", format("%.0f KB", ourKb), format("%.0f KB ffmpeg global", peerKb), ourKb / peerKb,
            "no larger", ourKb <= peerKb);
        printRow(label + "CPU", format("%.0f ms", ours.cpuMs) + format(", %.0f KB", ourKb),
            format("%.0f ms ffmpeg", peer.cpuMs) + format(", %.0f KB", peerKb), ours.cpuMs / peer.cpuMs,
            "<= 1.5x ffmpeg's CPU, no larger", ours.cpuMs <= 1.5 * peer.cpuMs && ourKb <= peerKb);
        printRow(label + "wall", format("%.0f ms", ours.wallMs) + format(", %.0f KB", ourKb),
            format("%.0f ms ffmpeg", peer.wallMs) + format(", %.0f KB", peerKb), ours.wallMs / peer.wallMs,
            "faster wall", ours.wallMs < peer.wallMs);
        // A smaller or cheaper file that looks worse has not met the goals above.
        std::string rawInput = "-f rawvideo -pix_fmt rgba -s 480x480 -r 10 -i '" + raw.string() + "'";
        double ourPsnr = gifPsnr(ourGif, rawInput, "null");
        double peerPsnr = gifPsnr(peerGif, rawInput, "null");
        printRow(label + "PSNR", format("%.2f dB", ourPsnr), format("%.2f dB ffmpeg", peerPsnr), ourPsnr / peerPsnr,
            "no worse than ffmpeg's", ourPsnr >= peerPsnr);
    }

} // namespace

// The GIF row's encode on its own: raw RGBA frames of 480x480 read from a file, written as a GIF.
int gifEncodeMain(const char* source, const char* destination)
{
    std::vector<uint8_t> bytes = readFile(source);
    constexpr size_t frameBytes = size_t(kGifSide) * kGifSide * 4;
    gfx::GifWriter writer;
    for (size_t offset = 0; offset + frameBytes <= bytes.size(); offset += frameBytes) {
        auto frame = gfx::Image::fromRGBA(
            bytes.data() + offset, { kGifSide, kGifSide }, kGifSide * 4, gfx::AlphaFormat::Straight);
        if (!frame.hasValue() || !writer.addFrame(frame.value(), 0.1).hasValue())
            return 1;
    }
    return writer.writeToFile(destination).hasValue() ? 0 : 1;
}

void gifRow(const std::string& self)
{
    // Mostly still: a moving pattern and a counter over a fixed background.
    gifRowFor(self, "still-ish", "testsrc2=size=480x480:rate=10");
    // Full motion: the pattern turning, so every pixel changes in every frame.
    gifRowFor(self, "full-motion", "testsrc2=size=680x680:rate=10,rotate=a=PI*t/6:ow=480:oh=480");
}

// The video to GIF conversion on its own, for a child process whose peak memory is then the conversion's.
int videoToGifMain(const char* source, const char* destination, const char* fps)
{
    kit::VideoToGif::Request request;
    request.sourceUrl = source;
    request.destinationUrl = destination;
    // "clip": no rate asked for, as the app's saves ask for none, so the clip's own rate is used.
    if (std::string(fps) != kClipRate)
        request.frameRate = std::atof(fps);
    auto made = kit::VideoToGif::makeGif(request);
    if (!made.hasValue()) {
        std::fprintf(stderr, "%s\n", made.error().toString().c_str());
        return 1;
    }
    return 0;
}

namespace {

    void videoToGifRowFor(const std::string& self, const std::string& name, const std::string& source)
    {
        // 20 s of 1080p; the GIF at full size and, as the app's saves make it, at the clip's own rate.
        // VANTOR_TABLE_GIF_FPS asks for another rate (4 makes the row a minute, not several), and the label says
        // so.
        const char* asked = std::getenv("VANTOR_TABLE_GIF_FPS");
        bool clipRate = !asked || !*asked;
        const char* fps = clipRate ? kClipRate : asked;
        const char* rate = clipRate ? kMovieRate : asked;
        std::string label = "video -> GIF 20 s 1080p " + name
            + (clipRate ? std::string(" at the clip's rate (") + rate + " fps): "
                        : std::string(" at ") + rate + " fps: ");
        std::filesystem::path movie = workFolder() / ("movie-1080p-" + name + ".mp4");
        if (!runChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", source, "-t", "20", "-c:v",
                          "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", movie.string() })
                 .ok) {
            printRow(label + "CPU", "-", "no movie from ffmpeg", NAN, kVideoToGifGoal, false);
            return;
        }
        std::filesystem::path ourGif = workFolder() / ("ours-1080p-" + name + ".gif");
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
        // Ours makes a palette for each frame, so the peer does too: it then holds one frame at a time, as ours
        // does, where ffmpeg's single palette for the whole clip would hold every frame first.
        std::filesystem::path peerGif = workFolder() / ("ffmpeg-1080p-" + name + ".gif");
        ChildResult peer = measured({ "ffmpeg", "-y", "-loglevel", "error", "-i", movie.string(), "-filter_complex",
            std::string("[0:v]fps=") + rate + ",split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1",
            "-loop", "0", peerGif.string() });
        if (!eight.ok || !two.ok || !peer.ok) {
            printRow(label + "CPU", eight.ok && two.ok ? "-" : "failed", peer.ok ? "-" : "ffmpeg failed", NAN,
                kVideoToGifGoal, false);
            return;
        }
        double ourMb = double(std::filesystem::file_size(ourGif)) / (1 << 20);
        double peerMb = double(std::filesystem::file_size(peerGif)) / (1 << 20);
        std::string sizes = format(", %.1f MB", ourMb);
        std::string peerSizes = format(", %.1f MB", peerMb);
        printRow(label + "peak (8 threads)", format("%.0f MB", eight.peakMegabytes),
            format("%.0f MB ffmpeg per frame", peer.peakMegabytes), eight.peakMegabytes / peer.peakMegabytes,
            "<= 1.2x ffmpeg's peak", eight.peakMegabytes <= 1.2 * peer.peakMegabytes);
        printRow(label + "peak (2 threads)", format("%.0f MB", two.peakMegabytes),
            format("%.0f MB at 8", eight.peakMegabytes), two.peakMegabytes / eight.peakMegabytes,
            "independent of core count", std::abs(two.peakMegabytes / eight.peakMegabytes - 1) <= 0.25);
        // A cheaper conversion that writes a larger file has not met the goal.
        bool noLarger = ourMb <= peerMb;
        printRow(label + "CPU (8 threads)", format("%.0f ms", eight.cpuMs) + sizes,
            format("%.0f ms ffmpeg", peer.cpuMs) + peerSizes, eight.cpuMs / peer.cpuMs, kVideoToGifGoal,
            eight.cpuMs <= kVideoToGifCpuRatio * peer.cpuMs && noLarger);
        printRow(label + "CPU (2 threads)", format("%.0f ms", two.cpuMs) + sizes,
            format("%.0f ms ffmpeg", peer.cpuMs) + peerSizes, two.cpuMs / peer.cpuMs, kVideoToGifGoal,
            two.cpuMs <= kVideoToGifCpuRatio * peer.cpuMs && noLarger);
        printRow(label + "wall (8 threads)", format("%.0f ms", eight.wallMs) + sizes,
            format("%.0f ms ffmpeg", peer.wallMs) + peerSizes, eight.wallMs / peer.wallMs, "information", true);
        // Each GIF against the movie's frames as its own encoder decodes them: ours takes the frame at or after
        // each sampling time, converted as BT.709; ffmpeg its own frame-rate filter and default conversion.
        std::string movieInput = "-i '" + movie.string() + "'";
        double ourPsnr
            = gifPsnr(ourGif, movieInput, std::string("fps=") + rate + ":round=up,scale=in_color_matrix=bt709");
        double peerPsnr = gifPsnr(peerGif, movieInput, std::string("fps=") + rate);
        printRow(label + "PSNR", format("%.2f dB", ourPsnr), format("%.2f dB ffmpeg", peerPsnr), ourPsnr / peerPsnr,
            "no worse than ffmpeg's", ourPsnr >= peerPsnr);
    }

} // namespace

void videoToGifRow(const std::string& self)
{
    // A test pattern: flat colours and a few moving shapes.
    videoToGifRowFor(self, "test-pattern", std::string("testsrc2=size=1920x1080:rate=") + kMovieRate);
    // The same with grain that changes every frame, as a camera's: every pixel changes in every frame.
    videoToGifRowFor(
        self, "grainy", std::string("testsrc2=size=1920x1080:rate=") + kMovieRate + ",noise=alls=20:allf=t");
}

} // namespace table
