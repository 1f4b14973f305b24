/*
 * Draws a picture that fills the cell, with a credit strip laid over its bottom edge. Each
 * setImage first clears the cell, so the slot works on one load at a time, while the credit's text
 * and visibility are set separately from the picture. Reuse empties the picture and the text but
 * leaves the strip shown or hidden as it was.
 */
#include "online/LMWebPhotoCell.h"

#include <algorithm>

#include "controls/SpinnerImageLoad.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

namespace {

// A credit line's height; a longer credit (an author and a licence) takes the lines it needs, at most three.
constexpr double kCreditHeight = 22;
constexpr double kCreditPadding = 4;
constexpr size_t kCreditLines = 3;

} // namespace

LMWebPhotoCell::LMWebPhotoCell()
    : ui::CollectionViewCell(gfx::Rect {})
    , m_imageView(ui::ImageView::create())
    , m_credit(ui::Label::create())
{
    m_imageView->setTag(kImageTag);
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->layer().setCornerRadius(6);
    m_imageView->setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.15));
    contentView().addSubview(m_imageView);
    m_imageView->addSubview(m_picture.spinner());
    m_credit->setTag(kCreditTag);
    m_credit->setFont(text::Font::systemFont(11));
    m_credit->setTextColor(ui::DynamicColor(gfx::Color::white()));
    m_credit->setBackgroundColor(gfx::Color(0, 0, 0, 0.45));
    m_credit->setNumberOfLines(kCreditLines);
    m_credit->setHidden(true);
    // Added after the picture so that the strip lies on top of it.
    contentView().addSubview(m_credit);
}

LMWebPhotoCell::~LMWebPhotoCell() = default;

void LMWebPhotoCell::setShowsCredit(bool shows)
{
    m_credit->setHidden(!shows);
}

void LMWebPhotoCell::setCredit(const std::string& credit)
{
    m_credit->setText(credit);
    setNeedsLayout();
}

void LMWebPhotoCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    m_imageView->setFrame(bounds);
    m_picture.spinner()->setCenter({ bounds.midX(), bounds.midY() });
    // Text measuring 13 gives max(22, 17) = 22, and text measuring 40 gives 44, which puts the
    // strip at y = 56 in a cell 100 high. The following min keeps it from rising above the cell's
    // top.
    double height
        = std::max(kCreditHeight, m_credit->sizeThatFits({ bounds.width(), bounds.height() }).height + kCreditPadding);
    height = std::min(height, bounds.height());
    m_credit->setFrame({ 0, bounds.height() - height, bounds.width(), height });
}

void LMWebPhotoCell::clear()
{
    // The load is called off before the view is emptied, so that the old picture does not come
    // back into it.
    m_picture.cancel();
    m_imageView->setImage(nullptr);
}

void LMWebPhotoCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    clear();
    m_credit->setText("");
}

void LMWebPhotoCell::setImage(const std::optional<std::string>& url, std::function<void(const Ref<gfx::Image>&)> loaded)
{
    clear();
    m_picture.load(*m_imageView, url, true, std::move(loaded));
}
