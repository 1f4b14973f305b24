/*
 * Shows one stock photo in a collection cell: the thumbnail with a spinner over it, and below it
 * the photographer's name, which opens the credited page when tapped. setUnsplashObject drives the
 * content: it cancels the previous load, sets the title and starts the next load. Reuse goes
 * through the same method with null. The tap handler and the image callback hold the cell weakly,
 * so neither keeps it alive.
 */
#include "services/LMUnsplashPhotoCell.h"

#include "platform/kit/ImageDownloader.h"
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

    constexpr double kTitleHeight = 24;

} // namespace

Ref<LMUnsplashPhotoCell> LMUnsplashPhotoCell::create(gfx::Rect frame)
{
    auto cell = base::makeRef<LMUnsplashPhotoCell>(frame);
    // Must follow makeRef and cannot move into the constructor: shared_from_this needs an object
    // that a shared pointer already owns.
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
    contentView().addSubview(m_igvPhoto);
    contentView().addSubview(m_lblTitle);
    m_igvPhoto->addSubview(m_indicator);
}

void LMUnsplashPhotoCell::awakeFromNib()
{
    // A strong reference would form a cycle, as the cell owns the label and the label its
    // recognizer.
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
    // Cancelled before the new load starts, so that an image for the former photo does not land in
    // a cell that now shows another.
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
    m_lblTitle->setText(m_unsplashObject->creatorName.empty() ? "Unsplash" : m_unsplashObject->creatorName);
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
            // Stopped before the image is checked, so the spinner also ends when the load fails.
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
    // In a 100 by 150 cell the photo takes 100 by 126 and the title starts at y 126, 92 wide. The
    // lower limit of 0 keeps sizes from going negative in a cell shorter than the title.
    m_igvPhoto->setFrame({ 0, 0, bounds.width(), std::max(0.0, bounds.height() - kTitleHeight) });
    m_lblTitle->setFrame(
        { 4, std::max(0.0, bounds.height() - kTitleHeight), std::max(0.0, bounds.width() - 8), kTitleHeight });
    // Read after the photo's frame is set; the spinner is a subview of the photo, so its centre is
    // in the photo's own coordinates.
    auto photo = m_igvPhoto->bounds();
    m_indicator->setCenter({ photo.width() / 2, photo.height() / 2 });
}

void LMUnsplashPhotoCell::prepareForReuse()
{
    setUnsplashObject(nullptr);
}

} // namespace services
