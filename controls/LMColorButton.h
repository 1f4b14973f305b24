#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace gfx {
class Image;
}

namespace controls {

// The round colour swatch of the tool panels: a fixed 34-point ring image with a circular swatch in its
// opening that shows a colour, or a picture fill while one is set. Main thread only.
class LMColorButton : public ui::Control {
public:
    static Ref<LMColorButton> create(gfx::Rect frame = {});
    explicit LMColorButton(gfx::Rect frame = {});

    // The side of the ring, fixed whatever the button's size; the swatch sits in its opening.
    double ringWidth() const { return m_ringWidth; }
    ui::Layer* ringLayerForTesting() const { return m_ringLayer.get(); }
    ui::Layer* colorLayerForTesting() const { return m_colorLayer.get(); }

    std::optional<gfx::Color> color() const { return m_color; }
    void setColor(std::optional<gfx::Color>);
    const Ref<gfx::Image>& colorImage() const { return m_colorImage; }
    void setColorImage(Ref<gfx::Image>);

    void setupLayers();
    void updateColorLayer();
    void layoutSubviews() override;

private:
    double m_ringWidth { 34.0 };
    Ref<ui::Layer> m_ringLayer;
    Ref<ui::Layer> m_colorLayer;
    std::optional<gfx::Color> m_color { gfx::Color::white() };
    Ref<gfx::Image> m_colorImage;
};

} // namespace controls
