/*
 * Loads a template's thumbnail into a reusable cell and rounds its corners. configure and
 * prepareForReuse both go through cancelLoad first, so a late image for an earlier template
 * doesn't land in the cell. configure stores isAppIconTemplate, which layoutSubviews later
 * combines with the subclass's ordinary radius.
 */
#include "catalogues/screens/LMTemplateThumbnailCell.h"

#include <cmath>

#include "controls/SpinnerImageLoad.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "shell/LMTemplate.h"

// App icons get 12/57 of the height, rounded down: 57 gives 12 and 100 gives 21.
double templateCornerRadius(double height, bool isAppIconTemplate, double ordinary)
{
    return isAppIconTemplate ? std::floor(height * 12 / 57) : ordinary;
}

LMTemplateThumbnailCell::LMTemplateThumbnailCell()
    : ui::CollectionViewCell(gfx::Rect {})
    , m_imageView(ui::ImageView::create())
    , m_indicator(ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium))
{
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imageView->setClipsToBounds(true);
    m_imageView->setAccessibilityIdentifier("imageView");
    contentView().addSubview(m_imageView);
    m_indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
    m_imageView->addSubview(m_indicator);
    imageView = m_imageView;
}

LMTemplateThumbnailCell::~LMTemplateThumbnailCell()
{
    cancelLoad();
}

// Can be called with no load running; the spinner is stopped here as well, since a cancelled load
// may not do it.
void LMTemplateThumbnailCell::cancelLoad()
{
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
    m_indicator->stopAnimating();
}

void LMTemplateThumbnailCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    cancelLoad();
    m_imageView->setImage(nullptr);
}

void LMTemplateThumbnailCell::configure(const shell::LMTemplate& item)
{
    cancelLoad();
    m_imageView->setImage(nullptr);
    isAppIconTemplate = item.isAppIcon;
    auto url = base::Url::parse(item.thumbnail);
    // The cell then stays empty, with the spinner already stopped by cancelLoad.
    if (!url)
        return;
    m_load = controls::loadIntoView(*m_imageView, *m_indicator, url->absoluteString());
}

void LMTemplateThumbnailCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    m_imageView->setFrame(bounds);
    m_indicator->setCenter({ bounds.midX(), bounds.midY() });
    m_imageView->layer().setCornerRadius(
        templateCornerRadius(bounds.height(), isAppIconTemplate, ordinaryCornerRadius()));
}
