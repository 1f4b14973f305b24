/*
 * Runs one image filter on the GPU and passes the result down a chain of consumers. Each attached
 * source has a slot; a delivery fills it, and once no living source is still awaited, one command
 * buffer is encoded with either the compute kernel or the subclass's MPS kernel. The filter's lock
 * is held from filling the slots until they are emptied again, so passes of one filter do not
 * overlap. Completion handlers held back during the pass and the consumers run after the lock is
 * released. filteredImage and filteredTexture drive the same path with temporary sources and wait
 * for the device.
 */
#include "gpu/LMGpuBaseFilter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuDevice.h"
#include "gpu/LMGpuIntermediateTextures.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuTexture.h"
#include "gpu/detail/Locked.h"
#include "platform/base/Assert.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"
#include "platform/metal/Texture.h"

// The device may finish a command buffer inside commit, while the pass still holds the filter's lock. Handler
// calls that arrive while the pass is open are held here and run once the lock is released, so a handler may
// call back into its filter; calls that arrive after the pass (a device that completes later) run at once.
struct LMGpuBaseFilter::PendingCompletions {
    std::mutex mutex;
    bool passOpen { true };
    std::vector<std::function<void()>> calls;

    void deliver(std::function<void()> call)
    {
        {
            std::lock_guard guard(mutex);
            if (passOpen) {
                calls.push_back(std::move(call));
                return;
            }
        }
        // Runs outside the mutex, so a handler that takes long does not block another delivery.
        call();
    }

    void closePass()
    {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard guard(mutex);
            // Closing and taking the held calls under one lock loses none: a call arriving before
            // this is in the list, one arriving after it runs directly.
            passOpen = false;
            held.swap(calls);
        }
        for (auto& call : held)
            call();
    }
};

// A failure at any step leaves m_computePipeline null instead of reporting it; newTextureAvailable
// then returns before it makes a texture or a command buffer, and nothing reaches the consumers.
LMGpuBaseFilter::LMGpuBaseFilter(std::string kernelFunctionName, bool useMPSKernel, bool)
    : m_name(std::move(kernelFunctionName))
    , m_useMPSKernel(useMPSKernel)
{
    // Every filter's kernel lives in the app's one shader library, so both bundle choices name the same one.
    if (m_useMPSKernel || m_name.empty())
        return;
    auto& device = *LMGpuDevice::sharedDevice();
    auto library = device.makeDefaultLibrary();
    if (!library.hasValue())
        return;
    auto function = library.value()->makeFunction(m_name);
    if (!function.hasValue())
        return;
    auto pipeline = device.makeComputePipelineState(*function.value());
    if (pipeline.hasValue())
        m_computePipeline = std::move(pipeline).value();
}

LMGpuBaseFilter::~LMGpuBaseFilter() = default;

std::vector<LMGpuWeakImageSource> LMGpuBaseFilter::sources() const
{
    return gpu::detail::readLocked(lock, _sources);
}

std::int64_t LMGpuBaseFilter::sourceSampleTimeIndex() const
{
    return gpu::detail::readLocked(lock, _sourceSampleTimeIndex);
}

void LMGpuBaseFilter::setSourceSampleTimeIndex(std::int64_t index)
{
    gpu::detail::writeLocked(lock, _sourceSampleTimeIndex, index);
}

Ref<metal::Texture> LMGpuBaseFilter::outputTexture() const
{
    return gpu::detail::readLocked(lock, _outputTexture);
}

bool LMGpuBaseFilter::runSynchronously() const
{
    return gpu::detail::readLocked(lock, _runSynchronously);
}

void LMGpuBaseFilter::setRunSynchronously(bool runSynchronously)
{
    gpu::detail::writeLocked(lock, _runSynchronously, runSynchronously);
}

std::optional<metal::GridSize> LMGpuBaseFilter::threadgroupCount() const
{
    return gpu::detail::readLocked(lock, m_threadgroupCount);
}

// The key returned is the only way to remove this one handler. A pass copies the handlers into its
// command buffer, so removing one affects later passes, not a pass already encoded.
std::string LMGpuBaseFilter::addCompletedHandler(LMGpuFilterCompletion completion)
{
    std::lock_guard guard(lock);
    std::string key = base::Uuid::generate().toString();
    completions.push_back({ key, std::move(completion) });
    return key;
}

