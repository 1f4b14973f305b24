#include "platform/metal/ImageKernelSupport.h"

#include <cstring>

#include "platform/metal/CommandBuffer.h"
#include "platform/metal/Texture.h"

namespace metal {

void encodeImageKernel(CommandBuffer& commandBuffer, Ref<Texture> source, Ref<Texture> destination, const char* name,
    std::function<base::Expected<void>(const Texture&, Texture&)> body)
{
    commandBuffer.addWork([source = std::move(source), destination = std::move(destination), name,
                              body = std::move(body)]() -> base::Expected<void> {
        if (!source || !destination)
            return base::makeError(base::ErrorCode::InvalidArgument, "missing source or destination texture", name);
        auto result = body(*source, *destination);
        if (!result.hasValue())
            return base::makeError(result.error().code, result.error().message, name);
        return {};
    });
}

base::Expected<void> copyTexture(const Texture& source, Texture& destination)
{
    if (source.width() != destination.width() || source.height() != destination.height())
        return base::makeError(base::ErrorCode::InvalidArgument, "source and destination sizes differ");
    if (source.pixelFormat() != destination.pixelFormat())
        return base::makeError(base::ErrorCode::InvalidArgument, "source and destination pixel formats differ");
    size_t length = source.width() * 4;
    for (size_t y = 0; y < source.height(); ++y)
        std::memcpy(destination.row(y), source.row(y), length);
    return {};
}

} // namespace metal
