/*
 * Builds GIF bytes from numbered frames and reads a media file's video back as time and picture
 * pairs, so a test can check both order and timing.
 */
#pragma once

#include <filesystem>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifWriter.h"
#include "tests/platform/av/AvTestSupport.h"

namespace gif_media_test {

// A GIF of frames made by av::testing::makeFrame (frame i encodes i), one per delay in seconds.
inline std::vector<uint8_t> gifWithDelays(gfx::IntSize size, const std::vector<double>& delays)
{
    gfx::GifWriter writer;
    // The index picks both frame and delay: delays { 0.1, 0.2 } give frame 0 for 0.1 s, then frame
    // 1 for 0.2 s.
    for (size_t i = 0; i < delays.size(); ++i)
        (void)writer.addFrame(av::testing::makeFrame(size, static_cast<int>(i)), delays[i]);
    return writer.encode().value();
}

struct ReadFrame {
    av::Time time;
    Ref<gfx::Image> image;
};

// An empty list also stands for a file that does not open or a reader that does not start.
inline std::vector<ReadFrame> readVideoFrames(const std::filesystem::path& file)
{
    std::vector<ReadFrame> frames;
    auto asset = av::Asset::open(file);
    if (!asset.hasValue())
        return frames;
    auto reader = av::AssetReader::create(asset.value()).value();
    if (!reader->addVideoOutput(av::VideoPixelFormat::BGRA).hasValue() || !reader->startReading().hasValue())
        return frames;
    while (auto frame = reader->copyNextVideoFrame())
        frames.push_back({ frame->presentationTime(), frame->image() });
    return frames;
}

} // namespace gif_media_test
