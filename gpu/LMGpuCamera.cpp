/*
 * Turns a capture device's pictures into textures and delivers them to a list of consumers.
 * Starting opens a session whose callbacks lead to didOutputFrame for pictures and didFail for
 * errors; changing the device while running goes through openSession again. One mutex guards the
 * settings, the pending photo requests and the benchmark counters. didOutputFrame copies what it
 * needs under that mutex, then calls handlers and consumers without it. Photo requests are only
 * noted when made, and a later picture serves them.
 */
#include "gpu/LMGpuCamera.h"

#include <utility>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "platform/av/AudioCaptureSession.h"
#include "platform/av/CaptureSession.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Image.h"

namespace {

constexpr std::int32_t kMicroseconds = 1000000;

const char* positionName(gpu::CaptureDevicePosition position)
{
    switch (position) {
    case gpu::CaptureDevicePosition::Front:
        return "front";
    case gpu::CaptureDevicePosition::Back:
        return "back";
    case gpu::CaptureDevicePosition::Unspecified:
        break;
    }
    return "unspecified";
}

// Sample times follow the main loop's clock where there is a loop, while the benchmark reads the
// real clock directly.
double secondsNow()
{
    auto* loop = base::RunLoop::main();
    return loop ? loop->clock().now() : base::RealClock::shared().now();
}

base::Error noTexture(const char* domain)
{
    return base::makeError(base::ErrorCode::Unknown, "Can not get Metal texture", domain);
}

// A copy of the picture that later pictures do not draw over.
Ref<metal::Texture> copied(const Ref<metal::Texture>& texture)
{
    // A filter reuses its output texture while the size stays the same, so a new filter for each
    // copy keeps the next copy from overwriting this one.
    return std::make_shared<LMGpuPassThroughFilter>(true)->filteredTexture({ texture });
}

// A generated picture's description ("testsrc=size=320x240:rate=30") with its rate option set to `rate`.
std::string withRate(const std::string& description, int rate)
{
    // With rate 15, "testsrc=size=320x240:rate=30" splits into "testsrc" and two options; the size
    // is kept, the old rate dropped, and the result is "testsrc=size=320x240:rate=15". A bare
    // "testsrc" becomes "testsrc=rate=15".
    auto equals = description.find('=');
    std::string result = description.substr(0, equals);
    // The first option written follows '=', later ones ':'. If no option is kept, the rate itself
    // is the first.
    char separator = '=';
    if (equals != std::string::npos) {
        std::string options = description.substr(equals + 1);
        std::size_t start = 0;
        // For the last option end equals the size, so start moves one past it and the loop ends.
        // The <= also lets an empty option string through once, where the empty test skips it.
        while (start <= options.size()) {
            auto end = std::min(options.find(':', start), options.size());
            auto option = options.substr(start, end - start);
            if (!option.empty() && option.rfind("rate=", 0) != 0 && option.rfind("r=", 0) != 0) {
                result += separator + option;
                separator = ':';
            }
            start = end + 1;
        }
    }
    return result + separator + "rate=" + std::to_string(rate);
}

} // namespace

std::optional<av::CaptureDevice> LMGpuCamera::machineCamera(gpu::CaptureDevicePosition position)
{
    if (position == gpu::CaptureDevicePosition::Back)
        return std::nullopt;
    return av::CaptureDevice::defaultDevice();
}

base::Expected<Ref<LMGpuCamera>> LMGpuCamera::create(
    const std::string& sessionPreset, gpu::CaptureDevicePosition position, bool multitpleSessions)
{
    return create(sessionPreset, position, multitpleSessions, &LMGpuCamera::machineCamera);
}

base::Expected<Ref<LMGpuCamera>> LMGpuCamera::create(const std::string&, gpu::CaptureDevicePosition position,
    bool multitpleSessions, DeviceLookup devices, SoundInputLookup soundInputs)
{
    // An empty lookup, a position without a camera and a device that fails its check all give the
    // same NotFound error.
    auto device = devices ? devices(position) : std::nullopt;
    if (!device || !device->check().hasValue())
        return base::makeError(base::ErrorCode::NotFound,
            std::string("no camera at the ") + positionName(position) + " position", "LMGpuCamera");
    // The machine's one camera faces its user.
    auto at = position == gpu::CaptureDevicePosition::Unspecified ? gpu::CaptureDevicePosition::Front : position;
    // The lookup is kept as well as used, because switchCameraPosition asks it for the other side
    // later.
    return std::make_shared<LMGpuCamera>(
        PrivateTag {}, std::move(*device), at, multitpleSessions, std::move(devices), std::move(soundInputs));
}

