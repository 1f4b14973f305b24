/*
 * Records textures and audio buffers into a movie file through an asset writer that a factory
 * makes anew for each writing. start builds that writer and its inputs, and the first timed frame
 * opens the session. Each frame is copied by a compute pass into one reused texture, read back
 * into a pixel buffer and appended; audio joins once the session is open. finish ends the file and
 * returns the object to idle through a notification, while cancel does so at once. A non-null
 * writer field marks a writing under way, and one lock guards it with the flags and handlers.
 */
#include "gpu/LMGpuVideoWriter.h"

#include <algorithm>
#include <any>

#include "gpu/AudioSampleBuffer.h"
#include "gpu/LMGpuDevice.h"
#include "gpu/LMGpuTexture.h"
#include "gpu/MovieAssetWriter.h"
#include "gpu/detail/Locked.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"
#include "platform/metal/Texture.h"

gpu::AssetWriterFactory LMGpuVideoWriter::defaultAssetWriterFactory()
{
    return [](const std::filesystem::path& url, const std::string& fileType) -> Ref<gpu::AssetWriter> {
        return gpu::MovieAssetWriter::create(url, fileType);
    };
}

// The GPU pipeline and texture are made here and kept for the object's whole life, so a failure to
// get them reaches the caller as an error. The asset writer is left to start, where a failure is
// only logged.
base::Expected<Ref<LMGpuVideoWriter>> LMGpuVideoWriter::create(std::filesystem::path url, LMGpuIntSize frameSize,
    std::string fileType, gpu::AssetWriter::OutputSettings outputSettings, gpu::AssetWriterFactory assetWriterFactory)
{
    // An empty std::function would throw when start calls it, so it is turned into an error here.
    if (!assetWriterFactory)
        return base::makeError(base::ErrorCode::Unsupported, "this build cannot write movies", "LMGpuVideoWriter");
    if (frameSize.width < 1 || frameSize.height < 1)
        return base::makeError(
            base::ErrorCode::InvalidArgument, "a video frame needs a width and a height", "LMGpuVideoWriter");
    // Shared ownership is what lets finish obtain a weak reference through weak_from_this.
    auto writer = std::make_shared<LMGpuVideoWriter>(PrivateTag {}, std::move(url), frameSize, std::move(fileType),
        std::move(outputSettings), std::move(assetWriterFactory));

    auto& device = *LMGpuDevice::sharedDevice();
    ASSIGN_OR_RETURN(auto library, device.makeDefaultLibrary());
    ASSIGN_OR_RETURN(auto function, library->makeFunction("passThroughKernel"));
    ASSIGN_OR_RETURN(writer->computePipeline, device.makeComputePipelineState(*function));
    // The kernel writes this texture and newTextureAvailable reads it back at four bytes a pixel,
    // which BGRA8Unorm matches. Its size is the output frame size, whatever the size of the
    // incoming textures.
    writer->outputTexture = device.makeTexture(
        metal::TextureDescriptor::texture2D(metal::PixelFormat::BGRA8Unorm, std::size_t(frameSize.width),
            std::size_t(frameSize.height), metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite));
    if (!writer->outputTexture)
        return base::makeError(base::ErrorCode::TooLarge, "no texture for the video frames", "LMGpuVideoWriter");
    return writer;
}

// threadgroupCount rounds up so that groups of 16 by 16 also cover the right and bottom edges:
// 1920 by 1080 gives 1935 / 16 = 120 and 1095 / 16 = 68, where plain division would give 67 and
// leave the last 8 rows unwritten.
LMGpuVideoWriter::LMGpuVideoWriter(PrivateTag, std::filesystem::path url, LMGpuIntSize frameSize, std::string fileType,
    gpu::AssetWriter::OutputSettings outputSettings, gpu::AssetWriterFactory factory)
    : m_url(std::move(url))
    , m_frameSize(frameSize)
    , m_fileType(std::move(fileType))
    , m_outputSettings(std::move(outputSettings))
    , threadgroupCount { std::size_t(frameSize.width + 15) / 16, std::size_t(frameSize.height + 15) / 16, 1 }
    , m_assetWriterFactory(std::move(factory))
{
}

// An observer is still registered if the object goes away before its finish notification was
// handled; removing it keeps a dead callback out of the notification centre.
LMGpuVideoWriter::~LMGpuVideoWriter()
{
    std::lock_guard guard(lock);
    if (m_finishObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_finishObserver);
}

bool LMGpuVideoWriter::hasAudioTrack() const
{
    return gpu::detail::readLocked(lock, _hasAudioTrack);
}

void LMGpuVideoWriter::setHasAudioTrack(bool hasAudioTrack)
{
    gpu::detail::writeLocked(lock, _hasAudioTrack, hasAudioTrack);
}

