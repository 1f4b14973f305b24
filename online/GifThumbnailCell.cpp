/*
 * Loads one GIF thumbnail into a collection cell and plays it under an activity indicator. The
 * three show methods prepare what is seen while waiting, then go through load(), which runs the
 * spinner and reports whether a picture was shown. Their callbacks use a plain pointer to the
 * image view; it stays valid because load() calls them only while it holds the cell, which owns
 * that view.
 */
#include "online/GifThumbnailCell.h"

#include "controls/BundleImages.h"
#include "platform/gfx/Image.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"
#include "shell/HexColor.h"

namespace {

std::optional<std::string> textOf(const std::optional<base::Url>& url)
{
    return url ? std::optional<std::string>(url->absoluteString()) : std::nullopt;
}

} // namespace

const Ref<gfx::Image>& kTenorPlaceholderImage()
{
    // The lookup runs once, and its result is kept even if it is null, so a missing picture is not
    // searched for again.
    static const Ref<gfx::Image> s_image = controls::bundledImage("tenor_gif", 120);
    return s_image;
}

GifThumbnailCell::GifThumbnailCell()
    : ui::CollectionViewCell(gfx::Rect {})
    , m_imageView(kit::AnimatedImageView::create(contentView().bounds()))
    , m_indicator(ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium))
{
    // The cell is created with an empty rectangle, so the image view relies on this mask to grow
    // with the content view.
    m_imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imageView->setClipsToBounds(true);
    contentView().addSubview(m_imageView);
    m_indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
    m_imageView->addSubview(m_indicator);
}

GifThumbnailCell::~GifThumbnailCell() = default;

gfx::Color GifThumbnailCell::placeholderColor(size_t index)
{
    // The index wraps around the five colours: item 7 gives 7 % 5 = 2, the third colour.
    return shell::colorFromHexString(kGIFPlaceholderColors[index % kGIFPlaceholderColors.size()]);
}

void GifThumbnailCell::layoutSubviews()
{
    // The base class lays out first, so the indicator is centred on the image view's current
    // bounds.
    ui::CollectionViewCell::layoutSubviews();
    m_indicator->setCenter({ m_imageView->bounds().midX(), m_imageView->bounds().midY() });
}

void GifThumbnailCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // Dropping the image also calls off its load, so a late answer never lands in the reused cell.
    m_imageView->setAnimatedImage(nullptr);
    m_indicator->stopAnimating();
}

void GifThumbnailCell::load(const std::optional<std::string>& url, std::function<void(bool)> ended)
{
    m_indicator->startAnimating();
    auto weakSelf = base::weakSelf(this);
    m_imageView->loadImage(url.value_or(""), kit::ImageDownloader::shared(), [weakSelf, ended](bool shown) {
        // Holding the cell for the whole callback keeps its views alive while `ended` runs; if the
        // cell is gone, nothing is called.
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_indicator->stopAnimating();
        if (ended)
            ended(shown);
    });
}

void GifThumbnailCell::showGiphy(const services::LMGiphyObject& item, size_t index)
{
    m_imageView->stopAnimating();
    m_imageView->setBackgroundColor(placeholderColor(index));
    auto* view = m_imageView.get();
    // The result is not looked at: the placeholder colour is cleared after a failed load too.
    load(textOf(item.thumbURL), [view](bool) {
        view->stopAnimating();
        view->setBackgroundColor(gfx::Color::clear());
        view->startAnimating();
    });
}

void GifThumbnailCell::showTenor(const services::LMTenorObject& item)
{
    // Drops the earlier GIF and its load before the placeholder goes in. If the new load fails,
    // animation is not started.
    m_imageView->setAnimatedImage(nullptr);
    m_imageView->setImage(kTenorPlaceholderImage());
    auto* view = m_imageView.get();
    load(textOf(item.thumbGIFUrl), [view](bool shown) {
        if (shown)
            view->startAnimating();
    });
}

void GifThumbnailCell::showGif(const std::optional<std::string>& url, std::function<void(gfx::Size)> loaded)
{
    auto* view = m_imageView.get();
    load(url, [view, loaded](bool shown) {
        if (!shown)
            return;
        view->startAnimating();
        // The size comes from the animated image, or else from a still one. With neither it is
        // zero, and `loaded` is not called, so callers never get an empty size to lay out with.
        gfx::Size size = view->animatedImage() ? view->animatedImage()->size()
            : view->image()                    ? view->image()->size()
                                               : gfx::Size {};
        if (loaded && size.width > 0 && size.height > 0)
            loaded(size);
    });
}
