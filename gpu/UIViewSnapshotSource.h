#pragma once

#include "gpu/LMGpuUISource.h"
#include "platform/base/Ref.h"

namespace ui {
class View;
}

// Lets a UI source draw a view of the view system: the view's layer tree, as it looks now, scaled into the
// requested rect. Called on the main thread, like the view.
class UIViewSnapshotSource final : public LMGpuUISource::View {
public:
    explicit UIViewSnapshotSource(Ref<ui::View>);

    const Ref<ui::View>& view() const { return m_view; }

    gfx::Rect bounds() const override;
    double contentScaleFactor() const override;
    bool drawHierarchy(gfx::GraphicsContext&, gfx::Rect) override;
    void renderLayer(gfx::GraphicsContext&) override;

private:
    Ref<ui::View> m_view;
};
