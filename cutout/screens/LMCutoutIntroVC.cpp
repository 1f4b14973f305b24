/*
 * Shows a looping preview between a Back button and an OK button, and on OK pushes the cut-out
 * screen with the photo, origin flag and delegate this screen was given. Views are made once on
 * load and placed again on each layout pass.
 */
#include "cutout/screens/LMCutoutIntroVC.h"

#include <algorithm>

#include "cutout/screens/CutoutScreenParts.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"

void LMCutoutIntroVC::viewDidLoad()
{
    m_backButton = addCutoutIntroBackButton(view(), "cutoutIntroBack", [this] { onBack(); });
    viewVideo = LMCutoutPreviewVideo::addHost(view());
    m_okButton = addCutoutIntroButton(view(), "OK", "cutoutIntroOK", [this] { onOk(); });
    preview.start(*viewVideo);
}

void LMCutoutIntroVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    auto action = layOutCutoutIntro(b, *m_backButton, *m_okButton);
    // The video ends 24 points above the button area: if that starts at 700, the height is 612 and
    // the bottom edge 676.
    viewVideo->setFrame({ 16, 64, b.width() - 32, action.minY() - 24 - 64 });
    preview.layout(*viewVideo);
}

void LMCutoutIntroVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMCutoutIntroVC::onOk()
{
    auto screen = instantiate<LMCutoutMainVC>(LMCutoutMainVC::kClassName);
    auto* navigation = navigationController();
    if (!screen || !navigation)
        return;
    // The inputs go in before the push, so the screen has its photo before it is shown.
    screen->applyCutoutToolInputs({ image, isFromHome, delegate });
    navigation->pushViewController(screen, true);
}
