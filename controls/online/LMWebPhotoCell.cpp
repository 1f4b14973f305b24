/*
 * Shows one picture loaded from a URL in a collection cell, with a spinner while it loads and an
 * optional credit strip over its foot. Each new picture, each reuse and the cell's destruction
 * cancel the load held in m_load, so the cell has at most one load of its own under way.
 */
#include "controls/online/LMWebPhotoCell.h"

#include "controls/SpinnerImageLoad.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

namespace {

constexpr double kCreditHeight = 22;

} // namespace

LMWebPhotoCell::LMWebPhotoCell()
    : ui::CollectionViewCell(gfx::Rect {})
    , m_imageView(ui::ImageView::create())
    , m_credit(ui::Label::create())
    , m_indicator(ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium))
{
    m_imageView->setTag(kImageTag);
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->layer().setCornerRadius(6);
    m_imageView->setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.15));
    contentView().addSubview(m_imageView);
    m_indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
    // The spinner is a child of the image view, which fills the content view, so layout can centre
    // it with the content view's midpoint.
    m_imageView->addSubview(m_indicator);
    m_credit->setTag(kCreditTag);
    m_credit->setFont(text::Font::systemFont(11));
    m_credit->setTextColor(ui::DynamicColor(gfx::Color::white()));
    m_credit->setBackgroundColor(gfx::Color(0, 0, 0, 0.45));
    // The credit starts hidden, and setShowsCredit is what reveals it.
    m_credit->setHidden(true);
    contentView().addSubview(m_credit);
}

LMWebPhotoCell::~LMWebPhotoCell()
{
    if (m_load)
        m_load->cancel();
}

void LMWebPhotoCell::setShowsCredit(bool shows)
{
    m_credit->setHidden(!shows);
}

void LMWebPhotoCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    m_imageView->setFrame(bounds);
    m_indicator->setCenter({ bounds.midX(), bounds.midY() });
    // The strip hugs the bottom edge: in a cell 100 points high it starts at 78 and is 22 high.
    m_credit->setFrame({ 0, bounds.height() - kCreditHeight, bounds.width(), kCreditHeight });
}

void LMWebPhotoCell::clear()
{
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
    m_indicator->stopAnimating();
    m_imageView->setImage(nullptr);
}

void LMWebPhotoCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    clear();
    // Only the text is reset; whether the credit shows is kept across reuse.
    m_credit->setText("");
}

void LMWebPhotoCell::setImage(const std::optional<std::string>& url, std::function<void(const Ref<gfx::Image>&)> loaded)
{
    // Must come before the new load is stored, since it cancels the old one through m_load and
    // empties the view.
    clear();
    m_load = controls::loadWithSpinner(*m_indicator, url,
        [weakView = base::weakSelf(m_imageView.get()), loaded = std::move(loaded)](const Ref<gfx::Image>& image) {
            // The callback holds the image view weakly, so a load that ends after the view is gone
            // sets nothing and does not call loaded.
            auto view = weakView.lock();
            if (!view)
                return;
            view->setImage(image);
            if (loaded)
                loaded(image);
        });
}
