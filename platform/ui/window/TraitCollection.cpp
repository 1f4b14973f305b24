/*
 * Keeps one process-wide current style, light at first, and lets a block run under another one.
 */
#include "platform/ui/window/TraitCollection.h"

namespace ui {

namespace {

    InterfaceStyle& current()
    {
        static InterfaceStyle style = InterfaceStyle::Light;
        return style;
    }

} // namespace

InterfaceStyle TraitCollection::currentStyle()
{
    return current();
}

void TraitCollection::setCurrentStyle(InterfaceStyle style)
{
    current() = style == InterfaceStyle::Unspecified ? InterfaceStyle::Light : style;
}

void TraitCollection::performAsCurrent(InterfaceStyle style, const std::function<void()>& block)
{
    InterfaceStyle previous = current();
    setCurrentStyle(style);
    if (block)
        block();
    // This also undoes any setCurrentStyle made inside the block, so nested calls unwind to the
    // outer style.
    current() = previous;
}

} // namespace ui
