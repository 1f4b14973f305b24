/*
 * Creates the objects that belong to a device, checking what each one needs first. Textures and
 * buffers signal refusal with null, while the library and pipeline factories return an error with
 * a message. Pipeline checks happen here, so a missing or wrong function is refused at creation.
 */
#include "platform/metal/Device.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"
#include "platform/metal/RenderPipelineState.h"
#include "platform/metal/Texture.h"

namespace metal {

Ref<Device> Device::systemDefault()
{
    // A function-local static is made once even when several threads ask at the same time.
    static Ref<Device> device = std::make_shared<Device>();
    return device;
}

Ref<CommandQueue> Device::makeCommandQueue()
{
    // The queue holds a strong reference to the device. shared_from_this needs a device already
    // owned by a shared_ptr, as in systemDefault; on any other it throws std::bad_weak_ptr.
    return std::make_shared<CommandQueue>(shared_from_this());
}

Ref<Texture> Device::makeTexture(const TextureDescriptor& descriptor)
{
    // Taken before the descriptor is looked at, so an attempt with a bad descriptor also uses up
    // one count.
    if (m_faults.takeTextureFailure())
        return nullptr;
    return Texture::create(descriptor);
}

base::Expected<Ref<Library>> Device::makeDefaultLibrary()
{
    auto library = Library::shared();
    if (library->isEmpty())
        return base::makeError(base::ErrorCode::NotFound, "the app has no default shader library");
    return library;
}

base::Expected<Ref<ComputePipelineState>> Device::makeComputePipelineState(const Function& function)
{
    const KernelInfo& info = function.info();
    // The type tag alone is not enough: a kernel entry with no reference is refused too.
    if (info.type != FunctionType::Kernel || !info.reference)
        return base::makeError(base::ErrorCode::InvalidArgument, "\"" + info.name + "\" is not a compute kernel");
    // The pipeline gets its own copy of the info, so it does not depend on how long `function`
    // lives.
    return std::make_shared<ComputePipelineState>(info);
}

base::Expected<Ref<RenderPipelineState>> Device::makeRenderPipelineState(const RenderPipelineDescriptor& descriptor)
{
    // The null test comes first because the other two dereference the function. Both the type tag
    // and the stage's own entry must be present; the fragment check follows the same pattern.
    if (!descriptor.vertexFunction || descriptor.vertexFunction->functionType() != FunctionType::Vertex
        || !descriptor.vertexFunction->info().vertex)
        return base::makeError(base::ErrorCode::InvalidArgument, "render pipeline needs a vertex function");
    if (!descriptor.fragmentFunction || descriptor.fragmentFunction->functionType() != FunctionType::Fragment
        || !descriptor.fragmentFunction->info().fragment)
        return base::makeError(base::ErrorCode::InvalidArgument, "render pipeline needs a fragment function");
    if (descriptor.colorPixelFormat == PixelFormat::Invalid)
        return base::makeError(base::ErrorCode::InvalidArgument, "render pipeline needs a colour pixel format");
    return std::make_shared<RenderPipelineState>(descriptor);
}

Ref<Buffer> Device::makeBuffer(const void* bytes, size_t length)
{
    if (!bytes || length == 0)
        return nullptr;
    return std::make_shared<Buffer>(bytes, length);
}

} // namespace metal
