#include "shell/CutoutInputs.h"

#include "platform/base/Log.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

namespace shell {

Ref<ui::ViewController> makeCutoutToolScreen(
    std::string_view opener, std::string_view identifier, const LMCutoutToolInputs& inputs)
{
    auto storyboard = ui::Storyboard::named(kCutoutStoryboardName);
    auto screen = storyboard ? storyboard->instantiateViewController(identifier) : nullptr;
    auto* receiver = dynamic_cast<LMCutoutToolInputReceiver*>(screen.get());
    if (!receiver) {
        base::log(opener, ": ", kCutoutStoryboardName, "/", identifier,
            screen ? " takes no cut-out inputs" : " is not available", "; nothing was opened");
        return nullptr;
    }
    receiver->applyCutoutToolInputs(inputs);
    return screen;
}

} // namespace shell
