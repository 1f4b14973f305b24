/*
 * A grid cell that stacks three subviews: the picture fills the content view, with a kind tag at
 * the bottom left and a pick number at the top right. The constructor sets the fixed styling once
 * and ends in the cleared state; configure() then fills in one item and asks for layout, and
 * layoutSubviews() derives the frames from the current bounds and tag text. Recycled cells go back
 * through prepareForReuse() so nothing of the previous item shows.
 */
#include "platform/photos/PhotoPickerCell.h"

#include <algorithm>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

namespace photos {

namespace {
    constexpr double kBadgeSize = 22;
    constexpr double kMargin = 4;
    constexpr double kTagPadding = 5;
}

PhotoPickerCell::PhotoPickerCell()
    : m_imageView(ui::ImageView::create())
    , m_kindLabel(ui::Label::create())
    , m_numberLabel(ui::Label::create())
{
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill can scale a picture beyond the view's edges, so clipping keeps it inside its own
    // square.
    m_imageView->setClipsToBounds(true);
    m_imageView->setBackgroundColor(gfx::Color::fromWhite(0.9));
    // White on a dark tag, readable over a light picture as over a dark one.
    m_kindLabel->setTextColor(gfx::Color::white());
    m_kindLabel->setTextAlignment(text::TextAlignment::Center);
    m_kindLabel->setBackgroundColor(gfx::Color(0, 0, 0, 0.55));
    m_kindLabel->layer().setCornerRadius(4);
    m_kindLabel->setClipsToBounds(true);
    m_numberLabel->setTextColor(gfx::Color::white());
    m_numberLabel->setTextAlignment(text::TextAlignment::Center);
    m_numberLabel->setBackgroundColor(gfx::Color(0, 0.48, 1));
    contentView().addSubview(m_imageView);
    contentView().addSubview(m_kindLabel);
    contentView().addSubview(m_numberLabel);
    // A new cell starts in the same empty state as a recycled one, with both labels hidden until
    // configure() runs.
    prepareForReuse();
}

void PhotoPickerCell::configure(
    const Ref<gfx::Image>& thumbnail, PickedMediaKind kind, std::optional<size_t> pickNumber)
{
    m_imageView->setImage(thumbnail);
    m_kindLabel->setHidden(kind == PickedMediaKind::Image);
    switch (kind) {
    case PickedMediaKind::Image:
        m_kindLabel->setText({});
        break;
    case PickedMediaKind::Gif:
        m_kindLabel->setText("GIF");
        break;
    case PickedMediaKind::Movie:
        m_kindLabel->setText("Video");
        break;
    }
    m_numberLabel->setHidden(!pickNumber);
    m_numberLabel->setText(pickNumber ? std::to_string(*pickNumber) : std::string());
    // The tag's width follows its text, so a change from "GIF" to "Video" needs new frames even
    // when the cell keeps its size.
    setNeedsLayout();
}

void PhotoPickerCell::prepareForReuse()
{
    m_imageView->setImage(nullptr);
    m_kindLabel->setText({});
    m_kindLabel->setHidden(true);
    m_numberLabel->setText({});
    m_numberLabel->setHidden(true);
}

void PhotoPickerCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    gfx::Rect bounds = contentView().bounds();
    m_imageView->setFrame(bounds);
    // The tag is as wide as its text plus padding, capped to leave a margin on both sides. In a
    // cell 100 wide, text 30 wide gives 30 + 10 = 40, while text 120 wide stops at 92. In a cell
    // narrower than 8 the cap is negative, hence the clamp to 0 below.
    double tagWidth
        = std::min(m_kindLabel->intrinsicContentSize().width + 2 * kTagPadding, bounds.size.width - 2 * kMargin);
    m_kindLabel->setFrame({ kMargin, bounds.size.height - kBadgeSize - kMargin, std::max(0.0, tagWidth), kBadgeSize });
    m_numberLabel->setFrame({ bounds.size.width - kBadgeSize - kMargin, kMargin, kBadgeSize, kBadgeSize });
}

} // namespace photos
