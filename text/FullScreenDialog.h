#pragma once

#include "editor/LMPhotoEditBaseVC.h"
#include "platform/ui/screens/ViewController.h"

// A dialog of the "PhotoEdit" storyboard shown over the whole screen, fading in. Its scene is registered first:
// the text tools may open it before the editing screens have registered theirs.
template<typename Dialog> Ref<Dialog> makeFullScreenDialog()
{
    Dialog::registerScene();
    auto dialog = LMPhotoEditBaseVC::instantiate<Dialog>();
    dialog->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    dialog->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    return dialog;
}
