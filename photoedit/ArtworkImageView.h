#pragma once

#include <optional>

#include "platform/gfx/Forward.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/TraitCollection.h"

namespace photoedit {

// An image view for artwork laid straight on the app's grounds (sticker thumbnails, tool icons). Artwork that
// is mostly dark vanishes on a near-black ground (the dark appearance's, or the sticker catalogue's in both),
// so there it shows with a light outline that follows its shape; on a light ground, and any other artwork on
// any ground, it shows as it is. The ground is the background of the nearest coloured view around it (the
// appearance's system background when there is none yet), read again as the appearance changes and as the
// view is laid out. Main thread.
class ArtworkImageView final : public ui::ImageView, public ui::InterfaceStyleObserver {
public:
    static Ref<ArtworkImageView> create(gfx::Rect frame = {});
    explicit ArtworkImageView(gfx::Rect frame);

    // What the view shows: the artwork, or its outlined copy where the appearance asks for it.
    void setArtwork(Ref<gfx::Image>);
    const Ref<gfx::Image>& artwork() const { return m_artwork; }
    // Whether the artwork gets the outline on a dark ground.
    bool isDarkArtwork() const { return m_isDark; }
    // Whether the ground behind the view is dark now.
    bool isOnDarkGround() const;

    void interfaceStyleDidChange(ui::InterfaceStyle previous) override;
    void layoutSubviews() override;

    // Whether most of the picture's visible pixels are dark enough to vanish on a near-black ground.
    static bool isDarkArtwork(const gfx::Image&);
    // The picture on a canvas grown on every side, with a light outline around its shape.
    static Ref<gfx::Image> outlined(const gfx::Image&);

private:
    void showForGround();

    Ref<gfx::Image> m_artwork;
    bool m_isDark { false };
    // Made the first time a dark ground shows the artwork.
    Ref<gfx::Image> m_outlined;
};

} // namespace photoedit
