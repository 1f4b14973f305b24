/*
 * Assembles the app's root container from its storyboard and covers it while it starts. When the
 * view loads, the side menu and the start screen become the panels first, the inherited setup runs
 * next, and the launch cover goes on last so that it lies above them. The cover's view comes from
 * the "LaunchScreen" storyboard, and it is removed when its fade ends.
 */
#include "shell/screens/LMSidePanelBaseVC.h"

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "shell/NamedColors.h"

namespace shell::screens {

LMSidePanelBaseVC::LMSidePanelBaseVC()
{
    leftFixedWidth = 300;
    rightGapPercentage = 8.5;
}

void LMSidePanelBaseVC::stylePanel(ui::View& panel)
{
    kit::SidePanelController::stylePanel(panel);
    // Has to follow the inherited styling, which could otherwise set a corner radius over this
    // one.
    panel.layer().setCornerRadius(0);
}

void MNSideBaseVC::viewDidLoad()
{
    awakeFromStoryboard();
    LMSidePanelBaseVC::viewDidLoad();
    showLaunchCover();
}

void MNSideBaseVC::awakeFromStoryboard()
{
    auto storyboard = this->storyboard();
    // Without a storyboard neither panel is set, and loading goes on.
    if (!storyboard)
        return;
    setLeftPanel(storyboard->instantiateViewController("MNSideMenuVC"));
    if (auto start = storyboard->instantiateViewController("MNStartVC")) {
        // The start screen pushes the editor and the lists it opens onto its own stack.
        auto navigation = base::makeRef<ui::NavigationController>(start);
        navigation->setNavigationBarHidden(true);
        setCenterPanel(navigation);
    }
}

void MNSideBaseVC::showLaunchCover()
{
    auto storyboard = ui::Storyboard::named("LaunchScreen");
    auto cover = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    if (!cover)
        return;
    // The cover's controller is local and is not added as a child, so it may go when this method
    // returns. The view lives on through its superview and the animation.
    auto coverView = cover->viewRef();
    if (!coverView)
        return;
    view().addSubview(coverView);
    splashView = coverView;
    WeakRef<ui::View> weakCover = coverView;
    ui::View::animate(
        kCoverFadeDuration, [coverView] { coverView->setAlpha(0); },
        [weakCover](bool) {
            if (auto cover = weakCover.lock())
                cover->removeFromSuperview();
        });
}

void LaunchScreenVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("launchCover");
    ui::DynamicBackground::set(*root, NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    // The 60-point title starts 30 points above the middle, so on an 800-point screen it spans y
    // 370 to 430. Flexible top and bottom margins keep it centred when the size changes.
    auto title = ui::Label::create(gfx::Rect { 0, root->bounds().height() / 2 - 30, root->bounds().width(), 60 });
    title->setText("Vantor");
    title->setFont(text::Font::systemFont(40, text::FontWeight::Bold));
    title->setTextAlignment(text::TextAlignment::Center);
    title->setTextColor(ui::DynamicColor::systemBlue());
    title->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleTopMargin
        | ui::AutoresizingMask::FlexibleBottomMargin);
    root->addSubview(title);
    setView(root);
}

} // namespace shell::screens
