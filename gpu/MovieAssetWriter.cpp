/*
 * Carries the AssetWriter interface over to the media layer, translating settings, times and
 * buffers into that layer's own types. Video and audio each go through an input that exists only
 * once its add call has succeeded; until then the readiness queries and the append calls answer
 * false. The size accepted for the video input is remembered and later shapes the buffers handed
 * out for frames. Media layer errors are not passed on: callers see null or false, and creation
 * and append errors are also logged.
 */
#include "gpu/MovieAssetWriter.h"

#include <algorithm>
#include <array>

#include "gpu/AudioSampleBuffer.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/AudioBuffer.h"
#include "platform/av/AudioSettings.h"
#include "platform/av/VideoSettings.h"
#include "platform/base/Log.h"

namespace gpu {

namespace {

    // The epoch is not carried over. A time without the valid flag, or with a timescale of 0 or
    // less, becomes the media layer's invalid time.
    av::Time toAvTime(MediaTime time)
    {
        return time.isValid() ? av::Time(time.value, time.timescale) : av::Time::invalid();
    }

    // Returns 0 for a missing key, another value type or a number outside 1 to 65536, so callers
    // need only one test for a bad setting. Fractions are cut off: 1920.7 gives 1920, while 0.5
    // and 70000 both give 0.
    int intSetting(const AssetWriter::OutputSettings& settings, const char* key)
    {
        auto found = settings.find(key);
        if (found == settings.end())
            return 0;
        if (auto* value = std::get_if<std::int64_t>(&found->second))
            return *value > 0 && *value <= 1 << 16 ? int(*value) : 0;
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined. NaN fails the comparison and gives 0.
        if (auto* value = std::get_if<double>(&found->second))
            return *value >= 1 && *value <= 1 << 16 ? int(*value) : 0;
        return 0;
    }

} // namespace

Ref<MovieAssetWriter> MovieAssetWriter::create(const std::filesystem::path& url, const std::string& fileType)
{
    // The media layer writes MPEG-4 only; another container must not silently get one.
    static constexpr std::array kMpeg4Types { "", "mp4", "m4v" };
    // The comparison is by content and case sensitive, so "MP4" is refused, while an empty type
    // counts as MPEG-4.
    if (std::find(kMpeg4Types.begin(), kMpeg4Types.end(), fileType) == kMpeg4Types.end()) {
        base::log("Movie writer can not write file type " + fileType);
        return nullptr;
    }
    auto writer = av::AssetWriter::create(url);
    if (!writer.hasValue()) {
        base::log("Movie writer can not write " + url.string() + ": " + writer.error().toString());
        return nullptr;
    }
    return std::make_shared<MovieAssetWriter>(std::move(writer).value());
}

MovieAssetWriter::MovieAssetWriter(Ref<av::AssetWriter> writer)
    : m_writer(std::move(writer))
{
}

bool MovieAssetWriter::addVideoInput(const OutputSettings& settings, bool)
{
    av::VideoSettings videoSettings;
    videoSettings.width = intSetting(settings, kVideoWidthKey);
    videoSettings.height = intSetting(settings, kVideoHeightKey);
    // A 0 from intSetting refuses the input before the media layer is asked.
    if (!videoSettings.width || !videoSettings.height)
        return false;
    auto input = m_writer->addVideoInput(videoSettings);
    if (!input.hasValue())
        return false;
    // Input and size are stored only after the media layer has accepted them, so a failed call
    // leaves the earlier state as it was.
    m_videoInput = std::move(input).value();
    m_width = videoSettings.width;
    m_height = videoSettings.height;
    return true;
}

bool MovieAssetWriter::addAudioInput(double sampleRate, int channelCount, bool)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(sampleRate >= 1 && sampleRate <= 384000) || channelCount < 1)
        return false;
    av::AudioSettings audioSettings;
    // The media layer takes a whole rate, so a fraction is dropped: 44100.5 becomes 44100.
    audioSettings.sampleRate = int(sampleRate);
    audioSettings.channelCount = channelCount;
    auto input = m_writer->addAudioInput(audioSettings);
    if (!input.hasValue())
        return false;
    m_audioInput = std::move(input).value();
    return true;
}

bool MovieAssetWriter::startWriting()
{
    return m_writer->startWriting().hasValue();
}

AssetWriter::Status MovieAssetWriter::status() const
{
    return m_writer->status();
}

void MovieAssetWriter::startSession(MediaTime sourceTime)
{
    m_writer->startSession(toAvTime(sourceTime));
}

bool MovieAssetWriter::isVideoInputReady() const
{
    return m_videoInput && m_videoInput->isReadyForMoreMediaData();
}

bool MovieAssetWriter::isAudioInputReady() const
{
    return m_audioInput && m_audioInput->isReadyForMoreMediaData();
}

Ref<PixelBuffer> MovieAssetWriter::makePixelBuffer()
{
    // Without a video input there is no size to allocate for.
    if (!m_videoInput)
        return nullptr;
    auto buffer = std::make_shared<PixelBuffer>();
    buffer->width = std::size_t(m_width);
    buffer->height = std::size_t(m_height);
    // Four bytes per pixel with no padding between rows: 1280 x 720 gives rows of 5120 bytes and
    // 3686400 zeroed bytes in all.
    buffer->bytesPerRow = buffer->width * 4;
    buffer->bytes.assign(buffer->bytesPerRow * buffer->height, 0);
    return buffer;
}

bool MovieAssetWriter::appendPixelBuffer(Ref<PixelBuffer> buffer, MediaTime presentationTime)
{
    // The media layer gets a bare pointer, so the buffer must really hold the rows it claims. Rows
    // may be longer than width * 4, since the stride is passed along, but not shorter.
    if (!m_videoInput || !buffer || buffer->bytes.size() < buffer->bytesPerRow * buffer->height
        || buffer->bytesPerRow < buffer->width * 4)
        return false;
    auto appended = m_videoInput->appendPixels(buffer->bytes.data(), buffer->bytesPerRow,
        { int(buffer->width), int(buffer->height) }, av::VideoPixelFormat::BGRA, toAvTime(presentationTime));
    // A refused frame is logged and reported as false; the writer itself is neither cancelled nor
    // finished here.
    if (!appended.hasValue())
        base::log("Movie writer dropped a frame: " + appended.error().toString());
    return appended.hasValue();
}

bool MovieAssetWriter::appendAudio(const AudioSampleBuffer& sampleBuffer)
{
    if (!m_audioInput)
        return false;
    av::AudioBuffer buffer;
    buffer.presentationTime = toAvTime(sampleBuffer.outputPresentationTime);
    buffer.sampleRate = sampleBuffer.sampleRate;
    buffer.channelCount = sampleBuffer.channelCount;
    buffer.samples = sampleBuffer.samples;
    auto appended = m_audioInput->appendAudio(buffer);
    if (!appended.hasValue())
        base::log("Movie writer dropped audio: " + appended.error().toString());
    return appended.hasValue();
}

void MovieAssetWriter::markInputsAsFinished()
{
    // Either input may be absent, as in a movie without sound.
    if (m_videoInput)
        m_videoInput->markAsFinished();
    if (m_audioInput)
        m_audioInput->markAsFinished();
}

void MovieAssetWriter::finishWriting(std::function<void()> completion)
{
    m_writer->finishWriting(std::move(completion));
}

void MovieAssetWriter::cancelWriting()
{
    m_writer->cancelWriting();
}

} // namespace gpu
