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
    ui::DynamicBackground::set(view(), ui::DynamicColor::systemBackground());
    m_backButton = makeCutoutTextButton("Back", "cutoutIntroBack", [this] { onBack(); });
    view().addSubview(m_backButton);
    viewVideo = ui::View::create({});
    viewVideo->setAccessibilityIdentifier("cutoutPreviewVideo");
    view().addSubview(viewVideo);
    m_okButton = makeCutoutIntroButton("OK", "cutoutIntroOK", [this] { onOk(); });
    view().addSubview(m_okButton);
    preview.start(*viewVideo);
}

void LMCutoutIntroVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    double width = std::min(b.width() - 48, 420.0);
    m_backButton->setFrame({ 8, 6, 72, 44 });
    m_okButton->setFrame({ (b.width() - width) / 2, b.height() - 88, width, 48 });
    viewVideo->setFrame({ 16, 64, b.width() - 32, m_okButton->frame().minY() - 24 - 64 });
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
    screen->applyCutoutToolInputs({ image, isFromHome, delegate });
    navigation->pushViewController(screen, true);
}
