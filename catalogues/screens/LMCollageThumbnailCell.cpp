/*
 * Shows one remote thumbnail that fills the cell. The image view is created once and kept, while
 * the load slot is cancelled and the picture cleared both on reuse and before a new load, so a
 * recycled cell does not show the picture of its previous item.
 */
#include "catalogues/screens/LMCollageThumbnailCell.h"

#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"

LMCollageThumbnailCell::LMCollageThumbnailCell(gfx::Rect frame)
    : ui::CollectionViewCell(frame)
    , m_imageView(ui::ImageView::create({ { 0, 0 }, frame.size }))
{
    m_imageView->setTag(kImageTag);
    m_imageView->setAccessibilityIdentifier("collageThumbnail");
    // The image view takes the cell's size at creation, which is empty for the default frame, and
    // grows with the content view from then on.
    m_imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_imageView->setClipsToBounds(true);
    contentView().addSubview(m_imageView);
}

LMCollageThumbnailCell::~LMCollageThumbnailCell() = default;

ui::ImageView* LMCollageThumbnailCell::thumbnailView()
{
    return dynamic_cast<ui::ImageView*>(contentView().viewWithTag(kImageTag));
}

void LMCollageThumbnailCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    m_thumbnail.cancel();
    m_imageView->setImage(nullptr);
}

void LMCollageThumbnailCell::showThumbnail(const std::optional<base::Url>& url, bool withIndicator)
{
    // Cancelling comes before clearing, so that the earlier load cannot fill the view again after
    // it was emptied.
    m_thumbnail.cancel();
    m_imageView->setImage(nullptr);
    if (url)
        m_thumbnail.load(*m_imageView, url->absoluteString(), withIndicator);
}
