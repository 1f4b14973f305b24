#pragma once

#include <optional>

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

// Shows an image (the platform's image view), placed in its bounds by the content mode (scale to fill by
// default). Its intrinsic size is the image's size in points. Takes no touches unless told to. Main thread
// only.
class ImageView : public View {
public:
    static Ref<ImageView> create(Ref<gfx::Image> image = nullptr);
    static Ref<ImageView> create(gfx::Rect frame);
    explicit ImageView(gfx::Rect frame = {});

    const Ref<gfx::Image>& image() const { return m_image; }
    void setImage(Ref<gfx::Image>);
    // Shown instead of the image while highlighted, when set.
    void setHighlightedImage(Ref<gfx::Image>);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);
    // With a tint the image is a template (a single-colour drawing): only its shape is used, filled with the
    // tint resolved for the appearance where it is drawn. None shows the image as it is.
    const std::optional<DynamicColor>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<DynamicColor>);

    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    void updateContents();
    const Ref<gfx::Image>& shownImage() const;

    Ref<gfx::Image> m_image;
    Ref<gfx::Image> m_highlightedImage;
    bool m_highlighted { false };
    std::optional<DynamicColor> m_tintColor;
};

} // namespace ui