LMGpuCamera::LMGpuCamera(PrivateTag, av::CaptureDevice device, gpu::CaptureDevicePosition position,
    bool multitpleSessions, DeviceLookup devices, SoundInputLookup soundInputs)
    : camera(std::move(device))
    , cameraPosition(position)
    , multitpleSessions(multitpleSessions)
    , devices(std::move(devices))
    , soundInputs(std::move(soundInputs))
{
}

LMGpuCamera::~LMGpuCamera()
{
    if (session)
        session->stop();
    if (audioSession)
        audioSession->stop();
}

std::vector<Ref<LMGpuImageConsumer>> LMGpuCamera::consumers() const
{
    std::lock_guard guard(lock);
    return _consumers.items();
}

LMGpuCamera::PreprocessVideo LMGpuCamera::preprocessVideo() const
{
    std::lock_guard guard(lock);
    return _preprocessVideo;
}

void LMGpuCamera::setPreprocessVideo(PreprocessVideo preprocess)
{
    std::lock_guard guard(lock);
    _preprocessVideo = std::move(preprocess);
}

LMGpuCamera::WillTransmitTexture LMGpuCamera::willTransmitTexture() const
{
    std::lock_guard guard(lock);
    return _willTransmitTexture;
}

void LMGpuCamera::setWillTransmitTexture(WillTransmitTexture handler)
{
    std::lock_guard guard(lock);
    _willTransmitTexture = std::move(handler);
}

gpu::CaptureDevicePosition LMGpuCamera::position() const
{
    std::lock_guard guard(lock);
    return cameraPosition;
}

bool LMGpuCamera::benchmark() const
{
    std::lock_guard guard(lock);
    return _benchmark;
}

void LMGpuCamera::setBenchmark(bool on)
{
    std::lock_guard guard(lock);
    _benchmark = on;
}

// With 7 pictures counted and 0.02 s in total, the average is 0.02 / (7 - 5) = 0.01 s. The
// comparison also keeps the divisor above zero.
double LMGpuCamera::averageFrameDuration() const
{
    std::lock_guard guard(lock);
    return capturedFrameCount > ignoreInitialFrameCount
        ? totalCaptureFrameTime / double(capturedFrameCount - ignoreInitialFrameCount)
        : 0;
}

// The count starts over too, so the next five pictures are left out of the average again.
void LMGpuCamera::resetBenchmark()
{
    std::lock_guard guard(lock);
    capturedFrameCount = 0;
    totalCaptureFrameTime = 0;
}

bool LMGpuCamera::isPaused() const
{
    std::lock_guard guard(lock);
    return _isPaused;
}

void LMGpuCamera::setIsPaused(bool paused)
{
    std::lock_guard guard(lock);
    _isPaused = paused;
}

void LMGpuCamera::start()
{
    std::lock_guard guard(lock);
    running = true;
    openSession();
    if (audioSession)
        startAudio();
}

// The video session is dropped because openSession makes a new one, but the audio session is only
// stopped, so the next start still finds it and starts it again.
void LMGpuCamera::stop()
{
    std::lock_guard guard(lock);
    running = false;
    if (session)
        session->stop();
    session = nullptr;
    if (audioSession)
        audioSession->stop();
}

// Tells whether the camera was started and not stopped since. didFail leaves the flag alone, so
// true does not prove that the device opened.
bool LMGpuCamera::isRunning() const
{
    std::lock_guard guard(lock);
    return running;
}

