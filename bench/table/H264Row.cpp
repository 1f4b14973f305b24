#include <cstdio>

#include "bench/table/TableSupport.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"

namespace table {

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

} // namespace table
