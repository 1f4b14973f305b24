#include "platform/ui/window/DynamicBackground.h"

#include <unordered_map>

#include "platform/ui/View.h"

namespace ui {

namespace {

    struct Entry {
        WeakRef<View> view;
        DynamicColor color;
    };

    // Keyed by address; the weak reference tells a live view from a new one at a reused address.
    std::unordered_map<const View*, Entry>& entries()
    {
        static std::unordered_map<const View*, Entry> map;
        return map;
    }

    void prune()
    {
        std::erase_if(entries(), [](const auto& entry) { return entry.second.view.expired(); });
    }

} // namespace

void DynamicBackground::set(View& view, const DynamicColor& color)
{
    if (entries().size() > 256)
        prune();
    entries()[&view] = { view.weak_from_this(), color };
    view.setBackgroundColor(color.resolved());
}

void DynamicBackground::clear(View& view)
{
    entries().erase(&view);
}

void DynamicBackground::refresh(View& view, InterfaceStyle previous)
{
    auto it = entries().find(&view);
    if (it == entries().end())
        return;
    if (it->second.view.lock().get() != &view) {
        entries().erase(it);
        return;
    }
    // A colour set directly since then wins over the dynamic one.
    if (view.backgroundColor() != it->second.color.resolved(previous)) {
        entries().erase(it);
        return;
    }
    view.setBackgroundColor(it->second.color.resolved());
}

} // namespace ui