void LMGpuBaseFilter::removeCompletedHandler(const std::string& key)
{
    std::lock_guard guard(lock);
    std::erase_if(completions, [&](const auto& item) { return item.key == key; });
}

void LMGpuBaseFilter::removeAllCompletedHandlers()
{
    std::lock_guard guard(lock);
    completions.clear();
}

void LMGpuBaseFilter::addSource(const Ref<LMGpuImageSource>& source)
{
    std::lock_guard guard(lock);
    _sources.push_back({ source, nullptr, std::nullopt, std::nullopt, false });
}

// Slot order decides the kernel's texture indices, so removal moves later sources down: with A, B
// and C attached, removing B takes C from texture index 3 to 2. The slot that
// _sourceSampleTimeIndex points at can change in the same way.
void LMGpuBaseFilter::removeSource(const LMGpuImageSource& source)
{
    std::lock_guard guard(lock);
    auto it = std::find_if(_sources.begin(), _sources.end(), [&](const LMGpuWeakImageSource& slot) {
        auto live = slot.source.lock();
        return live && live.get() == &source;
    });
    if (it != _sources.end())
        _sources.erase(it);
}

LMGpuBaseFilter::Size LMGpuBaseFilter::outputTextureSize(std::int64_t width, std::int64_t height) const
{
    return { width, height };
}

// A subclass that asks for an MPS kernel has to override this, as the base version ends the
// process.
void LMGpuBaseFilter::encodeMPSKernel(metal::CommandBuffer&)
{
    std::fprintf(stderr, "encodeMPSKernel(into:) must be overridden by subclass\n");
    std::abort();
}

// Called in every compute pass, so a subclass whose kernel takes no parameters still needs an
// override, if an empty one.
void LMGpuBaseFilter::updateParameters(metal::ComputeCommandEncoder&)
{
    std::fprintf(stderr, "updateParameters(forComputeCommandEncoder:) must be overridden by subclass\n");
    std::abort();
}

void LMGpuBaseFilter::setParameter(
    metal::ComputeCommandEncoder& encoder, const void* bytes, std::size_t length, std::size_t index)
{
    encoder.setBytes(bytes, length, index);
}

void LMGpuBaseFilter::forwardTexture(const LMGpuTexture& texture)
{
    auto receivers = consumers();
    for (auto& consumer : receivers)
        consumer->newTextureAvailable(texture, *this);
}

