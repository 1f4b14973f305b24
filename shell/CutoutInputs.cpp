/*
 * Opens cut-out screens by storyboard name and fills them through receiver interfaces, so callers
 * need no knowledge of the concrete classes. Both makers return a screen with its inputs already
 * applied and leave presenting to the caller. The preparation hook works the same way: one side
 * installs it, the other calls it blindly.
 */
#include "shell/CutoutInputs.h"

#include "platform/base/Log.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

namespace shell {

namespace {

    base::Hook<void()>& liftingPreparer()
    {
        // Built on first use, so it exists whenever an installer or caller first asks.
        static base::Hook<void()> hook;
        return hook;
    }

} // namespace

void prepareCutoutLifting()
{
    if (auto& preparer = liftingPreparer())
        preparer();
}

base::Hook<void()>::Registration installCutoutLiftingPreparer(std::function<void()> preparer)
{
    return liftingPreparer().install(std::move(preparer));
}

Ref<ui::ViewController> makeCutoutToolScreen(
    std::string_view opener, std::string_view identifier, const LMCutoutToolInputs& inputs)
{
    auto storyboard = ui::Storyboard::named(kCutoutStoryboardName);
    auto screen = storyboard ? storyboard->instantiateViewController(identifier) : nullptr;
    // A dynamic_cast of null gives null, so this one check covers a missing storyboard, a missing
    // screen and a screen of another type.
    auto* receiver = dynamic_cast<LMCutoutToolInputReceiver*>(screen.get());
    if (!receiver) {
        base::log(opener, ": ", kCutoutStoryboardName, "/", identifier,
            screen ? " takes no cut-out inputs" : " is not available", "; nothing was opened");
        return nullptr;
    }
    receiver->applyCutoutToolInputs(inputs);
    return screen;
}

Ref<ui::ViewController> makeCutoutFlow(std::string_view opener, const LMCutoutFlowInputs& inputs)
{
    auto storyboard = ui::Storyboard::named(kCutoutStoryboardName);
    auto screen = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    auto* navigation = dynamic_cast<ui::NavigationController*>(screen.get());
    auto* first
        = navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().front().get() : nullptr;
    auto* receiver = dynamic_cast<LMCutoutFlowInputReceiver*>(first);
    if (!receiver) {
        base::log(opener, ": the ", kCutoutStoryboardName, " flow is not available; nothing was opened");
        return nullptr;
    }
    receiver->applyCutoutFlowInputs(inputs);
    // The navigation controller is returned, not the first screen that took the inputs.
    return screen;
}

} // namespace shell
