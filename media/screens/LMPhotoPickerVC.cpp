#include "media/screens/LMPhotoPickerVC.h"

#include "media/screens/LMSelectPhotoVC.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/screens/ModalPresentationStyle.h"
#include "platform/ui/screens/Storyboard.h"

Ref<LMPhotoPickerVC> LMPhotoPickerVC::instantiate()
{
    auto storyboard = ui::Storyboard::named(controls::LMSelectPhotoBaseVC::kStoryboardName);
    return storyboard ? storyboard->instantiate<LMPhotoPickerVC>(kClassName) : nullptr;
}

LMPhotoPickerVC::LMPhotoPickerVC(Ref<ui::ViewController> root)
    : ui::NavigationController(root)
{
    selectPhotoVC = std::dynamic_pointer_cast<LMSelectPhotoVC>(root);
    setNavigationBarHidden(true);
    // Covers the opener, which appears again when the chooser (or the editor opened in it) goes.
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

void LMPhotoPickerVC::applySelectPhotoInputs(const shell::LMSelectPhotoInputs& inputs)
{
    if (auto chooser = selectPhotoVC.lock())
        chooser->applySelectPhotoInputs(inputs);
}

void LMPhotoPickerVC::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // The back gesture keeps its own delegate: that is what holds it to the screen's left edge, so a stroke
    // on a screen pushed here (the painted cut-out) is not taken for going back.
    setDelegate(this);
}

void LMPhotoPickerVC::navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool)
{
    if (auto* gesture = interactivePopGestureRecognizer())
        gesture->setEnabled(viewControllers().size() >= 2);
}
