#pragma once

#include <functional>
#include <string_view>

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"

namespace gfx {
class Image;
}
namespace ui {
class View;
class ViewController;
} // namespace ui

namespace shell {

class LMSelectPhotoVCDelegate;

// The storyboard of the cut-out screens; its screens are registered by the cut-out module, which the editor
// and the shell cannot see, so they reach the screens by name and hand their inputs through the types below.
inline constexpr std::string_view kCutoutStoryboardName = "Cutout";

// The screens that show the saved cut-outs row take the chosen cut-out. A row without a delegate of its own
// hands it to the screen holding it when that screen is one of these.
class LMCutoutListCellDelegate {
public:
    virtual ~LMCutoutListCellDelegate() = default;
    virtual void didSelectCutout(ui::View& row, const Ref<gfx::Image>&) = 0;
};

// What a cut-out screen hands back to the screen that opened it: once per finished cut-out, on the main
// thread. Implementers ignore an absent image. Screens hold their delegate weakly.
class LMCutoutToolDelegate {
public:
    virtual ~LMCutoutToolDelegate() = default;
    virtual void didFinishCutout(const Ref<gfx::Image>&) = 0;
};

// The inputs of the cut-out screens that work on a photo (the method chooser, the painted and the shape
// cut-out): the photo, whether the flow began on the home screen (the result then opens a new design instead
// of going to a delegate) and the delegate.
struct LMCutoutToolInputs {
    Ref<gfx::Image> image;
    bool isFromHome { false };
    WeakRef<LMCutoutToolDelegate> delegate;
};

class LMCutoutToolInputReceiver {
public:
    virtual ~LMCutoutToolInputReceiver() = default;
    virtual void applyCutoutToolInputs(const LMCutoutToolInputs&) = 0;
};

// The inputs of the first screen of the cut-out flow (the intro at the root of the storyboard's initial
// navigation controller): whether the flow began on the home screen, and who receives the photo chooser's
// pick when it did not.
struct LMCutoutFlowInputs {
    bool isFromStartPage { false };
    WeakRef<LMSelectPhotoVCDelegate> selectPhotoDelegate;
};

class LMCutoutFlowInputReceiver {
public:
    virtual ~LMCutoutFlowInputReceiver() = default;
    virtual void applyCutoutFlowInputs(const LMCutoutFlowInputs&) = 0;
};

// The storyboard's initial screen with its first screen filled; null (and a console line naming the opener)
// when there is none or its first screen takes no such inputs.
Ref<ui::ViewController> makeCutoutFlow(std::string_view opener, const LMCutoutFlowInputs&);

// A screen of the cut-out storyboard that takes those inputs, filled; null (and a console line naming the
// opener) when it is not registered yet or takes no such inputs.
Ref<ui::ViewController> makeCutoutToolScreen(
    std::string_view opener, std::string_view identifier, const LMCutoutToolInputs&);

// For a screen a tap or two before the method chooser (one that offers Cut Out): begins, off the main thread,
// what the chooser's Auto and Face wait for (the subject model's load), so that it is further on, or done, when
// the chooser opens. Once for the run and shared: a load under way or done is not begun again. Nothing when the
// cut-out screens installed no preparer, or lifting is not possible on this computer. Main thread.
void prepareCutoutLifting();
// The cut-out screens' preparer while the registration lives.
base::Hook<void()>::Registration installCutoutLiftingPreparer(std::function<void()>);

} // namespace shell
