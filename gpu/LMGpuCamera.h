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
#include "platform/av/AudioCaptureDevice.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/Forward.h"
#include "platform/base/Error.h"
#include "platform/base/Expected.h"
#include "platform/base/Forward.h"
#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/gfx/IntRect.h"

namespace av {
struct AudioBuffer;
class AudioCaptureSession;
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

// A thing a metadata output detected in the picture (a face), in the frame's pixels.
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
// front or an unspecified position; there is no back camera. The audio output reads the desktop's default sound
// input (or the one VANTOR_MICROPHONE names); a metadata output detects faces with the cut-out's face cascade,
// on a queue of its own, one picture at a time (pictures that come while it searches are passed over).
class LMGpuCamera final : public LMGpuImageSource {
    struct PrivateTag { };

public:
    // The camera at a position, or none.
    using DeviceLookup = std::function<std::optional<av::CaptureDevice>(gpu::CaptureDevicePosition)>;
    // The sound inputs to try, in order.
    using SoundInputLookup = std::function<std::vector<av::AudioCaptureDevice>()>;
    // The faces in a picture (see installFaceDetector).
    using FaceDetection = std::function<base::Expected<std::vector<gfx::IntRect>>(const gfx::Image&)>;
    using FaceDetectorRegistration = base::Installed<FaceDetection, std::mutex>::Registration;
    // Called with each picture before it becomes a texture.
    using PreprocessVideo = std::function<void(const gfx::Image&)>;
    using WillTransmitTexture = std::function<void(const Ref<metal::Texture>&, gpu::MediaTime)>;
    using PhotoCompletion = std::function<void(const LMGpuFilterCompletionInfo&)>;

    // NotFound: no camera at the requested position (or one that may not be opened). The session preset is
    // kept for the record; the device's own picture size is used.
    static base::Expected<Ref<LMGpuCamera>> create(
        const std::string& sessionPreset, gpu::CaptureDevicePosition position, bool multitpleSessions);
    static base::Expected<Ref<LMGpuCamera>> create(const std::string& sessionPreset,
        gpu::CaptureDevicePosition position, bool multitpleSessions, DeviceLookup devices,
        SoundInputLookup soundInputs = &av::AudioCaptureDevice::defaultDevices);
    // The machine's camera at a position: the default camera at the front or an unspecified position.
    static std::optional<av::CaptureDevice> machineCamera(gpu::CaptureDevicePosition);
    static constexpr const char* kErrorDomain = "LMGpuCameraErrorDomain";
    static constexpr const char* kPhotoErrorDomain = "LMGpuCamera.Photo";
    // The object type a metadata output can detect.
    static constexpr const char* kMetadataObjectTypeFace = "face";
    // The object types a metadata output can detect here: faces, where the face cascade is available.
    static std::vector<std::string> availableMetadataObjectTypes();
    // A picture as the photo output hands it over: a texture turned by 90 degrees (a 64 x 48 picture gives a
    // 48 x 64 photo), or the LMGpuCamera.Photo error "Can not get Metal texture".
    static base::Expected<Ref<metal::Texture>> photoTexture(const Ref<gfx::Image>& picture);
    // For tests: finds faces in place of the face cascade while the registration lives.
    [[nodiscard]] static FaceDetectorRegistration installFaceDetector(FaceDetection);

    LMGpuCamera(PrivateTag, av::CaptureDevice, gpu::CaptureDevicePosition, bool multitpleSessions, DeviceLookup,
        SoundInputLookup);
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
    // Opens the first sound input that opens and hands its buffers, on the audio thread and stamped with the
    // app's clock, to the consumer (none while paused). The sound runs with the camera; with multitpleSessions
    // in a session of its own, from the next start. Without a sound input that opens, says "Can not add audio
    // input" and keeps no consumer. None closes the input.
    void setAudioConsumer(Ref<LMGpuAudioConsumer>);
    bool canTakePhoto() const;
    void setCanTakePhoto(bool);
    std::weak_ptr<LMGpuCameraPhotoDelegate> photoDelegate() const;
    void setPhotoDelegate(std::weak_ptr<LMGpuCameraPhotoDelegate>);
    std::weak_ptr<LMGpuCameraMetadataObjectDelegate> metadataObjectDelegate() const;
    void setMetadataObjectDelegate(std::weak_ptr<LMGpuCameraMetadataObjectDelegate>);
    // With a photo output and a photo delegate, the next picture goes to the delegate as a photo, turned by 90
    // degrees (a 64 x 48 picture gives a 48 x 64 photo).
    void takePhoto();
    // False when a metadata output is there already. Keeps, in request order, those of the requested types the
    // output can detect (possibly none). Objects found in a picture reach the delegate on the metadata queue;
    // when they are gone it hears once of an empty list.
    bool addMetadataOutput(const std::vector<std::string>& types);
    void removeMetadataOutput();
    bool hasMetadataOutputForTesting() const;
    std::vector<std::string> metadataObjectTypesForTesting() const;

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
    void removeAudioInputAndOutput();
    void startAudio();
    void didOutputAudio(const av::AudioBuffer&);
    bool addPhotoOutput();
    void didOutputPhoto(const Ref<gfx::Image>& frame, const std::shared_ptr<LMGpuCameraPhotoDelegate>&);
    void detectMetadataObjects(const Ref<gfx::Image>& frame);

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
    const SoundInputLookup soundInputs;
    bool running { false };
    Ref<av::AudioCaptureSession> audioSession;
    Ref<LMGpuAudioConsumer> _audioConsumer;
    bool photoOutput { false };
    bool _canTakePhoto { false };
    bool photoOutputRequest { false };
    std::weak_ptr<LMGpuCameraPhotoDelegate> _photoDelegate;
    bool _needPhoto { false };
    PhotoCompletion _capturePhotoCompletion;
    std::optional<std::vector<std::string>> metadataOutput;
    Ref<base::DispatchQueue> metadataOutputQueue;
    // A picture is being searched; the objects found in the last one searched.
    bool metadataSearching { false };
    bool metadataObjectsShown { false };
    std::weak_ptr<LMGpuCameraMetadataObjectDelegate> _metadataObjectDelegate;
    bool _isPaused { false };
};