bool LMGpuVideoWriter::expectsMediaDataInRealTime() const
{
    return gpu::detail::readLocked(lock, _expectsMediaDataInRealTime);
}

void LMGpuVideoWriter::setExpectsMediaDataInRealTime(bool expects)
{
    gpu::detail::writeLocked(lock, _expectsMediaDataInRealTime, expects);
}

// Puts the object back to idle; the caller holds the lock. The options and the finish observer are
// left alone, so the next start uses the same options.
void LMGpuVideoWriter::reset()
{
    writer = nullptr;
    videoInput = false;
    sessionStarted = false;
    audioInput = false;
    startHandler = nullptr;
    progress = nullptr;
}

// Runs with the lock held. On false it may leave a writer and a video input behind, so start must
// call reset; a leftover writer would make later starts be refused.
bool LMGpuVideoWriter::prepareAssetWriter()
{
    writer = m_assetWriterFactory(m_url, m_fileType);
    if (!writer) {
        base::log("Can not create asset writer");
        return false;
    }
    // The stored settings are const, so a copy is filled in. The frame size given to create
    // replaces any width or height the caller put there.
    auto settings = m_outputSettings;
    settings[gpu::AssetWriter::kVideoWidthKey] = m_frameSize.width;
    settings[gpu::AssetWriter::kVideoHeightKey] = m_frameSize.height;
    // The option is read straight from its field: the public getter would lock the mutex again,
    // and std::mutex is not recursive.
    if (!writer->addVideoInput(settings, _expectsMediaDataInRealTime)) {
        base::log("Asset writer can not add video input");
        return false;
    }
    videoInput = true;
    if (_hasAudioTrack) {
        // A refused audio input fails the whole start, even though the video input was accepted.
        if (!writer->addAudioInput(kAudioSampleRate, 1, _expectsMediaDataInRealTime)) {
            base::log("Asset writer can not add audio input");
            return false;
        }
        audioInput = true;
    }
    return true;
}

void LMGpuVideoWriter::start(StartHandler newStartHandler, Progress newProgress)
{
    std::lock_guard guard(lock);
    // A refused start must not redirect the reports of the writing under way.
    if (writer) {
        base::log("Should not call start(startHandler:progress:) before last writing operation is finished");
        return;
    }
    // The handlers are stored before the preparation, so the reset on either failure path clears
    // them too.
    startHandler = std::move(newStartHandler);
    progress = std::move(newProgress);
    if (!prepareAssetWriter()) {
        reset();
        return;
    }
    if (!writer->startWriting()) {
        reset();
        base::log("Asset writer can not start writing");
    }
}

// The lock is held from the first check to the append, GPU wait included, because successive
// frames share outputTexture.
void LMGpuVideoWriter::newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource&)
{
    std::unique_lock guard(lock);
    // Copies are taken under the lock because the first frame clears the start handler and a
    // cancel after the unlock clears both. Calling the copies also lets a handler call back into
    // this object without deadlock.
    auto frameStartHandler = startHandler;
    auto frameProgress = progress;
    auto sampleTime = texture.sampleTime();
    std::optional<bool> appended;

    // Each step may drop the frame; the handlers are called after the lock is released either way.
    [&] {
        // A texture without a sample time is skipped before the session opens, so the start
        // handler waits for the first frame that has one.
        if (!sampleTime || !writer || !videoInput)
            return;
        if (!sessionStarted) {
            // The session starts once per writing, at the first frame, even when that frame gets no buffer.
            startHandler = nullptr;
            // The session starts at the frame's own time, not at zero: a first frame stamped 5 s
            // opens it at 5 s.
            writer->startSession(*sampleTime);
            sessionStarted = true;
        }
        // A fresh buffer per frame: the encoder may still hold the one appended before.
        auto pixelBuffer = writer->makePixelBuffer();
        if (!pixelBuffer) {
            base::log("Can not create pixel buffer");
            return;
        }
        auto commandBuffer = LMGpuDevice::sharedCommandQueue()->makeCommandBuffer();
        auto encoder = commandBuffer ? commandBuffer->makeComputeCommandEncoder() : nullptr;
        if (!encoder) {
            base::log("Can not create compute command buffer or encoder");
            return;
        }
        encoder->setComputePipelineState(computePipeline);
        // Slot 0 is the destination, read back below; slot 1 is the incoming texture.
        encoder->setTexture(outputTexture, 0);
        encoder->setTexture(texture.metalTexture(), 1);
        encoder->dispatchThreadgroups(threadgroupCount, threadgroupSize);
        encoder->endEncoding();
        commandBuffer->commit();
        // getBytes reads the texture on the CPU, so the GPU must have finished writing it.
        commandBuffer->waitUntilCompleted();

        // An input that is not ready costs this frame only: it is dropped rather than waited for,
        // and the session stays open.
        if (!writer->isVideoInputReady() || writer->status() != gpu::AssetWriter::Status::Writing) {
            base::log("Asset writer or video input is not ready for writing this frame");
            return;
        }
        // The asset writer chose the buffer's layout, so it is checked before getBytes fills it.
        // Rows may be padded: a width of 1920 needs at least 7680 bytes a row, and rows of 7744
        // bytes need 7744 * 1080 = 8363520 bytes in all.
        if (pixelBuffer->bytes.size() < pixelBuffer->bytesPerRow * outputTexture->height()
            || pixelBuffer->bytesPerRow < outputTexture->width() * 4) {
            base::log("Can not get pixel buffer base address");
            return;
        }
        outputTexture->getBytes(pixelBuffer->bytes.data(), pixelBuffer->bytesPerRow,
            metal::Region::make2D(0, 0, outputTexture->width(), outputTexture->height()));
        // Set only when an append is attempted: a frame dropped earlier reports no progress, while
        // a refused append reports false.
        appended = writer->appendPixelBuffer(std::move(pixelBuffer), *sampleTime);
    }();
    guard.unlock();

    // Runs before the first frame's progress report, and also when that frame was dropped after
    // the session opened.
    if (frameStartHandler && sampleTime)
        frameStartHandler(*sampleTime);
    if (appended && frameProgress)
        frameProgress({ LMGpuVideoWriterProgressType::Kind::video, *sampleTime, *appended });
}

