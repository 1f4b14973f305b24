#pragma once

#include "platform/base/Ref.h"

namespace ui {
class Button;
class ImageView;
class View;
}

// The collage of a collage canvas as the canvas keeps it: the layout view in the photo area, the layout
// picture laid over the cells (none without one) and the selected cell's delete button. The collage extension
// (LMEditorViewCollage) makes and replaces them; the canvas owns them. Main thread.
class LMCanvasCollage {
public:
    // The CollageView (none before a collage is set up).
    const Ref<ui::View>& collageView() const { return m_collageView; }
    void setCollageView(Ref<ui::View> view) { m_collageView = std::move(view); }
    const Ref<ui::ImageView>& collageOverlayImageView() const { return m_collageOverlayImageView; }
    void setCollageOverlayImageView(Ref<ui::ImageView> view) { m_collageOverlayImageView = std::move(view); }
    const Ref<ui::Button>& btnDelete() const { return m_btnDelete; }
    void setBtnDelete(Ref<ui::Button> button) { m_btnDelete = std::move(button); }

private:
    Ref<ui::View> m_collageView;
    Ref<ui::ImageView> m_collageOverlayImageView;
    Ref<ui::Button> m_btnDelete;
};
