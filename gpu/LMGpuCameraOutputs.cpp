// The outputs a camera adds to its session and removes again: photos for a delegate, detected objects for a
// delegate, and sound for an audio consumer.

#include <algorithm>
#include <utility>

#include "gpu/AudioSampleBuffer.h"
#include "gpu/LMGpuAudioConsumer.h"
#include "gpu/LMGpuCamera.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/detail/FaceDetector.h"
#include "gpu/filters/LMGpuRotateFilter.h"
#include "platform/av/AudioCaptureSession.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"

namespace {

// Units per second of the times handed to the audio consumer: a buffer at 1.5 seconds goes out
// with the value 1500000.
constexpr std::int32_t kAudioTimescale = 1000000;

base::Installed<LMGpuCamera::FaceDetection, std::mutex>& installedFaceDetector()
{
    // Made on first use and never deleted, so a search still running on a metadata queue while the
    // process exits can read it.
    static auto* detector = new base::Installed<LMGpuCamera::FaceDetection, std::mutex>;
    return *detector;
}

// The texture turned by 90 degrees, the box growing to hold it; none when the pass makes nothing.
Ref<metal::Texture> rotatedPhotoTexture(const Ref<metal::Texture>& texture)
{
    auto source = LMGpuStaticImageSource::create(texture);
    auto rotate = std::make_shared<LMGpuRotateFilter>(90.0f, true);
    source->addConsumer(rotate);
    // Has to come before the send: the output is read straight after transmitTexture, so the pass
    // must have finished by then.
    rotate->setRunSynchronously(true);
    source->transmitTexture();
    auto turned = rotate->outputTexture();
    source->removeAllConsumers();
    return turned;
}

} // namespace

Ref<LMGpuAudioConsumer> LMGpuCamera::audioConsumer() const
{
    std::lock_guard guard(lock);
    return _audioConsumer;
}

void LMGpuCamera::setAudioConsumer(Ref<LMGpuAudioConsumer> consumer)
{
    std::lock_guard guard(lock);
    _audioConsumer = std::move(consumer);
    // Clearing the consumer also closes the sound input. Replacing one consumer with another keeps
    // the open session, since addAudioOutput returns early when there is one.
    if (!_audioConsumer) {
        removeAudioInputAndOutput();
        return;
    }
    // When no input opens, the consumer is dropped again, so audioConsumer() returning null after
    // a set tells the caller that sound is not available.
    if (!addAudioOutput())
        _audioConsumer = nullptr;
}

// Lock held. Opens the first sound input that opens; in the camera's own session it runs at once when the
// camera does, in a session of its own from the next start.
bool LMGpuCamera::addAudioOutput()
{
    if (audioSession)
        return true;
    auto opened = av::AudioCaptureSession::open(soundInputs ? soundInputs() : std::vector<av::AudioCaptureDevice> {});
    if (!opened.hasValue()) {
        base::log("Can not add audio input");
        return false;
    }
    audioSession = opened.value();
    if (running && !multitpleSessions)
        startAudio();
    return true;
}

// Lock held.
void LMGpuCamera::removeAudioInputAndOutput()
{
    if (audioSession)
        audioSession->stop();
    audioSession = nullptr;
}

// Lock held.
void LMGpuCamera::startAudio()
{
    // The camera owns the session and the session holds this callback, so a strong reference would
    // keep both alive for good. shared_from_this needs the camera to be held in a Ref.
    std::weak_ptr<LMGpuCamera> weak = std::static_pointer_cast<LMGpuCamera>(shared_from_this());
    audioSession->start([weak](const av::AudioBuffer& buffer) {
        if (auto self = weak.lock())
            self->didOutputAudio(buffer);
    });
}