void LMGpuVideoWriter::audioSampleBufferAvailable(const gpu::AudioSampleBuffer& sampleBuffer)
{
    std::unique_lock guard(lock);
    auto bufferProgress = progress;
    // Audio that arrives before the first timed video frame is dropped, as is all audio when start
    // added no audio input.
    if (!audioInput || !writer || !sessionStarted)
        return;
    if (!writer->isAudioInputReady() || writer->status() != gpu::AssetWriter::Status::Writing) {
        base::log("Asset writer or audio input is not ready for writing this frame");
        return;
    }
    bool appended = writer->appendAudio(sampleBuffer);
    guard.unlock();
    if (bufferProgress)
        bufferProgress({ LMGpuVideoWriterProgressType::Kind::audio, sampleBuffer.outputPresentationTime, appended });
}

void LMGpuVideoWriter::finish(std::function<void()> completion)
{
    std::unique_lock guard(lock);
    // A refused call returns without running the completion.
    if (!videoInput || !writer || writer->status() != gpu::AssetWriter::Status::Writing) {
        base::log("Should not call finish(completion:) while video writer is not writing");
        return;
    }
    writer->markInputsAsFinished();
    // One token per finishing, so a late notification of an earlier writing cannot reset a later one.
    std::shared_ptr<const void> token = std::make_shared<const int>(0);
    // The observer holds a weak reference, so a registered callback does not keep this object
    // alive.
    WeakRef<LMGpuVideoWriter> weakSelf = weak_from_this();
    m_finishObserver = base::NotificationCenter::defaultCenter().addObserver(
        kFinishNotification, [weakSelf, token](const base::Notification& notification) {
            // any_cast needs the exact type, so the token is declared as a pointer to const void
            // here and where it is posted, although it points to an int.
            auto* object = std::any_cast<std::shared_ptr<const void>>(&notification.object);
            if (!object || *object != token)
                return;
            if (auto self = weakSelf.lock())
                self->finishWritingNotification();
        });
    // This local reference keeps the asset writer alive after the unlock, when another thread may
    // clear the field.
    auto finishingWriter = writer;
    // The movie writer may complete at once; its completion takes the lock, so it is handed over outside.
    guard.unlock();
    // The completion keeps no reference to the writer, which may be gone by then.
    finishingWriter->finishWriting([token, completion = std::move(completion)] {
        // Posted before the completion is called, so that the reset comes ahead of the caller's
        // code, which may want to start again.
        base::NotificationCenter::defaultCenter().post(kFinishNotification, token);
        if (completion)
            completion();
    });
}

// The observer serves a single finishing, so it is unregistered along with the reset. Clearing its
// id keeps the destructor from removing it a second time.
void LMGpuVideoWriter::finishWritingNotification()
{
    std::lock_guard guard(lock);
    reset();
    if (m_finishObserver) {
        base::NotificationCenter::defaultCenter().removeObserver(*m_finishObserver);
        m_finishObserver.reset();
    }
}

void LMGpuVideoWriter::cancel()
{
    std::lock_guard guard(lock);
    if (!videoInput || !writer || writer->status() != gpu::AssetWriter::Status::Writing) {
        base::log("Should not call cancel() while video writer is not writing");
        return;
    }
    // Cancelling needs no notification: the object is idle when this returns, no handler is
    // called, and a new start may follow directly.
    writer->markInputsAsFinished();
    writer->cancelWriting();
    reset();
}
