#include "controls/LMImageItemCell.h"

#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"

namespace controls {

LMImageItemCell::LMImageItemCell()
    : ui::CollectionViewCell(gfx::Rect {})
    , m_imageView(ui::ImageView::create(contentView().bounds()))
{
    m_imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_imageView->setAccessibilityIdentifier("imageView");
    contentView().addSubview(m_imageView);
    imageView = m_imageView;
    awakeFromNib();
}

LMImageItemCell::~LMImageItemCell()
{
    if (m_load)
        m_load->cancel();
}

void LMImageItemCell::awakeFromNib()
{
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imageView->setClipsToBounds(true);
}

void LMImageItemCell::prepareForReuse()
{
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
}

void LMImageItemCell::setImage(const std::optional<std::string>& url)
{
    auto view = imageView.lock();
    if (!view)
        return;
    if (m_load)
        m_load->cancel();
    if (!m_indicator) {
        m_indicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
        m_indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
    }
    m_indicator->setCenter({ view->bounds().midX(), view->bounds().midY() });
    m_indicator->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin
        | ui::AutoresizingMask::FlexibleRightMargin | ui::AutoresizingMask::FlexibleTopMargin
        | ui::AutoresizingMask::FlexibleBottomMargin);
    view->addSubview(m_indicator);
    m_indicator->startAnimating();
    std::weak_ptr<ui::ImageView> weakView = view;
    std::weak_ptr<ui::ActivityIndicator> weakIndicator = m_indicator;
    m_load = kit::ImageDownloader::shared().loadImage(
        url, [weakView, weakIndicator](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            if (auto indicator = weakIndicator.lock())
                indicator->removeFromSuperview();
            if (auto target = weakView.lock(); target && image)
                target->setImage(image);
        });
}

} // namespace controls
