#pragma once

#include <cstddef>
#include <memory>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/metal/CaptureManager.h"
#include "platform/metal/FaultInjector.h"
#include "platform/metal/Forward.h"

namespace metal {

// The GPU device: a CPU stand-in that runs kernels on the shared thread pool. One instance per process
// (systemDefault), made on first use from any thread and never released; every method is thread-safe.
class Device : public std::enable_shared_from_this<Device> {
public:
    // Largest texture side, as on the GPUs the app was written for.
    static constexpr size_t kMaxTextureDimension = 16384;

    static Ref<Device> systemDefault();

    const char* name() const { return "Vantor CPU device"; }

    Ref<CommandQueue> makeCommandQueue();
    // Null when the descriptor has a zero or oversized side, or the allocation fails (or a test made it fail).
    Ref<Texture> makeTexture(const TextureDescriptor&);
    // The app's shader library (Library::shared()). Fails when nothing has been registered in it, as a
    // bundle without a compiled library would.
    base::Expected<Ref<Library>> makeDefaultLibrary();
    base::Expected<Ref<ComputePipelineState>> makeComputePipelineState(const Function&);
    base::Expected<Ref<RenderPipelineState>> makeRenderPipelineState(const RenderPipelineDescriptor&);
    // A buffer holding a copy of `length` bytes.
    Ref<Buffer> makeBuffer(const void* bytes, size_t length);

    // Failure switches for tests (textures, command buffers, encoders, commits).
    FaultInjector& faults() { return m_faults; }
    // Records the work of every committed command buffer while capturing.
    CaptureManager& captureManager() { return m_captureManager; }

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    Device() = default;

private:
    FaultInjector m_faults;
    CaptureManager m_captureManager;
};

} // namespace metal
