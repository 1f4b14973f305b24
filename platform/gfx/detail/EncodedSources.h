#pragma once

namespace gfx {

class Image;

// The encoded bytes kept beside decoded images (see keepEncodedSource in ImageCodecs.h).
struct EncodedSources {
    // Marks the image as one with bytes kept, so that it lets go of them as it goes.
    static void markKept(const Image&);
    // Lets go of the bytes kept for an image that is going away.
    static void forget(const Image&);
};

} // namespace gfx
