#include "controls/LMToolPanelHost.h"

namespace controls {

namespace {

    WeakRef<LMCurrentCanvas>& slot()
    {
        static WeakRef<LMCurrentCanvas> current;
        return current;
    }

} // namespace

Ref<LMCurrentCanvas> LMCurrentCanvas::current()
{
    return slot().lock();
}

void LMCurrentCanvas::setCurrent(WeakRef<LMCurrentCanvas> canvas)
{
    slot() = std::move(canvas);
}

} // namespace controls