// On the audio thread.
void LMGpuCamera::didOutputAudio(const av::AudioBuffer& buffer)
{
    Ref<LMGpuAudioConsumer> consumer;
    {
        // The consumer is copied under the lock and called after it is released, so it may call
        // camera methods that take the lock. Buffers that arrive while paused are dropped, not
        // queued.
        std::lock_guard guard(lock);
        if (_isPaused)
            return;
        consumer = _audioConsumer;
    }
    if (!consumer)
        return;
    gpu::AudioSampleBuffer sampleBuffer;
    sampleBuffer.outputPresentationTime
        = gpu::MediaTime::make(buffer.presentationTime.convertScale(kAudioTimescale).value, kAudioTimescale);
    sampleBuffer.sampleRate = buffer.sampleRate;
    sampleBuffer.channelCount = buffer.channelCount;
    sampleBuffer.samples = buffer.samples;
    consumer->audioSampleBufferAvailable(sampleBuffer);
}

bool LMGpuCamera::canTakePhoto() const
{
    std::lock_guard guard(lock);
    return _canTakePhoto;
}

void LMGpuCamera::setCanTakePhoto(bool can)
{
    std::lock_guard guard(lock);
    _canTakePhoto = can;
    if (can) {
        _canTakePhoto = addPhotoOutput();
        return;
    }
    photoOutput = false;
    // A photo asked for but not yet taken is forgotten, so turning photos on again does not
    // deliver an old request.
    photoOutputRequest = false;
}

// Lock held. The photo output takes the device's next picture, so it can always join the session.
bool LMGpuCamera::addPhotoOutput()
{
    photoOutput = true;
    return true;
}

base::Expected<Ref<metal::Texture>> LMGpuCamera::photoTexture(const Ref<gfx::Image>& picture)
{
    // Null passes down the chain: a missing picture, a failed conversion and a failed turn all end
    // in the same error below.
    auto texture = picture ? LMGpuStaticImageSource::textureFromImage(*picture) : nullptr;
    auto turned = texture ? rotatedPhotoTexture(texture) : nullptr;
    if (!turned)
        return base::makeError(base::ErrorCode::Unknown, "Can not get Metal texture", kPhotoErrorDomain);
    return turned;
}

void LMGpuCamera::didOutputPhoto(
    const Ref<gfx::Image>& frame, const std::shared_ptr<LMGpuCameraPhotoDelegate>& delegate)
{
    // The delegate gets exactly one of the two calls for each frame. It is not checked for null,
    // so the caller has to pass a live one.
    auto photo = photoTexture(frame);
    if (photo.hasValue())
        delegate->cameraDidCapturePhoto(*this, photo.value());
    else
        delegate->cameraDidFailPhoto(*this, photo.error());
}

std::weak_ptr<LMGpuCameraPhotoDelegate> LMGpuCamera::photoDelegate() const
{
    std::lock_guard guard(lock);
    return _photoDelegate;
}

void LMGpuCamera::setPhotoDelegate(std::weak_ptr<LMGpuCameraPhotoDelegate> delegate)
{
    // Held weakly: setting a delegate does not keep it alive, and takePhoto ignores requests once
    // it is gone.
    std::lock_guard guard(lock);
    _photoDelegate = std::move(delegate);
}

std::weak_ptr<LMGpuCameraMetadataObjectDelegate> LMGpuCamera::metadataObjectDelegate() const
{
    std::lock_guard guard(lock);
    return _metadataObjectDelegate;
}

void LMGpuCamera::setMetadataObjectDelegate(std::weak_ptr<LMGpuCameraMetadataObjectDelegate> delegate)
{
    std::lock_guard guard(lock);
    _metadataObjectDelegate = std::move(delegate);
}

void LMGpuCamera::takePhoto()
{
    std::lock_guard guard(lock);
    // The request is a flag, not a count, so asking again while one is pending adds nothing.
    // Without a photo output or a live delegate the call is dropped and no failure is reported.
    if (photoOutput && !_photoDelegate.expired())
        photoOutputRequest = true;
}

std::vector<std::string> LMGpuCamera::availableMetadataObjectTypes()
{
    if (installedFaceDetector().value() || gpu::detail::FaceDetector::isAvailable())
        return { kMetadataObjectTypeFace };
    return {};
}

