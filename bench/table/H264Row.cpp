#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>

#include "bench/table/TableSupport.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"

namespace table {

namespace {

    // Same settings as the CLI, both reading the same raw file.
    constexpr const char* kH264Goal = "<= 1.1x ffmpeg CLI's wall, same settings";

    // The raw frames (498 MB at full length) on tmpfs when there is one; both sides read them from there.
    std::filesystem::path rawFolder()
    {
        std::error_code error;
        std::filesystem::path shm = "/dev/shm";
        if (std::filesystem::is_directory(shm, error) && access(shm.c_str(), W_OK) == 0)
            return shm;
        return workFolder();
    }

    // The option string x264 writes into its stream, from "options: " to the end.
    std::string x264Options(const std::filesystem::path& file)
    {
        std::vector<uint8_t> bytes = readFile(file);
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        size_t start = text.find("x264 - core");
        if (start == std::string_view::npos)
            return {};
        size_t options = text.find("options: ", start);
        size_t end = text.find('\0', start);
        if (options == std::string_view::npos || options > end)
            return {};
        return std::string(text.substr(options, end - options));
    }

    constexpr int kVideoWidth = 1080, kVideoHeight = 1920, kVideoFrames = 60;

} // namespace

int h264EncodeMain(const char* raw, const char* destination)
{
    std::ifstream in(raw, std::ios::binary);
    if (!in)
        return 1;
    auto video = startVideo(destination, kVideoWidth, kVideoHeight);
    if (!video)
        return 1;
    auto& [writer, input] = *video;
    std::vector<uint8_t> frame(size_t(kVideoWidth) * kVideoHeight * 4);
    for (int i = 0; i < kVideoFrames && in.read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size()));
         ++i) {
        if (!input
                 ->appendPixels(frame.data(), kVideoWidth * 4, { kVideoWidth, kVideoHeight },
                     av::VideoPixelFormat::BGRA, av::Time(i, 30))
                 .hasValue())
            return 1;
    }
    return writer->finishWriting().hasValue() ? 0 : 1;
}

void h264Row()
{
    std::filesystem::path raw = rawFolder() / ("vantor-table-" + std::to_string(getpid()) + "-1080x1920.bgra");
    if (!runChild({ "ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1080x1920:rate=30",
                      "-frames:v", "60", "-pix_fmt", "bgra", "-f", "rawvideo", raw.string() })
             .ok) {
        printRow("H.264 1080x1920, 60 frames: wall (CPU)", "-", "no frames from ffmpeg", NAN, kH264Goal, false);
        std::filesystem::remove(raw);
        return;
    }
    // Ours as a whole process reading the raw file as it goes, as the CLI does.
    std::filesystem::path output = workFolder() / "ours.mp4";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ChildResult ours = bestChild({ self, "--h264-encode", raw.string(), output.string() });
    auto bestPeer = [&](const std::filesystem::path& file, const std::vector<std::string>& options) {
        std::vector<std::string> command { "ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "bgra",
            "-s", "1080x1920", "-r", "30", "-i", raw.string(), "-c:v", "libx264" };
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(file.string());
        return bestChild(command);
    };
    // The same pictures go into x264 on both sides: BT.709 in video range, each 2 x 2 block's mean for chroma, as
    // our encoder converts (the CLI's default BT.601 and wider chroma filter give a smoother, smaller stream).
    std::filesystem::path peerOutput = workFolder() / "ffmpeg.mp4";
    ChildResult peer = bestPeer(peerOutput,
        { "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-vf",
            "scale=out_color_matrix=bt709:out_range=tv:flags=area", "-colorspace", "bt709", "-color_primaries", "bt709",
            "-color_trc", "bt709" });
    // What a person typing the command would get at the same crf: the CLI's own conversion and preset (medium),
    // 4:2:0 as ours (a BGRA input would otherwise become 4:4:4, which few players take); and at our preset.
    std::filesystem::path defaultsOutput = workFolder() / "ffmpeg-defaults.mp4";
    ChildResult defaults = bestPeer(defaultsOutput, { "-crf", "23", "-pix_fmt", "yuv420p" });
    std::filesystem::path veryfastOutput = workFolder() / "ffmpeg-defaults-veryfast.mp4";
    ChildResult veryfast = bestPeer(veryfastOutput, { "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p" });
    std::filesystem::remove(raw);
    if (!peer.ok || !ours.ok) {
        printRow("H.264 1080x1920, 60 frames: wall (CPU)", ours.ok ? "-" : "failed", peer.ok ? "-" : "CLI failed", NAN,
            kH264Goal, false);
        return;
    }
    printRow("H.264 1080x1920, 60 frames: wall (CPU)", format("%.0f ms", ours.wallMs) + format(" (%.0f)", ours.cpuMs),
        format("%.0f ms", peer.wallMs) + format(" (%.0f) CLI", peer.cpuMs), ours.wallMs / peer.wallMs, kH264Goal,
        ours.wallMs <= 1.1 * peer.wallMs);
    std::error_code error;
    double ourBytes = double(std::filesystem::file_size(output, error));
    double peerBytes = double(std::filesystem::file_size(peerOutput, error));
    if (error)
        return;
    std::string ourOptions = x264Options(output), peerOptions = x264Options(peerOutput);
    std::string verdict = ourOptions.empty() ? "none found in ours"
        : ourOptions == peerOptions          ? "the same as the CLI's"
                                             : "ours " + ourOptions + "; CLI " + peerOptions;
    std::printf("H.264 x264 options: %s\n", verdict.c_str());
    printRow("H.264 1080x1920, 60 frames: file size", format("%.0f KB", ourBytes / 1024),
        format("%.0f KB CLI", peerBytes / 1024), ourBytes / peerBytes, "same size (within 2%)",
        std::abs(ourBytes / peerBytes - 1) <= 0.02);
    for (auto [name, run, file] : { std::tuple { "CLI defaults crf 23", &defaults, &defaultsOutput },
             std::tuple { "CLI veryfast crf 23", &veryfast, &veryfastOutput } }) {
        if (!run->ok)
            continue;
        double bytes = double(std::filesystem::file_size(*file, error));
        if (error)
            continue;
        std::string work = std::string("H.264 vs ") + name + ": ";
        printRow(work + "wall (CPU)", format("%.0f ms", ours.wallMs) + format(" (%.0f)", ours.cpuMs),
            format("%.0f ms", run->wallMs) + format(" (%.0f)", run->cpuMs), ours.wallMs / run->wallMs, "information",
            true);
        printRow(work + "size", format("%.0f KB ours", ourBytes / 1024), format("%.0f KB CLI", bytes / 1024),
            ourBytes / bytes, "information: both sizes", true);
    }
}

} // namespace table
