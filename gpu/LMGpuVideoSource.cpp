/*
 * Reads a video file frame by frame on a background queue and pushes each frame through a
 * transform filter, whose consumers are the source's consumers. start opens the file and queues
 * the work, prepareAssetReader sets up the outputs, and processAsset runs the loop, with optional
 * pacing, audio and timing. The lock guards the reader and the settings but is released around
 * callbacks and consumers, so cancel can clear the reader in between, and the loop looks at it
 * again after each such gap.
 */
#include "gpu/LMGpuVideoSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "gpu/LMGpuAudioConsumer.h"
#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/detail/Locked.h"
#include "gpu/filters/LMGpuTransformFilter.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AssetTrack.h"
#include "platform/av/MediaType.h"
#include "platform/av/VideoFrame.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/metal/Texture.h"
#include "platform/metal/TextureDescriptor.h"

namespace {

gpu::MediaTime toMediaTime(av::Time time)
{
    return time.isValid() ? gpu::MediaTime::make(time.value, time.timescale) : gpu::MediaTime {};
}

gpu::AudioSampleBuffer toSampleBuffer(av::AudioBuffer buffer)
{
    return { toMediaTime(buffer.presentationTime), buffer.sampleRate, buffer.channelCount, std::move(buffer.samples) };
}

// Compared in seconds because audio and video may use different timescales: 22050/44100 and
// 300/600 are both 0.5, so neither is after the other.
bool isAfter(gpu::MediaTime time, gpu::MediaTime frameTime)
{
    return time.seconds() > frameTime.seconds();
}

// Wraps the decoded pixels without a copy; the frame travels with the texture and keeps them alive.
Ref<metal::Texture> wrapFrame(const av::VideoFrame& frame, gpu::TextureCacheEntry& owner)
{
    // Only non-empty BGRA frames with readable bytes can be wrapped. Null makes processAsset stop
    // reading frames.
    if (frame.pixelFormat() != av::VideoPixelFormat::BGRA || frame.size().isEmpty() || !frame.bytes())
        return nullptr;
    // The cache entry and the texture share this one frame object, so the pixels last until both
    // have let go.
    auto kept = std::make_shared<av::VideoFrame>(frame);
    owner = kept;
    auto descriptor = metal::TextureDescriptor::texture2D(metal::PixelFormat::BGRA8Unorm,
        std::size_t(frame.size().width), std::size_t(frame.size().height), metal::TextureUsage::ShaderRead);
    // Consumers only read their input textures, so the frame's pixels are never written.
    return metal::Texture::wrap(
        descriptor, const_cast<std::uint8_t*>(kept->bytes()), kept->bytesPerRow(), std::shared_ptr<void>(kept));
}

} // namespace

