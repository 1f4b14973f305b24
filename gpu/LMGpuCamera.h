#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gpu/Forward.h"
#include "gpu/LMGpuFilterCompletionInfo.h"
#include "gpu/LMGpuImageSource.h"
#include "gpu/MediaTime.h"
#include "gpu/detail/ConsumerList.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/Forward.h"
#include "platform/base/Error.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"

namespace av {
class CaptureSession;
}

class LMGpuCamera;

// Receives the photos that takePhoto asks for.
class LMGpuCameraPhotoDelegate {
public:
    virtual ~LMGpuCameraPhotoDelegate() = default;
    virtual void cameraDidCapturePhoto(LMGpuCamera& camera, const Ref<metal::Texture>& photo) = 0;
    virtual void cameraDidFailPhoto(LMGpuCamera& camera, const base::Error& error) = 0;
};

// A thing a metadata output detected in the picture (a face, a code), in the frame's coordinates.
struct LMGpuMetadataObject {
    std::string type;
    double x { 0 }, y { 0 }, width { 0 }, height { 0 };
};

class LMGpuCameraMetadataObjectDelegate {
public:
    virtual ~LMGpuCameraMetadataObjectDelegate() = default;
    virtual void cameraDidOutputMetadataObjects(LMGpuCamera& camera, const std::vector<LMGpuMetadataObject>&) = 0;
};

// The live-camera texture source: runs the machine's camera and hands every picture, as a texture stamped with
// the time it was shown and the camera's position, to its consumers. Can copy the next picture as a photo,
// pause, and time its own work. The device is opened by start and read on a thread of its own; pictures reach
// the consumers on the main thread (the camera lives there, with a RunLoop installed).
//
// A computer's camera faces its user: the machine's camera is the front camera and serves requests for the
// front or an unspecified position; there is no back camera. The camera has no microphone input, so an audio
// consumer cannot be attached, and no detector, so a metadata output offers no object types.
class LMGpuCamera final : public LMGpuImageSource {
    struct PrivateTag { };

public:
    // The camera at a position, or none.
    using DeviceLookup = std::function<std::optional<av::CaptureDevice>(gpu::CaptureDevicePosition)>;
    // Called with each picture before it becomes a texture.
    using PreprocessVideo = std::function<void(const gfx::Image&)>;
    using WillTransmitTexture = std::function<void(const Ref<metal::Texture>&, gpu::MediaTime)>;
    using PhotoCompletion = std::function<void(const LMGpuFilterCompletionInfo&)>;

    // NotFound: no camera at the requested position (or one that may not be opened). The session preset is
    // kept for the record; the device's own picture size is used.
    static base::Expected<Ref<LMGpuCamera>> create(
        const std::string& sessionPreset, gpu::CaptureDevicePosition position, bool multitpleSessions);
    static base::Expected<Ref<LMGpuCamera>> create(const std::string& sessionPreset,
        gpu::CaptureDevicePosition position, bool multitpleSessions, DeviceLookup devices);
    // The machine's camera at a position: the default camera at the front or an unspecified position.
    static std::optional<av::CaptureDevice> machineCamera(gpu::CaptureDevicePosition);
    static constexpr const char* kErrorDomain = "LMGpuCameraErrorDomain";
    static constexpr const char* kPhotoErrorDomain = "LMGpuCamera.Photo";

    LMGpuCamera(PrivateTag, av::CaptureDevice, gpu::CaptureDevicePosition, bool multitpleSessions, DeviceLookup);
    ~LMGpuCamera() override;

    std::vector<Ref<LMGpuImageConsumer>> consumers() const;
    PreprocessVideo preprocessVideo() const;
    void setPreprocessVideo(PreprocessVideo);
    WillTransmitTexture willTransmitTexture() const;
    void setWillTransmitTexture(WillTransmitTexture);
    gpu::CaptureDevicePosition position() const;
    bool benchmark() const;
    void setBenchmark(bool);
    // Seconds of work per picture, the first five benchmarked pictures left out; 0 until the sixth.
    double averageFrameDuration() const;
    void resetBenchmark();
    bool isPaused() const;
    void setIsPaused(bool);

