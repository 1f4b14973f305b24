#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace gfx {
class Image;
}
namespace ui {
class ImageView;
}

namespace controls {

// The hue and saturation disc of a colour wheel, `pixelRadius` pixels in radius at full brightness: hue 0
// to the right growing counter-clockwise on screen, saturation 0 at the centre and 1 on the rim,
// transparent outside. Computed per pixel on the shared pool and cached per size, so a wheel laid out
// again at the same size costs nothing.
Ref<gfx::Image> colorWheelDisc(int pixelRadius, double scale);
// The same disc computed afresh, without the cache.
Ref<gfx::Image> makeColorWheelDisc(int pixelRadius, double scale);
// Forgets the cached discs (memory warnings, measurements).
void clearColorWheelDiscCacheForTesting();

// The colour wheel: the disc image in an image view one point larger than the wheel on every side, cut
// back to a circle by a mask, and the mapping between points and colours. Main thread only.
class ColorWheelView : public ui::View {
public:
    static Ref<ColorWheelView> create(gfx::Rect frame = {});
    explicit ColorWheelView(gfx::Rect frame = {});

    ui::ImageView& imageView() const { return *m_imageView; }

    double wheelRadius() const;
    gfx::Point wheelCentre() const;
    // Points in the wheel's coordinates.
    gfx::Point pointForColor(const gfx::Color&) const;
    std::optional<gfx::Color> colorAtPoint(gfx::Point) const;
    bool containsWheelPoint(gfx::Point) const;
    bool isOnWheelRim(gfx::Point) const;
    // The disc for a radius in pixels, at the main screen's scale; null for a radius under one pixel.
    static Ref<gfx::Image> makeWheelImage(double pixelRadius);

    void layoutSubviews() override;

private:
    void setupImageView();

    Ref<ui::ImageView> m_imageView;
    Ref<ui::View> m_imageViewMask;
};

} // namespace controls