// Plays against the real clock and sleeps on the reading thread; the other overload takes both
// from the caller.
Ref<LMGpuVideoSource> LMGpuVideoSource::create(std::filesystem::path url)
{
    return create(std::move(url), base::RealClock::shared(),
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
}

Ref<LMGpuVideoSource> LMGpuVideoSource::create(std::filesystem::path url, const base::Clock& clock, Sleep sleep)
{
    auto source = std::make_shared<LMGpuVideoSource>(PrivateTag {}, std::move(url), clock, std::move(sleep));
    // Done here and not in the constructor, because the Ref to the source exists only once
    // make_shared has returned.
    source->transformFilter->addSource(source);
    return source;
}

LMGpuVideoSource::LMGpuVideoSource(PrivateTag, std::filesystem::path url, const base::Clock& clock, Sleep sleep)
    : transformFilter(std::make_shared<LMGpuTransformFilter>(gfx::AffineTransform(), gfx::Point { 0, 0 }, true))
    , url(std::move(url))
    , m_clock(clock)
    , m_sleep(std::move(sleep))
{
}

LMGpuVideoSource::~LMGpuVideoSource() = default;

// The filter keeps the consumer list, so this and the add, insert and remove calls all go to it.
std::vector<Ref<LMGpuImageConsumer>> LMGpuVideoSource::consumers() const
{
    return transformFilter->consumers();
}

LMGpuVideoSource::PreprocessVideo LMGpuVideoSource::preprocessVideo() const
{
    return gpu::detail::readLocked(lock, _preprocessVideo);
}

void LMGpuVideoSource::setPreprocessVideo(PreprocessVideo preprocess)
{
    gpu::detail::writeLocked(lock, _preprocessVideo, std::move(preprocess));
}

Ref<LMGpuAudioConsumer> LMGpuVideoSource::audioConsumer() const
{
    return gpu::detail::readLocked(lock, _audioConsumer);
}

void LMGpuVideoSource::setAudioConsumer(Ref<LMGpuAudioConsumer> consumer)
{
    gpu::detail::writeLocked(lock, _audioConsumer, std::move(consumer));
}

bool LMGpuVideoSource::playWithVideoRate() const
{
    return gpu::detail::readLocked(lock, _playWithVideoRate);
}

void LMGpuVideoSource::setPlayWithVideoRate(bool value)
{
    gpu::detail::writeLocked(lock, _playWithVideoRate, value);
}

bool LMGpuVideoSource::benchmark() const
{
    return gpu::detail::readLocked(lock, _benchmark);
}

void LMGpuVideoSource::setBenchmark(bool value)
{
    gpu::detail::writeLocked(lock, _benchmark, value);
}

// Mean time per counted frame without the pacing waits, or 0 before the first one: 0.5 over 10
// frames gives 0.05.
double LMGpuVideoSource::averageFrameDuration() const
{
    std::lock_guard guard(lock);
    return processedFrameCount >= 1 ? totalProcessFrameTime / double(processedFrameCount) : 0;
}

void LMGpuVideoSource::start(Progress progress, Completion completion)
{
    {
        std::lock_guard guard(lock);
        // A reader is kept from its preparation until reset, so its presence means that a run is
        // in progress.
        if (assetReader) {
            base::log("Should not call start(progress:completion:) while asset reader is reading");
            return;
        }
    }
    auto opened = av::Asset::open(url);
    auto videoTracks = opened.hasValue() ? opened.value()->tracksWithMediaType(av::MediaType::Video)
                                         : std::vector<av::AssetTrack> {};
    if (videoTracks.empty()) {
        std::lock_guard guard(lock);
        reset();
        return;
    }
    // Set before the work is queued, so the first frame already passes through the filter with
    // this track's transform.
    transformFilter->setTransform(videoTracks.front().preferredTransform);
    // The queued job does not keep the source alive while it waits. Once it runs, self holds the
    // source until processAsset returns.
    WeakRef<LMGpuVideoSource> weakSelf = std::static_pointer_cast<LMGpuVideoSource>(shared_from_this());
    base::DispatchQueue::global().async([weakSelf, openedAsset = opened.value(), progress = std::move(progress),
                                            completion = std::move(completion)]() mutable {
        auto self = weakSelf.lock();
        if (!self)
            return;
        {
            std::lock_guard guard(self->lock);
            self->asset = std::move(openedAsset);
            // Preparation reads self->asset and may stop halfway, so the asset is set first and a
            // failure is followed by reset.
            if (!self->prepareAssetReader()) {
                self->reset();
                return;
            }
        }
        self->processAsset(std::move(progress), std::move(completion));
    });
}

// Acts only on a reader that is reading. Clearing assetReader is what tells processAsset, at its
// next look under the lock, to stop and report false.
void LMGpuVideoSource::cancel()
{
    std::lock_guard guard(lock);
    if (assetReader && assetReader->status() == av::AssetReader::Status::Reading) {
        assetReader->cancelReading();
        reset();
    }
}

void LMGpuVideoSource::resetBenchmark()
{
    std::lock_guard guard(lock);
    processedFrameCount = 0;
    totalProcessFrameTime = 0;
}

// The caller holds the lock. The benchmark totals are left alone, so they add up over several runs
// until resetBenchmark.
void LMGpuVideoSource::reset()
{
    asset = nullptr;
    assetReader = nullptr;
    videoOutput = false;
    audioOutput = false;
    lastAudioBuffer.reset();
}

// Runs under the lock. Audio is set up only if a consumer is present by now; a file without an
// audio track still succeeds, with audioOutput left false.
bool LMGpuVideoSource::prepareAssetReader()
{
    auto reader = av::AssetReader::create(asset);
    if (!reader.hasValue())
        return false;
    if (asset->tracksWithMediaType(av::MediaType::Video).empty())
        return false;
    assetReader = reader.value();
    if (!assetReader->addVideoOutput(av::VideoPixelFormat::BGRA).hasValue())
        return false;
    videoOutput = true;
    if (_audioConsumer) {
        if (asset->tracksWithMediaType(av::MediaType::Audio).empty())
            return true;
        if (!assetReader->addAudioOutput().hasValue())
            return false;
        audioOutput = true;
    }
    return true;
}

void LMGpuVideoSource::processAsset(Progress progress, Completion completion)
{
    std::unique_lock guard(lock);
    // The lock was free between preparation and this point, so a missing reader is checked for;
    // reading starts only from the Unknown status.
    if (!assetReader || assetReader->status() != av::AssetReader::Status::Unknown
        || !assetReader->startReading().hasValue()) {
        reset();
        return;
    }
    // Pacing and benchmarking are read once, so changing them affects the next run. A lastTime of
    // 0 stands for no benchmark.
    bool paced = _playWithVideoRate;
    double lastTime = _benchmark ? m_clock.now() : 0;
    double frameWait = 0;

    while (assetReader) {
        if (assetReader->status() != av::AssetReader::Status::Reading)
            break;
        auto frame = assetReader->copyNextVideoFrame();
        if (!frame)
            break;
        // The handler is copied and called without the lock, so it may call this source's setters;
        // a replacement takes effect from the next frame.
        if (auto preprocess = _preprocessVideo) {
            guard.unlock();
            preprocess(*frame);
            // cancel may have cleared the reader by now. This frame is still delivered, and since
            // reset also turned audioOutput off, the audio step below does not touch the missing
            // reader.
            guard.lock();
        }
        gpu::TextureCacheEntry cacheEntry;
        auto texture = wrapFrame(*frame, cacheEntry);
        if (!texture)
            break;
        auto frameTime = toMediaTime(frame->presentationTime());

        if (paced) {
            frameWait = 0;
            if (lastSampleFrameTime && lastActualPlayTime) {
                // The wait is the part of the frame gap not yet used up: frames 0.040 apart with
                // 0.015 gone since the last one sleep 0.025. A late frame goes out at once.
                double gap = frameTime.seconds() - lastSampleFrameTime->seconds();
                double elapsed = m_clock.now() - *lastActualPlayTime;
                if (elapsed < gap) {
                    // Whole microseconds, as an unsigned 32-bit count; a longer gap is capped there.
                    auto micros = std::min<double>((gap - elapsed) * 1e6, double(UINT32_MAX));
                    frameWait = std::floor(micros) / 1e6;
                    m_sleep(frameWait);
                }
            }
            lastSampleFrameTime = frameTime;
            // Read after the sleep, so the next gap is measured from when this frame was let
            // through.
            lastActualPlayTime = m_clock.now();
        }

        std::optional<gpu::AudioSampleBuffer> audioToDeliver;
        auto audioConsumer = _audioConsumer;
        if (audioConsumer) {
            // At most one buffer goes out per frame, and a held one stops further reading. With a
            // frame at 1.00, a buffer stamped 1.02 is held; the frame at 1.04 releases it.
            if (lastAudioBuffer) {
                if (!isAfter(lastAudioBuffer->outputPresentationTime, frameTime)) {
                    audioToDeliver = std::move(lastAudioBuffer);
                    lastAudioBuffer.reset();
                }
            } else if (audioOutput) {
                if (auto buffer = assetReader->copyNextAudioBuffer()) {
                    auto sampleBuffer = toSampleBuffer(std::move(*buffer));
                    if (isAfter(sampleBuffer.outputPresentationTime, frameTime))
                        lastAudioBuffer = std::move(sampleBuffer);
                    else
                        audioToDeliver = std::move(sampleBuffer);
                }
            }
        }
        // From here to the next lock only local values are used, as the fields may change
        // meanwhile.
        guard.unlock();

        // The cache entry moves along with the texture, so the decoded frame stays with the value
        // sent. progress and the audio follow once the filter call has returned.
        transformFilter->newTextureAvailable(
            LMGpuDefaultTexture(std::move(texture), frameTime, std::nullopt, false, std::move(cacheEntry)), *this);
        if (progress)
            progress(frameTime);
        if (audioToDeliver && audioConsumer)
            audioConsumer->audioSampleBufferAvailable(*audioToDeliver);

        guard.lock();
        if (lastTime != 0) {
            double now = m_clock.now();
            ++processedFrameCount;
            // Waiting is not work: 0.040 since the last reading with a 0.025 wait adds 0.015.
            totalProcessFrameTime += now - lastTime - frameWait;
            lastTime = now;
        }
    }

    // The frames are over but audio may remain. The held buffer goes first because it was read
    // before those still in the reader.
    if (auto audioConsumer = _audioConsumer) {
        if (lastAudioBuffer) {
            auto held = std::move(*lastAudioBuffer);
            lastAudioBuffer.reset();
            guard.unlock();
            audioConsumer->audioSampleBufferAvailable(held);
            guard.lock();
        }
        // Every condition is tested again after each delivery, since cancel may have run while the
        // lock was free.
        while (assetReader && assetReader->status() == av::AssetReader::Status::Reading && audioOutput) {
            auto buffer = assetReader->copyNextAudioBuffer();
            if (!buffer)
                break;
            guard.unlock();
            audioConsumer->audioSampleBufferAvailable(toSampleBuffer(std::move(*buffer)));
            guard.lock();
        }
    }
    // False when cancel cleared the reader during the run, in which case reset has already been
    // done.
    bool finished = bool(assetReader);
    if (finished)
        reset();
    // With the reader cleared and the lock released, the completion may call start again.
    guard.unlock();
    if (completion)
        completion(finished);
}

// Joining the filter's list means the consumer gets frames with the track's transform already
// applied.
Ref<LMGpuImageConsumer> LMGpuVideoSource::addConsumer(Ref<LMGpuImageConsumer> consumer)
{
    return transformFilter->addConsumer(std::move(consumer));
}

void LMGpuVideoSource::insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index)
{
    transformFilter->insertConsumer(std::move(consumer), index);
}

void LMGpuVideoSource::removeConsumer(const Ref<LMGpuImageConsumer>& consumer)
{
    transformFilter->removeConsumer(consumer);
}

// The filter itself stays connected, so a running read goes on and still reports progress.
void LMGpuVideoSource::removeAllConsumers()
{
    transformFilter->removeAllConsumers();
}
