/*
 * Queues image kernels as command buffer work and provides a plain texture copy. The queued
 * closure owns both textures and the body; when run, it checks the textures, converts the source
 * if the formats differ, calls the body and puts the kernel's name on any error. Failures
 * therefore come out of the work, not out of encodeImageKernel.
 */
#include "platform/metal/ImageKernelSupport.h"

#include <cstring>

#include "platform/metal/CommandBuffer.h"
#include "platform/metal/PixelFormat.h"
#include "platform/metal/Texture.h"
#include "platform/metal/TextureDescriptor.h"

namespace metal {

namespace {

    // The source's texels in another byte order: red and blue trade places.
    Ref<Texture> reordered(const Texture& source, PixelFormat format)
    {
        auto copy = Texture::create(
            TextureDescriptor::texture2D(format, source.width(), source.height(), TextureUsage::ShaderRead));
        if (!copy)
            return nullptr;
        // Texels are four bytes each: 10 20 30 255 becomes 30 20 10 255. Each row start is fetched
        // anew from both textures, so their row strides may differ.
        for (size_t y = 0; y < source.height(); ++y) {
            const uint8_t* in = source.row(y);
            uint8_t* out = copy->row(y);
            for (size_t x = 0; x < source.width(); ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        }
        return copy;
    }

} // namespace

void encodeImageKernel(CommandBuffer& commandBuffer, Ref<Texture> source, Ref<Texture> destination, const char* name,
    std::function<base::Expected<void>(const Texture&, Texture&)> body)
{
    // `name` is captured as a pointer, so its characters must outlive the work; a string literal
    // does.
    commandBuffer.addWork([source = std::move(source), destination = std::move(destination), name,
                              body = std::move(body)]() -> base::Expected<void> {
        if (!source || !destination)
            return base::makeError(base::ErrorCode::InvalidArgument, "missing source or destination texture", name);
        // A picture's texture keeps the picture's byte order; the kernels work in the destination's.
        Ref<Texture> input = source;
        // Matching formats skip the extra texture. An Invalid format on either side also skips the
        // conversion, and the body then sees the source as it is; copyTexture, for one, still
        // refuses the mismatch.
        if (source->pixelFormat() != destination->pixelFormat() && source->pixelFormat() != PixelFormat::Invalid
            && destination->pixelFormat() != PixelFormat::Invalid) {
            input = reordered(*source, destination->pixelFormat());
            if (!input)
                return base::makeError(base::ErrorCode::Unknown, "no room for the reordered source", name);
        }
        auto result = body(*input, *destination);
        // The code and message are kept, and the error is rebuilt to carry the kernel's name.
        if (!result.hasValue())
            return base::makeError(result.error().code, result.error().message, name);
        return {};
    });
}

base::Expected<void> copyTexture(const Texture& source, Texture& destination)
{
    // The loop below takes its bounds from the source alone, so a smaller destination would be
    // written past its end without this check.
    if (source.width() != destination.width() || source.height() != destination.height())
        return base::makeError(base::ErrorCode::InvalidArgument, "source and destination sizes differ");
    if (source.pixelFormat() != destination.pixelFormat())
        return base::makeError(base::ErrorCode::InvalidArgument, "source and destination pixel formats differ");
    // Counts texel bytes only, four per texel: a width of 100 copies 400 bytes per row, and any
    // row padding is left alone.
    size_t length = source.width() * 4;
    for (size_t y = 0; y < source.height(); ++y)
        std::memcpy(destination.row(y), source.row(y), length);
    return {};
}

} // namespace metal
