#pragma once

#include <utility>
#include <vector>

#include "platform/av/Time.h"
#include "platform/gfx/AffineTransform.h"

namespace av {

// How one composition track's frames are placed in the rendered picture over time: a transform from the
// track's stored frame pixels to render pixels (y down) and an opacity, each holding from the time it is set
// until the next setting. Before the first setting the transform is the identity and the opacity 1. A value.
class VideoCompositionLayerInstruction {
public:
    explicit VideoCompositionLayerInstruction(int trackId)
        : m_trackId(trackId)
    {
    }

    int trackId() const { return m_trackId; }

    void setTransform(const gfx::AffineTransform&, Time at);
    void setOpacity(double opacity, Time at);
    gfx::AffineTransform transformAt(Time) const;
    double opacityAt(Time) const;

private:
    int m_trackId;
    std::vector<std::pair<Time, gfx::AffineTransform>> m_transforms;
    std::vector<std::pair<Time, double>> m_opacities;
};

} // namespace av
