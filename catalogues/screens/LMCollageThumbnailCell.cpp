#include "catalogues/screens/LMCollageThumbnailCell.h"

#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"

LMCollageThumbnailCell::LMCollageThumbnailCell(gfx::Rect frame)
    : ui::CollectionViewCell(frame)
    , m_imageView(ui::ImageView::create({ { 0, 0 }, frame.size }))
{
    m_imageView->setTag(kImageTag);
    m_imageView->setAccessibilityIdentifier("collageThumbnail");
    m_imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_imageView->setClipsToBounds(true);
    contentView().addSubview(m_imageView);
}

LMCollageThumbnailCell::~LMCollageThumbnailCell()
{
    if (m_load)
        m_load->cancel();
}

ui::ImageView* LMCollageThumbnailCell::thumbnailView()
{
    return dynamic_cast<ui::ImageView*>(contentView().viewWithTag(kImageTag));
}

void LMCollageThumbnailCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
    m_imageView->setImage(nullptr);
    if (m_indicator)
        m_indicator->removeFromSuperview();
}

void LMCollageThumbnailCell::showThumbnail(const std::optional<base::Url>& url, bool withIndicator)
{
    if (m_load)
        m_load->cancel();
    m_imageView->setImage(nullptr);
    if (m_indicator)
        m_indicator->removeFromSuperview();
    if (!url)
        return;
    if (withIndicator) {
        if (!m_indicator) {
            m_indicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
            m_indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
            m_indicator->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin
                | ui::AutoresizingMask::FlexibleRightMargin | ui::AutoresizingMask::FlexibleTopMargin
                | ui::AutoresizingMask::FlexibleBottomMargin);
        }
        m_indicator->setCenter({ m_imageView->bounds().midX(), m_imageView->bounds().midY() });
        m_imageView->addSubview(m_indicator);
        m_indicator->startAnimating();
    }
    std::weak_ptr<ui::ImageView> weakView = m_imageView;
    std::weak_ptr<ui::ActivityIndicator> weakIndicator = withIndicator ? m_indicator : nullptr;
    m_load = kit::ImageDownloader::shared().loadImage(url->absoluteString(),
        [weakView, weakIndicator](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            if (auto indicator = weakIndicator.lock())
                indicator->removeFromSuperview();
            if (auto view = weakView.lock(); view && image)
                view->setImage(image);
        });
}