    // Opens the device; pictures follow while it runs. A device that fails reaches the photo delegate when a
    // photo is pending.
    void start();
    void stop();
    bool isRunning() const;

    // The next picture reaches the consumers marked as a photo, and the completion (when given) gets a copy of
    // it. A later request before that picture replaces this one.
    void capturePhoto(PhotoCompletion completion);
    // Moves to the camera on the other side (back from the front or an unspecified position, else front).
    // False when there is none there; the camera then stays as it was.
    bool switchCameraPosition();
    // A generated picture takes any whole rate from 1 to its maximum (29.97 runs at 29); a V4L2 camera keeps
    // the rate it opens with. False, with a message, for a rate the camera cannot run at.
    bool setFrameRate(double framesPerSecond);
    // Changes the device (for a generated picture, its options) under the lock; a running camera reopens it.
    void configureDevice(const std::function<void(av::CaptureDevice&)>& change);

    // The outputs a camera can add to its session.
    Ref<LMGpuAudioConsumer> audioConsumer() const;
    void setAudioConsumer(Ref<LMGpuAudioConsumer>);
    bool canTakePhoto() const;
    void setCanTakePhoto(bool);
    std::weak_ptr<LMGpuCameraPhotoDelegate> photoDelegate() const;
    void setPhotoDelegate(std::weak_ptr<LMGpuCameraPhotoDelegate>);
    std::weak_ptr<LMGpuCameraMetadataObjectDelegate> metadataObjectDelegate() const;
    void setMetadataObjectDelegate(std::weak_ptr<LMGpuCameraMetadataObjectDelegate>);
    // With a photo output and a photo delegate, the next picture goes to the delegate as a photo.
    void takePhoto();
    // False when a metadata output is there already. Keeps those of the requested types the output offers.
    bool addMetadataOutput(const std::vector<std::string>& types);
    void removeMetadataOutput();
    bool hasMetadataOutput() const;
    std::vector<std::string> metadataObjectTypes() const;

    Ref<LMGpuImageConsumer> addConsumer(Ref<LMGpuImageConsumer> consumer) override;
    void insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index) override;
    void removeConsumer(const Ref<LMGpuImageConsumer>& consumer) override;
    void removeAllConsumers() override;

private:
    // Hands the device's newest picture on, stamped with the main loop's time.
    void didOutputFrame(const Ref<gfx::Image>& frame);
    void openSession();
    void didFail(const base::Error&);
    bool addAudioOutput();
    bool addPhotoOutput();

    mutable std::mutex lock;
    gpu::detail::ConsumerList _consumers;
    PreprocessVideo _preprocessVideo;
    WillTransmitTexture _willTransmitTexture;
    bool _benchmark { false };
    std::int64_t capturedFrameCount { 0 };
    double totalCaptureFrameTime { 0 };
    static constexpr std::int64_t ignoreInitialFrameCount = 5;
    Ref<av::CaptureSession> session;
    av::CaptureDevice camera;
    gpu::CaptureDevicePosition cameraPosition;
    const bool multitpleSessions;
    const DeviceLookup devices;
    bool running { false };
    Ref<LMGpuAudioConsumer> _audioConsumer;
    bool photoOutput { false };
    bool _canTakePhoto { false };
    bool photoOutputRequest { false };
    std::weak_ptr<LMGpuCameraPhotoDelegate> _photoDelegate;
    bool _needPhoto { false };
    PhotoCompletion _capturePhotoCompletion;
    std::optional<std::vector<std::string>> metadataOutput;
    std::weak_ptr<LMGpuCameraMetadataObjectDelegate> _metadataObjectDelegate;
    bool _isPaused { false };
};
