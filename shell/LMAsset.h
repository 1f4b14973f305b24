#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"

namespace shell {

// One sticker, graphic or background of the web catalogue. Shared by the lists and the screens that show
// it; those screens record the thumbnail's size once it has loaded. Main thread.
class LMAsset {
public:
    // Null when "url" or "thumbnail" is not a usable web address.
    static Ref<LMAsset> initWithJSON(const base::Json& object);

    std::string type;
    base::Url thumbnail;
    base::Url url;
    std::vector<std::string> tags;
    std::optional<std::vector<std::string>> features;
    bool isSetSize { false };
    double thumbnailWidth { 0 };
    double thumbnailHeight { 0 };
    // A "color" feature: the sticker is a basic shape the user may recolour.
    bool isColored { false };

    LMAsset(base::Url thumbnail, base::Url url)
        : thumbnail(std::move(thumbnail))
        , url(std::move(url))
    {
    }
};

} // namespace shell
