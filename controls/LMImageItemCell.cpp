/*
 * Sets up a cell around one image view that fills it, and passes URLs to a `SpinnerImageSlot`,
 * which does the loading.
 */
#include "controls/LMImageItemCell.h"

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

LMImageItemCell::~LMImageItemCell() = default;

void LMImageItemCell::awakeFromNib()
{
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imageView->setClipsToBounds(true);
}

void LMImageItemCell::prepareForReuse()
{
    // A load still running for the old row is cancelled, so that its picture can't turn up after
    // the cell has moved to another row.
    m_picture.cancel();
}

void LMImageItemCell::setImage(const std::optional<std::string>& url)
{
    if (auto view = imageView.lock())
        m_picture.load(*view, url);
}

} // namespace controls
