#pragma once

#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace shell {
class LMCutoutToolDelegate;
}
namespace ui {
class Button;
class NavigationController;
}

// The wide blue call-to-action of the cut-out intro and tool screens ("OK", "Select Photo"): white bold
// title on rounded blue, tagged with `identifier`; `action` runs on a tap. Main thread only.
Ref<ui::Button> makeCutoutIntroButton(
    const std::string& title, const std::string& identifier, std::function<void()> action);

// A plain text button of a cut-out screen ("Back", "Cancel", "OK", "Next"), tagged with `identifier`; `action`
// runs on a tap. Main thread only.
Ref<ui::Button> makeCutoutTextButton(
    const std::string& title, const std::string& identifier, std::function<void()> action);

// A finished cut-out is kept with the saved ones, then opened in the editor when the flow came from the start
// page (true: the flow is done), else handed to the receiver (false: the caller closes its screen).
bool keepFinishedCutout(const Ref<gfx::Image>& cutout, bool isFromHome,
    const WeakRef<shell::LMCutoutToolDelegate>& receiver, ui::NavigationController* navigation);