void LMGpuBaseFilter::newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source)
{
    auto output = texture.clone();
    // The overridable steps below (outputTextureSize, encodeMPSKernel, updateParameters) run while
    // this lock is held.
    std::unique_lock guard(lock);

    bool fromAttachedSource = false;
    // There is no break, so a source attached twice fills both its slots with one delivery. A
    // source that delivers again before the others replaces its earlier texture.
    for (auto& slot : _sources) {
        auto live = slot.source.lock();
        if (!live || live.get() != &source)
            continue;
        slot.texture = texture.metalTexture();
        slot.sampleTime = texture.sampleTime();
        slot.cameraPosition = texture.cameraPosition();
        slot.isCameraPhoto = texture.isCameraPhoto();
        fromAttachedSource = true;
    }
    if (!fromAttachedSource)
        return;

    // A slot whose source is gone can never be filled again; waiting for it would stop the filter for good.
    std::vector<Ref<metal::Texture>> inputs;
    for (auto& slot : _sources) {
        if (slot.texture)
            inputs.push_back(slot.texture);
        else if (!slot.source.expired())
            return;
    }

    // The first input alone sets the output size, unless a subclass computes another. Returns from
    // here up to the commit leave the slots filled, so the next delivery from an attached source
    // tries again.
    Size size = outputTextureSize(std::int64_t(inputs[0]->width()), std::int64_t(inputs[0]->height()));
    if (size.width < 1 || size.height < 1)
        return;
    if (!m_useMPSKernel && !m_computePipeline)
        return;

    if (m_intermediates) {
        // The working texture this pass does not read; the one it wrote before may be another's input now.
        auto texture = m_intermediates->textureFor(std::size_t(size.width), std::size_t(size.height), inputs);
        if (!texture)
            return;
        _outputTexture = std::move(texture);
        // The chosen texture may differ in size from the last one, so the group count is worked
        // out anew.
        m_threadgroupCount.reset();
    } else if (!_outputTexture || std::int64_t(_outputTexture->width()) != size.width
        || std::int64_t(_outputTexture->height()) != size.height) {
        // Without shared working textures the filter keeps one output and writes over it in each
        // pass while the size stays the same. Whoever needs an earlier result for longer has to
        // copy it. The kernel writes this texture and the next filter reads it, hence both usages.
        auto texture = LMGpuDevice::sharedDevice()->makeTexture(
            metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm, std::size_t(size.width),
                std::size_t(size.height), metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite));
        if (!texture)
            return;
        _outputTexture = std::move(texture);
        m_threadgroupCount.reset();
    }

    auto commandBuffer = LMGpuDevice::sharedCommandQueue()->makeCommandBuffer();
    if (!commandBuffer)
        return;
    commandBuffer->setLabel(m_name + "Command");

    // The slot chosen by _sourceSampleTimeIndex comes first. If the index is negative or past the
    // end, or that slot has no time, the first slot with a time is used: with index 1 and a time
    // only in slot 0, slot 0's time goes on.
    std::optional<gpu::MediaTime> sampleTime;
    if (_sourceSampleTimeIndex >= 0 && std::size_t(_sourceSampleTimeIndex) < _sources.size())
        sampleTime = _sources[std::size_t(_sourceSampleTimeIndex)].sampleTime;
    std::optional<gpu::CaptureDevicePosition> cameraPosition;
    bool isCameraPhoto = false;
    for (auto& slot : _sources) {
        if (!sampleTime && slot.sampleTime)
            sampleTime = slot.sampleTime;
        if (!cameraPosition && slot.cameraPosition)
            cameraPosition = slot.cameraPosition;
        isCameraPhoto = isCameraPhoto || slot.isCameraPhoto;
    }

    // Handlers have to be added before the commit. They hold the filter weakly, so a pass still on
    // the device does not keep it alive, and if the filter is gone by then its handlers are not
    // called.
    auto pending = std::make_shared<PendingCompletions>();
    auto weakSelf = base::weakSelf(this);
    for (auto& item : completions) {
        commandBuffer->addCompletedHandler([weakSelf, sampleTime, cameraPosition, isCameraPhoto, pending,
                                               handler = item.completion](metal::CommandBuffer& finished) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            base::Expected<Ref<metal::Texture>> result = [&]() -> base::Expected<Ref<metal::Texture>> {
                if (finished.status() == metal::CommandBufferStatus::Completed)
                    return self->_outputTexture;
                if (finished.error())
                    return *finished.error();
                return base::makeError(base::ErrorCode::Unknown,
                    "Metal command buffer unknown error. Status " + std::to_string(int(finished.status())),
                    "LMGpuBaseFilterErrorDomain");
            }();
            LMGpuFilterCompletionInfo info { std::move(result), sampleTime, cameraPosition, isCameraPhoto };
            pending->deliver([handler, info = std::move(info)] { handler(info); });
        });
    }

    if (m_useMPSKernel) {
        // Set just for the duration of the call, so the override can read the first input and the
        // filter does not hold on to it afterwards.
        m_encodingInput = inputs[0];
        encodeMPSKernel(*commandBuffer);
        m_encodingInput = nullptr;
    } else {
        // Rounds up to whole groups of 16 by 16: 1080 by 1920 gives 1095 / 16 = 68 and 1935 / 16 =
        // 120 groups. Rounding down would give 67 across and leave the last 8 columns unwritten.
        // The groups may reach past the edge, here to column 1088.
        if (!m_threadgroupCount) {
            m_threadgroupCount
                = metal::GridSize { (std::size_t(size.width) + 15) / 16, (std::size_t(size.height) + 15) / 16, 1 };
        }
        auto encoder = commandBuffer->makeComputeCommandEncoder();
        if (!encoder)
            return;
        encoder->setLabel(m_name + "Encoder");
        encoder->setComputePipelineState(m_computePipeline);
        // The kernel has to declare its textures in this order: the output at 0, then the inputs
        // from 1 in slot order, with empty slots of vanished sources left out.
        encoder->setTexture(_outputTexture, 0);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            encoder->setTexture(inputs[i], i + 1);
        updateParameters(*encoder);
        encoder->dispatchThreadgroups(*m_threadgroupCount, m_threadgroupSize);
        encoder->endEncoding();
    }

    commandBuffer->commit();
    // Without this wait the consumers may receive the texture while the device is still writing
    // it, so code that reads the pixels on the CPU needs the synchronous mode.
    if (_runSynchronously)
        commandBuffer->waitUntilCompleted();

    // Empties the slots so the next pass waits for a new texture from every living source;
    // otherwise a two-input filter would run on the first delivery and pair it with the other
    // source's old picture.
    for (auto& slot : _sources) {
        slot.texture = nullptr;
        slot.sampleTime.reset();
        slot.cameraPosition.reset();
        slot.isCameraPhoto = false;
    }
    // Copied while still locked, because another thread may start the next pass or change the
    // filter as soon as the lock is released.
    auto receivers = _consumers.items();
    Ref<metal::Texture> result = _outputTexture;
    auto intermediate = m_intermediates;
    guard.unlock();

    pending->closePass();

    output->setSampleTime(sampleTime);
    output->setCameraPosition(cameraPosition);
    output->setIsCameraPhoto(isCameraPhoto);
    output->setMetalTexture(std::move(result));
    for (auto& consumer : receivers)
        consumer->newTextureAvailable(*output, *this);
    // Every consumer has read it: a middle step keeps no picture of its own between passes.
    if (intermediate) {
        std::lock_guard releasing(lock);
        // If the set was exchanged while the consumers ran, setIntermediateTextures has already
        // dropped the old output, and whatever is there now belongs to a later pass.
        if (m_intermediates == intermediate)
            _outputTexture = nullptr;
    }
}

