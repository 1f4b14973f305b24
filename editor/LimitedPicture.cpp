#include "editor/LimitedPicture.h"

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "shell/AppUtils.h"

Ref<gfx::Image> limitedPicture(const Ref<gfx::Image>& picture)
{
    auto limited = shell::AppUtils::limitImageSize(picture);
    // A turned picture is redrawn upright when read again, then made smaller: not the same steps, so its own
    // pixels are stored.
    if (limited && limited != picture && picture->orientation() == gfx::ImageOrientation::Up) {
        if (auto source = gfx::encodedSourceOf(*picture))
            gfx::keepEncodedSource(limited, *source);
    }
    return limited;
}
