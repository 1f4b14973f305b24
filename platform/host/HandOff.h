#pragma once

#include <functional>

#include "platform/host/SingleInstance.h"

namespace host {

// What the running app does with a later start's request: a URL (a link, or a file handed over from the
// desktop's "Open with") or a push payload goes to the application delegate and then the window comes to the
// front, as it does for a plain second start; otherwise a handed-over file opens behind other windows, or in a
// minimised one, and nothing seems to happen. Both run on the main queue, whichever thread the listener calls them on.
// A URL the application delegate would not open, and a payload that is no JSON object, are refused before either.
std::unique_ptr<SingleInstance::Handlers> handOffHandlers(std::function<void()> showWindow);

} // namespace host
