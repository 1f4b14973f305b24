/*
 * Draws either a suggested word or a style with its preview, using one set of views.
 * showSuggestion and showStyle set the look and ask for layout, and layoutSubviews then places the
 * views according to m_isStyle. Since a reused cell may change roles, each look resets the label's
 * tag, font, background and corners. m_load holds the token of the running preview load, so that a
 * new style, reuse or destruction can cancel it.
 */
#include "cutout/screens/LMAIStripCell.h"

#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "shell/NamedColors.h"

LMAIStripCell::LMAIStripCell()
    : ui::CollectionViewCell(gfx::Rect {})
    , m_imageView(ui::ImageView::create())
    , m_label(ui::Label::create())
    , m_mark(ui::View::create())
    , m_frame(ui::View::create())
{
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->layer().setCornerRadius(8);
    m_imageView->setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.15));
    m_label->setTextAlignment(text::TextAlignment::Center);
    m_label->setTextColor(shell::NamedColors::app_white().value_or(ui::DynamicColor(gfx::Color::black())));
    m_mark->setHidden(true);
    m_mark->setTag(101);
    m_frame->setTag(110);
    // Touches pass through the frame, which covers the picture, and reach the cell.
    m_frame->setUserInteractionEnabled(false);
    m_frame->layer().setCornerRadius(8);
    m_frame->layer().setBorderColor(gfx::Color::fromRGBA8(0x2f, 0x80, 0xed));
    contentView().addSubview(m_imageView);
    contentView().addSubview(m_label);
    contentView().addSubview(m_mark);
    // Added last so that the selection border is drawn over the picture.
    contentView().addSubview(m_frame);
}

LMAIStripCell::~LMAIStripCell()
{
    cancelLoad();
}

void LMAIStripCell::cancelLoad()
{
    if (m_load)
        m_load->cancel();
    m_load = nullptr;
}

void LMAIStripCell::showSuggestion(const std::string& suggestion)
{
    m_isStyle = false;
    m_label->setTag(100);
    // The picture gives up tag 100, which the label holds in this look; otherwise a lookup by tag
    // could find the hidden picture.
    m_imageView->setTag(0);
    m_imageView->setHidden(true);
    m_label->setText(suggestion);
    m_label->setFont(text::Font::systemFont(14));
    m_label->setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.2));
    // Half of the 30-point suggestion height, which makes the ends of the chip round.
    m_label->layer().setCornerRadius(15);
    m_label->setClipsToBounds(true);
    m_frame->layer().setBorderWidth(0);
    setNeedsLayout();
}

void LMAIStripCell::showStyle(const std::string& thumbnail, const std::string& caption, bool selected)
{
    m_isStyle = true;
    m_imageView->setTag(100);
    m_label->setTag(102);
    m_imageView->setHidden(false);
    m_label->setText(caption);
    m_label->setFont(text::Font::systemFont(12));
    m_label->setBackgroundColor(std::nullopt);
    m_label->layer().setCornerRadius(0);
    m_frame->layer().setBorderWidth(selected ? 3 : 0);
    // The old load and picture go first, so the new caption never stands under the previous
    // style's preview while the new one loads.
    cancelLoad();
    m_imageView->setImage(nullptr);
    auto weakSelf = base::weakSelf(this);
    m_load = kit::ImageDownloader::shared().loadImage(std::optional<std::string>(thumbnail),
        [weakSelf](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->m_load = nullptr;
            // A failed load leaves the picture empty, with its grey background showing.
            if (image)
                self->m_imageView->setImage(image);
        });
    setNeedsLayout();
}

void LMAIStripCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    if (!m_isStyle) {
        m_label->setFrame(bounds);
        return;
    }
    // The picture is a square above the caption. In a 105 by 150 cell the side is 150 - 45 = 105;
    // in a 90 by 150 cell it is held to 90 and the caption gets 60. A cell lower than 45 has no
    // picture.
    double side = std::max(0.0, bounds.height() - kCaptionHeight);
    side = std::min(side, bounds.width());
    m_imageView->setFrame({ (bounds.width() - side) / 2, 0, side, side });
    m_frame->setFrame(m_imageView->frame());
    m_label->setFrame({ 0, side, bounds.width(), bounds.height() - side });
}

void LMAIStripCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    cancelLoad();
    m_imageView->setImage(nullptr);
    m_label->setText("");
}