void LMGpuBaseFilter::setIntermediateTextures(Ref<LMGpuIntermediateTextures> textures)
{
    std::lock_guard guard(lock);
    // An output from the former arrangement must not stay: after a change to null, a working
    // texture of the right size would be taken for the filter's own and written over while others
    // use it.
    if (m_intermediates != textures)
        _outputTexture = nullptr;
    m_intermediates = std::move(textures);
}

// The filter has to be owned by a Ref already, since shared_from_this is used. All the sources are
// attached before the first one transmits, as a filter with one slot filled and none awaited would
// run with that input alone. The vector keeps them alive meanwhile, because the slots hold them
// weakly. The synchronous setting stays on after the call.
template<typename Input> Ref<metal::Texture> LMGpuBaseFilter::filterOnce(const std::vector<Ref<Input>>& inputs)
{
    std::vector<Ref<LMGpuStaticImageSource>> temporarySources;
    temporarySources.reserve(inputs.size());
    for (auto& input : inputs) {
        auto source = LMGpuStaticImageSource::create(input);
        source->addConsumer(std::static_pointer_cast<LMGpuBaseFilter>(shared_from_this()));
        temporarySources.push_back(std::move(source));
    }
    setRunSynchronously(true);
    for (auto& source : temporarySources)
        source->transmitTexture();
    // Detaching the temporary sources leaves no slot behind that a later run would wait for in vain.
    for (auto& source : temporarySources)
        source->removeAllConsumers();
    return outputTexture();
}

Ref<gfx::Image> LMGpuBaseFilter::filteredImage(const std::vector<Ref<gfx::Image>>& images)
{
    auto texture = filterOnce(images);
    return texture ? LMGpuStaticImageSource::imageFromTexture(*texture) : nullptr;
}

Ref<metal::Texture> LMGpuBaseFilter::filteredTexture(const std::vector<Ref<metal::Texture>>& textures)
{
    // Hands out the filter's own output texture, not a copy, so a later pass of the same size can
    // write over it.
    return filterOnce(textures);
}
