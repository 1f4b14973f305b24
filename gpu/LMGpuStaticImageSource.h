#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "gpu/Forward.h"
#include "gpu/LMGpuImageSource.h"
#include "gpu/detail/ConsumerList.h"
#include "platform/base/Ref.h"

// The head of every chain that filters a still picture. It holds one picture (an image, a bitmap image,
// encoded image data or a ready texture), makes its texture at the first send and sends that texture to its
// consumers whenever asked. Also turns filter output textures back into images.
//
// Held in a Ref<>; the app calls it on the main thread. Its lock guards the fields and is released before
// any consumer is called.
class LMGpuStaticImageSource final : public gpu::detail::ListedSource {
public:
    // Each takes one picture and makes no texture yet. A "cgimage" is drawn from its stored pixels as they
    // stand; an image is first turned upright by its orientation.
    static Ref<LMGpuStaticImageSource> create(Ref<gfx::Image> image);
    static Ref<LMGpuStaticImageSource> create(Ref<metal::Texture> texture);
    static Ref<LMGpuStaticImageSource> create(std::vector<std::uint8_t> imageData);
    static Ref<LMGpuStaticImageSource> createWithCGImage(Ref<gfx::Image> cgimage);

    // None until the first send of a picture that was not given as a texture.
    Ref<metal::Texture> texture() const;

    // Sends the picture to every consumer in order, making its texture first when needed; sends nothing
    // when no texture can be made. Returns after everything downstream has dealt with it.
    void transmitTexture();

    // Replace the picture; the next send makes and sends the new one.
    void updateTexture(Ref<metal::Texture> texture);
    void updateImage(Ref<gfx::Image> image);
    void updateCGImage(Ref<gfx::Image> cgimage);
    void updateImageData(std::vector<std::uint8_t> imageData);

    static Ref<metal::Texture> textureFromImage(const gfx::Image& image);
    static Ref<metal::Texture> textureFromCGImage(const gfx::Image& cgimage);
    static Ref<metal::Texture> textureFromImageData(const std::vector<std::uint8_t>& imageData);
    // The picture whose own pixels the texture reads, unchanged (made by textureFromCGImage from an upright picture
    // of scale 1 with alpha): one view shown with it untouched shows that picture, so every view showing it shares
    // the picture and what is kept with it. Null for any other texture.
    static Ref<gfx::Image> pictureReadBy(const Ref<metal::Texture>& texture);
    // The texture's texels, taken as they stand, as an image of scale 1 and orientation up. The texture must
    // be RGBA8 and its GPU work finished.
    static Ref<gfx::Image> imageFromTexture(const metal::Texture& texture);
    static Ref<gfx::Image> cgImageFromTexture(const metal::Texture& texture);

    struct PrivateTag { };
    explicit LMGpuStaticImageSource(PrivateTag) { }

private:
    Ref<metal::Texture> makeTexture() const;
    void clearPicture();

    Ref<metal::Texture> _texture;
    Ref<gfx::Image> image;
    Ref<gfx::Image> cgimage;
    std::optional<std::vector<std::uint8_t>> imageData;
};
