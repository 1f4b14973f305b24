#pragma once

// Tiny clips written by the tests themselves, and ways to recognise their frames after a round trip.
// Header-only so the kit tests can use it in their own test target.

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/AudioBuffer.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Image.h"

namespace av::testing {

// Frame i is a flat colour that encodes i (red and green in steps of 32, so lossy coding cannot confuse two
// frames) with a white block in its top-left quarter, so orientation survives a round trip visibly.
inline gfx::Pixel colorForFrame(int index)
{
    return { static_cast<uint8_t>(32 * (index % 8) + 16), static_cast<uint8_t>(32 * ((index / 8) % 8) + 16), 96, 255 };
}

inline Ref<gfx::Image> makeFrame(gfx::IntSize size, int index)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    gfx::Pixel color = colorForFrame(index);
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, size.width / 2.0, size.height / 2.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return gfx::Image::adoptSurface(surface, 1, gfx::ImageOrientation::Up, false);
}

inline bool channelsNear(gfx::Pixel a, gfx::Pixel b, int tolerance = 12)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The frame index a decoded picture shows, judged at a point of its coloured (not white) area; -1 if none.
inline int frameIndexAt(const gfx::Image& image, int x, int y)
{
    gfx::Pixel pixel = image.pixelAt(x, y);
    for (int index = 0; index < 64; ++index) {
        if (channelsNear(pixel, colorForFrame(index)))
            return index;
    }
    return -1;
}

// The index shown by an upright frame of an unrotated clip: read in its bottom-right quarter.
inline int frameIndexOf(const gfx::Image& image)
{
    return frameIndexAt(image, image.pixelWidth() * 3 / 4, image.pixelHeight() * 3 / 4);
}

inline bool isWhiteAt(const gfx::Image& image, int x, int y)
{
    return channelsNear(image.pixelAt(x, y), { 255, 255, 255, 255 });
}

struct ClipSpec {
    gfx::IntSize size { 64, 48 };
    int frameCount { 10 };
    int framesPerSecond { 30 };
    gfx::AffineTransform transform;
    // Seconds of a 440 Hz tone, from time zero; none when 0.
    double audioSeconds { 0 };
    int audioSampleRate { 44100 };
    bool optimizeForNetworkUse { false };
    // When set, one frame per entry, shown that many centiseconds (frameCount and framesPerSecond then only
    // hint the encoder), as a movie made from GIF frames.
    std::vector<int> frameCentiseconds;
};

inline AudioBuffer makeTone(double startSeconds, int frameCount, int sampleRate, int channels = 1)
{
    AudioBuffer buffer;
    buffer.sampleRate = sampleRate;
    buffer.channelCount = channels;
    int64_t first = std::llround(startSeconds * sampleRate);
    buffer.presentationTime = Time(first, sampleRate);
    buffer.samples.resize(static_cast<size_t>(frameCount) * channels);
    for (int i = 0; i < frameCount; ++i) {
        float value = 0.5f * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(first + i) / sampleRate);
        for (int c = 0; c < channels; ++c)
            buffer.samples[static_cast<size_t>(i) * channels + c] = value;
    }
    return buffer;
}

// Frame i at i / framesPerSecond, in the clip's timescale.
inline base::Expected<void> writeClip(const std::filesystem::path& path, const ClipSpec& spec)
{
    ASSIGN_OR_RETURN(Ref<AssetWriter> writer, AssetWriter::create(path));
    VideoSettings settings;
    settings.width = spec.size.width;
    settings.height = spec.size.height;
    settings.expectedFrameRate = spec.framesPerSecond;
    settings.encoderPreset = "ultrafast";
    ASSIGN_OR_RETURN(Ref<AssetWriterInput> video, writer->addVideoInput(settings));
    video->setTransform(spec.transform);
    Ref<AssetWriterInput> audio;
    if (spec.audioSeconds > 0) {
        AudioSettings audioSettings;
        audioSettings.sampleRate = spec.audioSampleRate;
        ASSIGN_OR_RETURN(audio, writer->addAudioInput(audioSettings));
    }
    writer->setShouldOptimizeForNetworkUse(spec.optimizeForNetworkUse);
    RETURN_IF_ERROR(writer->startWriting());
    writer->startSession(Time::zero());
    Time end(spec.frameCount, spec.framesPerSecond);
    if (spec.frameCentiseconds.empty()) {
        for (int i = 0; i < spec.frameCount; ++i)
            RETURN_IF_ERROR(video->appendImage(*makeFrame(spec.size, i), Time(i, spec.framesPerSecond)));
    } else {
        int64_t start = 0;
        for (size_t i = 0; i < spec.frameCentiseconds.size(); ++i) {
            RETURN_IF_ERROR(video->appendImage(*makeFrame(spec.size, static_cast<int>(i)), Time(start, 100)));
            start += spec.frameCentiseconds[i];
        }
        end = Time(start, 100);
    }
    if (audio) {
        int total = static_cast<int>(std::lround(spec.audioSeconds * spec.audioSampleRate));
        for (int start = 0; start < total; start += 4096) {
            int count = std::min(4096, total - start);
            RETURN_IF_ERROR(
                audio->appendAudio(makeTone(double(start) / spec.audioSampleRate, count, spec.audioSampleRate)));
        }
    }
    writer->endSession(end);
    return writer->finishWriting();
}

// A file with a tone of that many samples (at 44.1 kHz) and no video track.
inline base::Expected<void> writeSoundOnly(const std::filesystem::path& path, int sampleCount)
{
    ASSIGN_OR_RETURN(Ref<AssetWriter> writer, AssetWriter::create(path));
    ASSIGN_OR_RETURN(Ref<AssetWriterInput> audio, writer->addAudioInput({}));
    RETURN_IF_ERROR(writer->startWriting());
    writer->startSession(Time::zero());
    RETURN_IF_ERROR(audio->appendAudio(makeTone(0, sampleCount, 44100)));
    return writer->finishWriting();
}

// The described clip written into the folder: its path (and a failure of the test when it could not be written).
inline std::filesystem::path clipIn(
    const std::filesystem::path& folder, const ClipSpec& spec, const std::string& name = "clip.mp4")
{
    auto file = folder / name;
    auto written = writeClip(file, spec);
    EXPECT_TRUE(written.hasValue()) << written.error().toString();
    return file;
}

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names in the folder, hidden ones included.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What ffprobe, a decoder of its own, reads from the file: "key=value" lines of the frame count and duration.
inline std::map<std::string, std::string> probe(const std::filesystem::path& file)
{
    std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=nb_read_frames:format=duration -of default=noprint_wrappers=1 '"
        + file.string() + "' 2>&1";
    std::map<std::string, std::string> values;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return values;
    char line[256];
    while (std::fgets(line, sizeof(line), pipe.get())) {
        std::string text(line);
        auto equals = text.find('=');
        if (equals != std::string::npos)
            values[text.substr(0, equals)] = text.substr(equals + 1, text.find_last_not_of("\r\n") - equals);
    }
    return values;
}

} // namespace av::testing
