#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"

namespace controls {

// Loads `url` through the image cache while `spinner` turns; the spinner stops on the answer and `show` gets
// the picture (not after a failure). The load keeps neither view alive; cancelling the token drops the answer.
// An SVG is drawn at `svgPixelSize` when one is given. Main thread.
Ref<kit::ImageLoadToken> loadWithSpinner(ui::ActivityIndicator& spinner, const std::optional<std::string>& url,
    std::function<void(const Ref<gfx::Image>&)> show, std::optional<gfx::IntSize> svgPixelSize = std::nullopt);

// The same, shown in `view`.
Ref<kit::ImageLoadToken> loadIntoView(ui::ImageView& view, ui::ActivityIndicator& spinner,
    const std::optional<std::string>& url, std::optional<gfx::IntSize> svgPixelSize = std::nullopt);

} // namespace controls
