#pragma once

#include "platform/gfx/Image.h"
#include "platform/ui/View.h"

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
    const Ref<gfx::Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(Ref<gfx::Image>);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool);

    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override;

private:
    void updateContents();

    Ref<gfx::Image> m_image;
    Ref<gfx::Image> m_highlightedImage;
    bool m_highlighted { false };
};

} // namespace ui
