#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Ref.h"

namespace gfx {

class Image;

// Keeps PNG or JPEG bytes with the image decodeImage just made of them, as keepEncodedSource does, and lets the image
// decode its pixels again from them; bytes of other formats are not kept.
void keepDecodedSource(const Ref<Image>&, std::shared_ptr<const std::vector<std::uint8_t>> bytes);

// The encoded bytes kept beside decoded images (see keepEncodedSource in ImageCodecs.h).
struct EncodedSources {
    // Marks the image as one with bytes kept, so that it lets go of them as it goes.
    static void markKept(const Image&);
    // Lets go of the bytes kept for an image that is going away.
    static void forget(const Image&);
    // Marks the image as decoded from these bytes by decodeImage, so that its pixels may be let go and decoded
    // again. Only for an image no other thread sees yet.
    static void markDecodedFrom(const Image&, std::shared_ptr<const std::vector<std::uint8_t>>);
};

} // namespace gfx
