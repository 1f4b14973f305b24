/*
 * Holds the size rule for a custom canvas and opens the dialog that asks for one, found by
 * storyboard name and filled through its receiver interface.
 */
#include "shell/CustomCanvasSize.h"

#include <cmath>

#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

bool LMCanvasSizeLimits::isAcceptable(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height))
        return false;
    if (width < 1 || height < 1)
        return false;
    if (width > kMaxCanvasSide || height > kMaxCanvasSide)
        return false;
    // The sides alone do not bound the area: 6000 by 6000 just fits, while 8192 by 8192 is about
    // 67 million and is refused.
    return width * height <= kMaxCanvasArea;
}

namespace shell {

bool presentCustomCanvasSizeDialog(ui::ViewController& screen, WeakRef<LMCustomeCanvasSizeVCDelegate> delegate)
{
    auto storyboard = ui::Storyboard::named(kCustomCanvasSizeStoryboard);
    auto dialog = storyboard ? storyboard->instantiateViewController(kCustomCanvasSizeScene) : nullptr;
    auto* receiver = dynamic_cast<LMCustomCanvasSizeInputReceiver*>(dialog.get());
    if (!receiver)
        return false;
    // The delegate is set before presenting, so the dialog never shows without it.
    receiver->setSizeDelegate(std::move(delegate));
    dialog->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    dialog->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
    screen.present(dialog, true);
    return true;
}

} // namespace shell
