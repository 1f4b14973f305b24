#include "controls/LMToolPanelHost.h"

namespace controls {

namespace {

    // Never destroyed: an editing screen may outlive static destruction.
    base::Installed<WeakRef<LMCurrentCanvas>>& canvases()
    {
        static auto* installed = new base::Installed<WeakRef<LMCurrentCanvas>>;
        return *installed;
    }

} // namespace

Ref<LMCurrentCanvas> LMCurrentCanvas::current()
{
    const auto* canvas = canvases().current();
    return canvas ? canvas->lock() : nullptr;
}

LMCurrentCanvas::Registration LMCurrentCanvas::installCurrent(WeakRef<LMCurrentCanvas> canvas)
{
    return canvases().install(std::move(canvas));
}

} // namespace controls
