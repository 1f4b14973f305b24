#pragma once

#include "gpu/Forward.h"
#include "platform/base/Ref.h"
#include "platform/ui/View.h"

// Puts an LMGpuView on screen: a view of the view system whose layer shows each texture the GPU view
// presents, stretched over its bounds. Frames arrive on the chain's thread and are shown on the main thread.
class LMGpuScreenView final : public ui::View {
public:
    // Also hooks the GPU view's presentation handler.
    static Ref<LMGpuScreenView> create(gfx::Rect frame, Ref<metal::Device> device = nullptr);

    explicit LMGpuScreenView(gfx::Rect frame);

    // The consumer to put at the end of a chain.
    const Ref<LMGpuView>& gpuView() const { return m_gpuView; }

private:
    Ref<LMGpuView> m_gpuView;
};
