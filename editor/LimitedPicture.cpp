#include "editor/LimitedPicture.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "shell/AppUtils.h"

Ref<gfx::Image> limitedPicture(const Ref<gfx::Image>& picture)
{
    // Read from its file at the size the canvas keeps it: made again it would be the same pixels, held whole where
    // the read picture may let them go.
    auto largest = shell::AppUtils::imageSizeLimits(shell::AppUtils::mainScreen());
    if (picture && picture->orientation() == gfx::ImageOrientation::Up && picture->scale() == 1
        && gfx::sizeUnder(picture->pixelSize(), 1, gfx::ImageOrientation::Up, largest) == picture->pixelSize())
        return picture;
    auto limited = shell::AppUtils::limitImageSize(picture);
    // A turned picture's own upright pixels are stored: they read back the same wherever the file is read whole.
    if (limited && limited != picture && picture->orientation() == gfx::ImageOrientation::Up) {
        if (auto source = gfx::encodedSourceOf(*picture))
            gfx::keepEncodedSource(limited, *source);
    }
    return limited;
}
