#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"

// The photo chooser as the online picture screens reach it when they were not opened from the start page:
// they find the lowest screen of their navigation stack that implements this and hand their result to it.
// The photo chooser implements it. Main thread.
class LMPhotoChooser {
public:
    virtual ~LMPhotoChooser() = default;
    virtual void didPickImage(const Ref<gfx::Image>&, const std::optional<std::string>& url) = 0;
    virtual void didPickGIF(const std::string& data, const std::optional<base::Url>& url) = 0;
    // A video file; `ready` false asks for the trim screen first.
    virtual void didPickVideo(const base::Url& file, bool ready) = 0;
};
