#include "photoedit/ArtworkImageView.h"

#include <algorithm>
#include <cstdint>

#include <cairo.h>

#include "photoedit/UIImageMasking.h"
#include "platform/gfx/Image.h"

namespace photoedit {

namespace {

    // Luma under which a pixel all but disappears on the dark grounds (#000 to #1C1C1E).
    constexpr double kDarkLuma = 0.3;
    // Grounds of lower luma are dark; a background fainter than this lets what is behind it show.
    constexpr double kDarkGroundLuma = 0.3;
    constexpr double kOpaqueGroundAlpha = 0.5;
    // Pixels at least this opaque count as the artwork's shape.
    constexpr int kVisibleAlpha = 128;
    // At most this many samples along each side: enough to judge a picture, cheap for a large one.
    constexpr int kSamplesPerSide = 64;
    // The outline's width as a share of the artwork's longer side, so it reads the same at any size.
    constexpr double kOutlineShare = 0.025;
    constexpr int kOutlineDirections = 16;

    gfx::Color outlineColor()
    {
        return gfx::Color::fromWhite(0.8);
    }

    double luma(gfx::Color color)
    {
        return 0.299 * color.red + 0.587 * color.green + 0.114 * color.blue;
    }

} // namespace

Ref<ArtworkImageView> ArtworkImageView::create(gfx::Rect frame)
{
    return base::makeRef<ArtworkImageView>(frame);
}

ArtworkImageView::ArtworkImageView(gfx::Rect frame)
    : ui::ImageView(frame)
{
}

bool ArtworkImageView::isDarkArtwork(const gfx::Image& picture)
{
    int width = picture.pixelWidth();
    int height = picture.pixelHeight();
    if (width <= 0 || height <= 0)
        return false;
    int stepX = std::max(1, width / kSamplesPerSide);
    int stepY = std::max(1, height / kSamplesPerSide);
    // Held once for all the samples: the home judges each of its tool icons as it launches.
    auto pixels = picture.heldSurface();
    const uint8_t* data = cairo_image_surface_get_data(pixels.get());
    int stride = cairo_image_surface_get_stride(pixels.get());
    if (!data)
        return false;
    int visible = 0;
    int dark = 0;
    for (int y = stepY / 2; y < height; y += stepY) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = stepX / 2; x < width; x += stepX) {
            uint32_t pixel = row[x];
            unsigned alpha = pixel >> 24;
            if (alpha < kVisibleAlpha)
                continue;
            ++visible;
            // Stored channels are premultiplied.
            double luma
                = (0.299 * ((pixel >> 16) & 0xFF) + 0.587 * ((pixel >> 8) & 0xFF) + 0.114 * (pixel & 0xFF)) / alpha;
            if (luma < kDarkLuma)
                ++dark;
        }
    }
    return visible > 0 && 2 * dark >= visible;
}

Ref<gfx::Image> ArtworkImageView::outlined(const gfx::Image& picture)
{
    auto size = picture.size();
    double width = std::max(1.0, kOutlineShare * std::max(size.width, size.height));
    return photoedit::drawBlended(picture, outlineColor(), true, kOutlineDirections, 1, width, picture.scale());
}

void ArtworkImageView::setArtwork(Ref<gfx::Image> picture)
{
    if (picture == m_artwork)
        return;
    m_artwork = std::move(picture);
    m_isDark = m_artwork && isDarkArtwork(*m_artwork);
    m_outlined = nullptr;
    showForGround();
}

bool ArtworkImageView::isOnDarkGround() const
{
    for (auto* view = superview(); view; view = view->superview()) {
        if (auto ground = view->backgroundColor(); ground && ground->alpha >= kOpaqueGroundAlpha)
            return luma(*ground) < kDarkGroundLuma;
    }
    return ui::TraitCollection::currentStyle() == ui::InterfaceStyle::Dark;
}

void ArtworkImageView::interfaceStyleDidChange(ui::InterfaceStyle)
{
    showForGround();
}

void ArtworkImageView::layoutSubviews()
{
    ui::ImageView::layoutSubviews();
    // A cell configured before it joined its list learns its ground here.
    showForGround();
}

void ArtworkImageView::showForGround()
{
    Ref<gfx::Image> shown = m_artwork;
    if (m_isDark && isOnDarkGround()) {
        if (!m_outlined)
            m_outlined = outlined(*m_artwork);
        if (m_outlined)
            shown = m_outlined;
    }
    if (image() != shown)
        setImage(shown);
}

} // namespace photoedit
