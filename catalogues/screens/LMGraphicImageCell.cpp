/*
 * Shows one thumbnail at a time, with a spinner while it loads. Both configure and setImageURL
 * first go through clear, which cancels the running load and empties the view, and reuse takes the
 * same path. m_load belongs to the address set last.
 */
#include "catalogues/screens/LMGraphicImageCell.h"

#include "controls/SpinnerImageLoad.h"
#include "photoedit/ArtworkImageView.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "shell/LMAsset.h"

LMGraphicImageCell::LMGraphicImageCell()
    : ui::CollectionViewCell(gfx::Rect {})
    , m_imageView(photoedit::ArtworkImageView::create())
    , m_indicator(ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium))
{
    m_imageView->setTag(kImageTag);
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imageView->setClipsToBounds(true);
    contentView().addSubview(m_imageView);
    imageView = m_imageView;
    m_indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
    // The spinner is a child of the image view, which fills the content view; centring it on the
    // content bounds therefore centres it on the picture.
    m_imageView->addSubview(m_indicator);
}

LMGraphicImageCell::~LMGraphicImageCell()
{
    if (m_load)
        m_load->cancel();
}

void LMGraphicImageCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    m_imageView->setFrame(bounds);
    m_indicator->setCenter({ bounds.midX(), bounds.midY() });
}

void LMGraphicImageCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    clear();
}

void LMGraphicImageCell::clear()
{
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
    m_indicator->stopAnimating();
    m_imageView->setArtwork(nullptr);
}

void LMGraphicImageCell::configure(const shell::LMAsset& asset)
{
    setImageURL(asset.thumbnail);
}

void LMGraphicImageCell::setImageURL(const std::optional<base::Url>& url)
{
    // Clearing comes before the address test, so a missing address leaves an empty cell rather
    // than the previous sticker.
    clear();
    if (!url)
        return;
    // The callback holds the image view weakly, so a pending load does not keep it alive.
    m_load = controls::loadWithSpinner(*m_indicator, url->absoluteString(),
        [weakView = base::weakSelf(m_imageView.get())](const Ref<gfx::Image>& image) {
            if (auto view = weakView.lock())
                view->setArtwork(image);
        });
}
