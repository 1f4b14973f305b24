/*
 * Shows one stock photo in a grid cell, with a spinner over the thumbnail and a tappable name line
 * beneath it. The constructor builds the views, awakeFromNib then attaches the tap, and
 * setUnsplashObject changes the photo, cancelling the load in progress before it starts another.
 * Reuse takes the same path with null, so picture, text and load are dropped together. Layout
 * gives the name its height first and leaves the rest to the picture.
 */
#include "online/LMUnsplashPhotoCell.h"

#include <algorithm>

#include "platform/kit/ImageDownloader.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/AppEnumerations.h"
#include "shell/AppUtils.h"

namespace services {

namespace {

    // The name's least height; a longer credit (an author and a licence) takes two lines.
    constexpr double kTitleHeight = 24;
    constexpr size_t kTitleLines = 2;

} // namespace

Ref<LMUnsplashPhotoCell> LMUnsplashPhotoCell::create(gfx::Rect frame)
{
    auto cell = base::makeRef<LMUnsplashPhotoCell>(frame);
    cell->awakeFromNib();
    return cell;
}

LMUnsplashPhotoCell::LMUnsplashPhotoCell(gfx::Rect frame)
    : ui::CollectionViewCell(frame)
    , m_igvPhoto(ui::ImageView::create())
    , m_lblTitle(ui::Label::create())
    , m_indicator(ui::ActivityIndicator::create())
{
    m_igvPhoto->setAccessibilityIdentifier("igvPhoto");
    m_lblTitle->setAccessibilityIdentifier("lblTitle");
    m_lblTitle->setFont(text::Font::systemFont(13));
    m_lblTitle->setNumberOfLines(kTitleLines);
    contentView().addSubview(m_igvPhoto);
    contentView().addSubview(m_lblTitle);
    m_igvPhoto->addSubview(m_indicator);
}

void LMUnsplashPhotoCell::awakeFromNib()
{
    // shared_from_this needs an owner, so this runs from create once the Ref exists and not in the
    // constructor. The weak capture keeps the label's recogniser from holding the cell that owns
    // it.
    std::weak_ptr<LMUnsplashPhotoCell> weakCell = std::static_pointer_cast<LMUnsplashPhotoCell>(shared_from_this());
    m_lblTitle->addGestureRecognizer(ui::TapGestureRecognizer::create([weakCell](ui::GestureRecognizer&) {
        if (auto cell = weakCell.lock())
            cell->didTapForTitle();
    }));
    m_lblTitle->setUserInteractionEnabled(true);
}

void LMUnsplashPhotoCell::setUnsplashObject(Ref<LMUnsplashObject> object)
{
    m_unsplashObject = std::move(object);
    if (m_load) {
        m_load->cancel();
        m_load = nullptr;
    }
    if (!m_unsplashObject) {
        m_igvPhoto->setImage(nullptr);
        m_indicator->stopAnimating();
        m_lblTitle->setText("");
        return;
    }
    // An unnamed photo still gets a line to tap.
    m_lblTitle->setText(m_unsplashObject->creatorName.empty() ? "Unsplash" : m_unsplashObject->creatorName);
    // The name's height depends on its text, so a new name moves the border between picture and
    // label.
    setNeedsLayout();
    std::optional<std::string> thumb;
    if (m_unsplashObject->thumbURL)
        thumb = m_unsplashObject->thumbURL->absoluteString();
    m_indicator->startAnimating();
    std::weak_ptr<LMUnsplashPhotoCell> weakCell = std::static_pointer_cast<LMUnsplashPhotoCell>(shared_from_this());
    m_load = kit::ImageDownloader::shared().loadImage(
        thumb, [weakCell](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            auto cell = weakCell.lock();
            if (!cell)
                return;
            cell->m_indicator->stopAnimating();
            if (image)
                cell->m_igvPhoto->setImage(std::move(image));
        });
}

void LMUnsplashPhotoCell::didTapForTitle()
{
    if (!m_unsplashObject)
        return;
    auto source = std::string(shell::rawValue(WebServiceEnvironment::current().app().appTarget));
    if (auto link = m_unsplashObject->attributionURL(source))
        shell::AppUtils::openURL(*link);
}

void LMUnsplashPhotoCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    double width = std::max(0.0, bounds.width() - 8);
    // With a height of 150, text measuring 16 gives max(24, 20) = 24 and a picture of 126; text
    // measuring 32 gives 36 and 114. In a cell only 20 high the name takes all 20 and the picture
    // gets 0.
    double title = std::min(
        bounds.height(), std::max(kTitleHeight, m_lblTitle->sizeThatFits({ width, bounds.height() }).height + 4));
    m_igvPhoto->setFrame({ 0, 0, bounds.width(), std::max(0.0, bounds.height() - title) });
    m_lblTitle->setFrame({ 4, std::max(0.0, bounds.height() - title), width, title });
    // The spinner sits inside the picture, so it is centred in the picture's own bounds, read
    // after the new frame is set.
    auto photo = m_igvPhoto->bounds();
    m_indicator->setCenter({ photo.width() / 2, photo.height() / 2 });
}

void LMUnsplashPhotoCell::prepareForReuse()
{
    setUnsplashObject(nullptr);
}

} // namespace services
