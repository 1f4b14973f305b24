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

// A cell's picture loaded under a grey spinner centred on its image view: one load at a time, a newer one or
// cancel() dropping the older answer, and the slot's end cancelling its load. Main thread.
class SpinnerImageSlot {
public:
    SpinnerImageSlot();
    ~SpinnerImageSlot();
    SpinnerImageSlot(const SpinnerImageSlot&) = delete;
    SpinnerImageSlot& operator=(const SpinnerImageSlot&) = delete;

    const Ref<ui::ActivityIndicator>& spinner() const { return m_spinner; }
    // Loads `url` into `view`; without `showSpinner` the spinner is taken off the view. `loaded` runs with the
    // picture once it is shown.
    void load(ui::ImageView& view, const std::optional<std::string>& url, bool showSpinner = true,
        std::function<void(const Ref<gfx::Image>&)> loaded = {});
    void cancel();

private:
    Ref<ui::ActivityIndicator> m_spinner;
    Ref<kit::ImageLoadToken> m_load;
};

} // namespace controls
