// The outputs a camera adds to its session and removes again: photos for a delegate, detected objects for a
// delegate, and sound for an audio consumer.

#include "gpu/LMGpuCamera.h"
#include "platform/base/Log.h"

Ref<LMGpuAudioConsumer> LMGpuCamera::audioConsumer() const
{
    std::lock_guard guard(lock);
    return _audioConsumer;
}

void LMGpuCamera::setAudioConsumer(Ref<LMGpuAudioConsumer> consumer)
{
    std::lock_guard guard(lock);
    _audioConsumer = std::move(consumer);
    if (_audioConsumer && !addAudioOutput())
        _audioConsumer = nullptr;
}

// Lock held. The camera's device input carries pictures only, and there is no microphone input of its own
// (in this session or, with multitpleSessions, one apart), so no audio output can be fed.
bool LMGpuCamera::addAudioOutput()
{
    base::log("Can not add audio input");
    return false;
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
    photoOutputRequest = false;
}

// Lock held. The photo output takes the device's next picture, so it can always join the session.
bool LMGpuCamera::addPhotoOutput()
{
    photoOutput = true;
    return true;
}

std::weak_ptr<LMGpuCameraPhotoDelegate> LMGpuCamera::photoDelegate() const
{
    std::lock_guard guard(lock);
    return _photoDelegate;
}

void LMGpuCamera::setPhotoDelegate(std::weak_ptr<LMGpuCameraPhotoDelegate> delegate)
{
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
    if (photoOutput && !_photoDelegate.expired())
        photoOutputRequest = true;
}

bool LMGpuCamera::addMetadataOutput(const std::vector<std::string>& types)
{
    std::lock_guard guard(lock);
    if (metadataOutput)
        return false;
    // The output keeps the requested types it can detect; this camera has no detector, so it keeps none of
    // them and delivers no object.
    (void)types;
    metadataOutput = std::vector<std::string> {};
    return true;
}

void LMGpuCamera::removeMetadataOutput()
{
    std::lock_guard guard(lock);
    metadataOutput.reset();
}

bool LMGpuCamera::hasMetadataOutput() const
{
    std::lock_guard guard(lock);
    return metadataOutput.has_value();
}

std::vector<std::string> LMGpuCamera::metadataObjectTypes() const
{
    std::lock_guard guard(lock);
    return metadataOutput.value_or(std::vector<std::string> {});
}
