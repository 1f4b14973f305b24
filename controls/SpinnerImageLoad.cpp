/*
 * Runs image downloads with a spinner that turns until the answer comes. The free functions start
 * one load and return its token to the caller, while the slot keeps the token itself and cancels
 * the old load before starting another. Completions reach views through weak references, so an
 * answer that comes after a view has gone does nothing to it.
 */
#include "controls/SpinnerImageLoad.h"

#include "platform/base/Error.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"

namespace controls {

Ref<kit::ImageLoadToken> loadWithSpinner(ui::ActivityIndicator& spinner, const std::optional<std::string>& url,
    std::function<void(const Ref<gfx::Image>&)> show, std::optional<gfx::IntSize> svgPixelSize)
{
    // Started before the request, so that even an answer given during the call would find the
    // spinner turning and stop it.
    spinner.startAnimating();
    auto completion = [weakSpinner = base::weakSelf(&spinner), show = std::move(show)](
                          Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
        // The spinner stops on failure too; only the picture is conditional. An empty show is
        // allowed.
        if (auto shown = weakSpinner.lock())
            shown->stopAnimating();
        if (image && show)
            show(image);
    };
    auto& downloader = kit::ImageDownloader::shared();
    // Only one branch runs, so the completion is moved once.
    return svgPixelSize ? downloader.loadImage(url, *svgPixelSize, std::move(completion))
                        : downloader.loadImage(url, std::move(completion));
}

Ref<kit::ImageLoadToken> loadIntoView(ui::ImageView& view, ui::ActivityIndicator& spinner,
    const std::optional<std::string>& url, std::optional<gfx::IntSize> svgPixelSize)
{
    return loadWithSpinner(
        spinner, url,
        [weakView = base::weakSelf(&view)](const Ref<gfx::Image>& image) {
            if (auto target = weakView.lock())
                target->setImage(image);
        },
        svgPixelSize);
}

SpinnerImageSlot::SpinnerImageSlot()
    : m_spinner(ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium))
{
    m_spinner->setColor(ui::DynamicColor(gfx::Color::gray()));
    // All four margins are flexible, so the spinner stays centred when the image view changes size
    // after load() has placed it.
    m_spinner->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin
        | ui::AutoresizingMask::FlexibleTopMargin | ui::AutoresizingMask::FlexibleBottomMargin);
}

SpinnerImageSlot::~SpinnerImageSlot()
{
    if (m_load)
        m_load->cancel();
}

// The spinner is stopped here because a cancelled load gives no answer that would stop it. The
// token is kept after a finished load, so cancel() may also reach one that is already done.
void SpinnerImageSlot::cancel()
{
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
    m_spinner->stopAnimating();
}

// The view keeps its previous picture until a new one arrives, and after a failure too; a reused
// cell that should look empty has to clear it first.
void SpinnerImageSlot::load(ui::ImageView& view, const std::optional<std::string>& url, bool showSpinner,
    std::function<void(const Ref<gfx::Image>&)> loaded)
{
    cancel();
    if (showSpinner) {
        // The spinner becomes a subview of the image view, so its centre is taken from the bounds,
        // not the frame: an 80 by 60 view gives (40, 30).
        m_spinner->setCenter({ view.bounds().midX(), view.bounds().midY() });
        if (m_spinner->superview() != &view)
            view.addSubview(m_spinner);
    } else {
        // loadWithSpinner still starts and stops the spinner, but off the view it is not seen.
        m_spinner->removeFromSuperview();
    }
    m_load = loadWithSpinner(
        *m_spinner, url, [weakView = base::weakSelf(&view), loaded = std::move(loaded)](const Ref<gfx::Image>& image) {
            auto target = weakView.lock();
            if (!target)
                return;
            target->setImage(image);
            if (loaded)
                loaded(image);
        });
}

} // namespace controls
