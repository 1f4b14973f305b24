/*
 * Keeps at most one picture load per cell, held in m_token. Showing an address, showing a ready
 * picture and being reused each cancel that load before they touch the image view, so an older
 * load does not write into a cell that has moved on. Frames are set in layoutSubviews, not in the
 * constructor.
 */
#include "catalogues/screens/LMThumbnailCell.h"

#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/DynamicColor.h"
#include "shell/NamedColors.h"

LMThumbnailCell::LMThumbnailCell(gfx::Rect frame)
    : ui::CollectionViewCell(frame)
{
    imageView = ui::ImageView::create();
    imageView->setTag(kImageTag);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setClipsToBounds(true);
    contentView().addSubview(imageView);
    lblTitle = ui::Label::create();
    lblTitle->setTag(kTitleTag);
    lblTitle->setFont(text::Font::systemFont(13));
    lblTitle->setTextColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
    lblTitle->setTextAlignment(text::TextAlignment::Center);
    contentView().addSubview(lblTitle);
}

void LMThumbnailCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    // A cell 120 high gives the picture 90 and puts the title at 90. Below kTitleHeight the
    // picture gets height 0, never a negative one.
    double pictureHeight = std::max(0.0, bounds.height() - kTitleHeight);
    imageView->setFrame({ 0, 0, bounds.width(), pictureHeight });
    lblTitle->setFrame({ 0, pictureHeight, bounds.width(), kTitleHeight });
}

void LMThumbnailCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    if (m_token)
        m_token->cancel();
    m_token = nullptr;
    imageView->setImage(nullptr);
}

void LMThumbnailCell::show(const std::optional<std::string>& url, const std::string& title)
{
    lblTitle->setText(title);
    if (m_token)
        m_token->cancel();
    m_token = nullptr;
    // Cleared at once, so the earlier picture is not seen under the new title while loading, or
    // when there is no address.
    imageView->setImage(nullptr);
    if (!url)
        return;
    // Held weakly, so a running load does not keep the view of a discarded cell alive.
    WeakRef<ui::ImageView> weakImage = imageView;
    m_token = kit::ImageDownloader::shared().loadImage(
        url, [weakImage](Ref<gfx::Image> picture, std::optional<base::Error>, const std::string&) {
            if (auto view = weakImage.lock())
                view->setImage(picture);
        });
}

void LMThumbnailCell::showImage(const Ref<gfx::Image>& picture, const std::string& title)
{
    lblTitle->setText(title);
    if (m_token)
        m_token->cancel();
    m_token = nullptr;
    imageView->setImage(picture);
}