LMGpuCamera::FaceDetectorRegistration LMGpuCamera::installFaceDetector(FaceDetection detector)
{
    // The detector is shared by the whole process: it serves every camera and is preferred to the
    // built-in one.
    return installedFaceDetector().install(std::move(detector));
}

bool LMGpuCamera::addMetadataOutput(const std::vector<std::string>& types)
{
    std::lock_guard guard(lock);
    // An output that is already there keeps its types; to change them, call removeMetadataOutput
    // first.
    if (metadataOutput)
        return false;
    auto available = availableMetadataObjectTypes();
    std::vector<std::string> kept;
    // Types that are not available are left out without an error. Even if none remain, the output
    // counts as added and the result is true.
    for (const auto& type : types) {
        if (std::find(available.begin(), available.end(), type) != available.end())
            kept.push_back(type);
    }
    metadataOutput = std::move(kept);
    // Each added output gets a queue of its own, which also serves as its identity:
    // detectMetadataObjects compares queues to see whether its output is still the current one.
    metadataOutputQueue = base::DispatchQueue::makeSerial("com.Tesrin.LMGpuImage.Camera.metadataOutput");
    metadataSearching = false;
    metadataObjectsShown = false;
    return true;
}

// Lock held. Searches the picture on the metadata queue; the next picture is searched once this one is done.
void LMGpuCamera::detectMetadataObjects(const Ref<gfx::Image>& frame)
{
    std::weak_ptr<LMGpuCamera> weak = std::static_pointer_cast<LMGpuCamera>(shared_from_this());
    // Needs an added output, as the queue is null otherwise. The block's own reference keeps the
    // queue alive, so a later queue cannot have the same address and pass for this one.
    auto queue = metadataOutputQueue;
    queue->async([weak, queue, frame] {
        auto self = weak.lock();
        if (!self)
            return;
        auto detect = installedFaceDetector().value();
        auto faces = detect ? detect(*frame) : gpu::detail::FaceDetector::faces(*frame);
        std::vector<LMGpuMetadataObject> objects;
        // A failed search leaves the list empty and is handled like a picture without faces.
        if (faces.hasValue()) {
            for (const auto& face : faces.value())
                objects.push_back({ kMetadataObjectTypeFace, double(face.x), double(face.y), double(face.width),
                    double(face.height) });
        }
        std::shared_ptr<LMGpuCameraMetadataObjectDelegate> delegate;
        {
            std::lock_guard guard(self->lock);
            // Removed (or replaced) while it searched: nothing is told.
            if (self->metadataOutputQueue != queue)
                return;
            self->metadataSearching = false;
            // An empty result is told only once, so the delegate can clear what it shows. For
            // pictures with 0, 2, 0 and 0 faces it is called for the second and the third, and the
            // fourth is silent.
            bool wasShown = std::exchange(self->metadataObjectsShown, !objects.empty());
            if (objects.empty() && !wasShown)
                return;
            delegate = self->_metadataObjectDelegate.lock();
        }
        // Called with the lock released, so the delegate may use the camera, for instance to
        // remove this output.
        if (delegate)
            delegate->cameraDidOutputMetadataObjects(*self, objects);
    });
}

void LMGpuCamera::removeMetadataOutput()
{
    std::lock_guard guard(lock);
    metadataOutput.reset();
    // Makes the queue comparison fail for a search still under way, so its result is discarded.
    metadataOutputQueue = nullptr;
    metadataSearching = false;
    metadataObjectsShown = false;
}

bool LMGpuCamera::hasMetadataOutputForTesting() const
{
    std::lock_guard guard(lock);
    return metadataOutput.has_value();
}

std::vector<std::string> LMGpuCamera::metadataObjectTypesForTesting() const
{
    std::lock_guard guard(lock);
    // Empty both without an output and with one whose types were all left out;
    // hasMetadataOutputForTesting tells the two apart.
    return metadataOutput.value_or(std::vector<std::string> {});
}