// Lock held. A session is opened anew for each start and each change of device.
void LMGpuCamera::openSession()
{
    if (session)
        session->stop();
    session = av::CaptureSession::create(camera);
    // The camera owns the session and the session keeps these callbacks, so a strong reference in
    // them would keep both alive for good. shared_from_this needs the camera to be held by a Ref
    // already, as create arranges.
    std::weak_ptr<LMGpuCamera> weak = std::static_pointer_cast<LMGpuCamera>(shared_from_this());
    // The observers are set before the session starts, so the first picture or an early failure
    // finds them in place.
    session->setFrameObserver([weak](const Ref<gfx::Image>& frame) {
        if (auto self = weak.lock())
            self->didOutputFrame(frame);
    });
    session->setInterruptionHandler([weak](const base::Error& error) {
        if (auto self = weak.lock())
            self->didFail(error);
    });
    session->start([weak](base::Expected<void> opened) {
        if (auto self = weak.lock(); self && !opened.hasValue())
            self->didFail(opened.error());
    });
}

// A device that cannot deliver fails the photo waiting for its picture.
void LMGpuCamera::didFail(const base::Error& error)
{
    std::shared_ptr<LMGpuCameraPhotoDelegate> delegate;
    {
        // The request is cleared under the lock, but the delegate is called after it is released,
        // since the mutex is not recursive and the delegate may call the camera. Without a pending
        // takePhoto request the error goes no further.
        std::lock_guard guard(lock);
        if (!photoOutputRequest)
            return;
        photoOutputRequest = false;
        delegate = _photoDelegate.lock();
    }
    if (delegate)
        delegate->cameraDidFailPhoto(*this, error);
}

void LMGpuCamera::didOutputFrame(const Ref<gfx::Image>& frame)
{
    double start = 0;
    std::vector<Ref<LMGpuImageConsumer>> consumers;
    WillTransmitTexture willTransmit;
    PreprocessVideo preprocess;
    PhotoCompletion photoCompletion;
    std::shared_ptr<LMGpuCameraPhotoDelegate> photoDelegate;
    bool paused = false;
    bool isPhoto = false;
    gpu::CaptureDevicePosition position {};
    {
        // Handlers and consumers run after this block, so they may call the camera's locking
        // methods without deadlock. Settings they change take effect from the next picture.
        std::lock_guard guard(lock);
        paused = _isPaused;
        consumers = _consumers.items();
        willTransmit = _willTransmitTexture;
        preprocess = _preprocessVideo;
        position = cameraPosition;
        // Each request is taken and cleared in one step, so one picture serves it and a request
        // made by a handler below waits for the next picture.
        isPhoto = std::exchange(_needPhoto, false);
        photoCompletion = std::exchange(_capturePhotoCompletion, nullptr);
        if (std::exchange(photoOutputRequest, false))
            photoDelegate = _photoDelegate.lock();
        // The flag is set before the search begins, so pictures that arrive during it skip this
        // branch. An output with no types starts no search.
        if (metadataOutput && !metadataOutput->empty() && frame && !metadataSearching) {
            metadataSearching = true;
            detectMetadataObjects(frame);
        }
        if (_benchmark)
            start = base::RealClock::shared().now();
    }
    // The time is cut to whole microseconds: 1.5 s becomes 1500000 over a scale of 1000000. It is
    // read before the texture is made, so that work does not delay the stamp.
    auto sampleTime = gpu::MediaTime::make(std::int64_t(secondsNow() * kMicroseconds), kMicroseconds);
    auto texture = frame ? LMGpuStaticImageSource::textureFromImage(*frame) : nullptr;
    // The photo output works apart from the pictures the consumers get: a pause does not stop it.
    if (photoDelegate)
        didOutputPhoto(frame, photoDelegate);
    // Pictures that end here are not benchmarked, as the count rises only after delivery.
    if (paused || consumers.empty())
        return;
    if (preprocess && frame)
        preprocess(*frame);
    if (!texture) {
        if (photoCompletion)
            photoCompletion({ noTexture(kErrorDomain), sampleTime, position, isPhoto });
        return;
    }
    if (photoCompletion) {
        // A failed copy gives the completion an error, but the picture itself still goes to the
        // consumers.
        auto photo = copied(texture);
        photoCompletion({ photo ? base::Expected<Ref<metal::Texture>>(photo)
                                : base::Expected<Ref<metal::Texture>>(noTexture(kErrorDomain)),
            sampleTime, position, isPhoto });
    }
    if (willTransmit)
        willTransmit(texture, sampleTime);
    LMGpuDefaultTexture output(texture, sampleTime, position, isPhoto);
    // Filters run their passes inside this call, so the benchmark covers their work on this thread
    // as well.
    for (auto& consumer : consumers)
        consumer->newTextureAvailable(output, *this);
    // Zero means the benchmark was off when the picture came, so switching it on midway does not
    // count a picture without a start time. The sixth counted picture is the first whose time is
    // added.
    if (start != 0) {
        std::lock_guard guard(lock);
        if (++capturedFrameCount > ignoreInitialFrameCount)
            totalCaptureFrameTime += base::RealClock::shared().now() - start;
    }
}

