#pragma once

#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Rect.h"

namespace shell {
class LMCutoutToolDelegate;
}
namespace ui {
class Button;
class NavigationController;
class View;
}

// The wide blue call-to-action of the cut-out intro and tool screens ("OK", "Select Photo") added to `root`:
// white bold title on rounded blue, tagged with `identifier`; `action` runs on a tap. Main thread only.
Ref<ui::Button> addCutoutIntroButton(
    ui::View& root, const std::string& title, const std::string& identifier, std::function<void()> action);

// A plain text button of a cut-out screen ("Back", "Cancel", "OK", "Next"), tagged with `identifier`; `action`
// runs on a tap. Main thread only.
Ref<ui::Button> makeCutoutTextButton(
    const std::string& title, const std::string& identifier, std::function<void()> action);

// The start of a cut-out intro screen: `root` in the system background and a back button (returned, tagged
// `identifier`, calling `back`) added to it. Main thread only.
Ref<ui::Button> addCutoutIntroBackButton(ui::View& root, const std::string& identifier, std::function<void()> back);

// Places the frame of a cut-out intro screen in `bounds`: the back button at the top left and the call to action
// across the bottom, at most 420 wide. Returns the call to action's frame.
gfx::Rect layOutCutoutIntro(gfx::Rect bounds, ui::View& back, ui::View& action);

// A finished cut-out is kept with the saved ones, then opened in the editor when the flow came from the start
// page (true: the flow is done), else handed to the receiver (false: the caller closes its screen).
bool keepFinishedCutout(const Ref<gfx::Image>& cutout, bool isFromHome,
    const WeakRef<shell::LMCutoutToolDelegate>& receiver, ui::NavigationController* navigation);