void LMGpuCamera::capturePhoto(PhotoCompletion completion)
{
    std::lock_guard guard(lock);
    _needPhoto = true;
    _capturePhotoCompletion = std::move(completion);
}

// The lookup runs with the lock held, so it must not call camera methods that take the lock.
bool LMGpuCamera::switchCameraPosition()
{
    std::lock_guard guard(lock);
    auto next = cameraPosition == gpu::CaptureDevicePosition::Back ? gpu::CaptureDevicePosition::Front
                                                                   : gpu::CaptureDevicePosition::Back;
    auto device = devices ? devices(next) : std::nullopt;
    if (!device || !device->check().hasValue())
        return false;
    // Fields change only after the new device has passed its check, which leaves the old camera in
    // place on failure. A stopped camera just remembers the new device for the next start.
    camera = std::move(*device);
    cameraPosition = next;
    if (running)
        openSession();
    return true;
}

bool LMGpuCamera::setFrameRate(double framesPerSecond)
{
    std::lock_guard guard(lock);
    // A generated picture runs at any whole rate it is given (the rate is truncated, as a frame duration of
    // 1/rate s); a V4L2 camera keeps the rate it opens with.
    auto whole = framesPerSecond >= 1 && framesPerSecond <= av::CaptureDevice::kMaximumGeneratedRate
        ? int(framesPerSecond)
        : 0;
    // Zero stands for a rate out of range: 0.5 gives 0 and is refused, while 29.97 gives 29. The
    // range is tested before the conversion because converting a double that does not fit an int
    // is undefined.
    if (camera.format == "lavfi" && whole > 0) {
        // The new description is checked on a copy, so a refused rate leaves the camera untouched.
        // An accepted one reopens a running camera even if the rate is the same as before.
        auto changed = camera;
        changed.name = withRate(camera.name, whole);
        if (changed.check().hasValue()) {
            camera = std::move(changed);
            if (running)
                openSession();
            return true;
        }
    }
    base::log("Can not find valid format for camera frame rate " + base::formatted("%g", framesPerSecond));
    return false;
}

// The callback edits a copy while the lock is held, so it must not call back into the camera's
// locking methods. A copy that fails its check is logged and thrown away.
void LMGpuCamera::configureDevice(const std::function<void(av::CaptureDevice&)>& change)
{
    std::lock_guard guard(lock);
    auto changed = camera;
    change(changed);
    if (auto allowed = changed.check(); !allowed.hasValue()) {
        base::log("Error for camera lockForConfiguration: " + allowed.error().message);
        return;
    }
    // This must be worked out before the move below, which overwrites the old device and empties
    // the changed one. A change that alters nothing does not interrupt the pictures.
    bool reopen = running && !(changed == camera);
    camera = std::move(changed);
    if (reopen)
        openSession();
}

// Does not lock here as the setters do: the list is handed the mutex, together with the camera as
// the source.
Ref<LMGpuImageConsumer> LMGpuCamera::addConsumer(Ref<LMGpuImageConsumer> consumer)
{
    return _consumers.add(lock, *this, std::move(consumer));
}

void LMGpuCamera::insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index)
{
    _consumers.insert(lock, *this, std::move(consumer), index);
}

// A picture being delivered uses its own copy of the list, so a consumer removed meanwhile can
// still receive that one.
void LMGpuCamera::removeConsumer(const Ref<LMGpuImageConsumer>& consumer)
{
    _consumers.remove(lock, *this, consumer);
}

void LMGpuCamera::removeAllConsumers()
{
    _consumers.removeAll(lock, *this);
}
