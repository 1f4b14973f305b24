/*
 * Builds the buttons and layout for cut-out intro screens, and passes a finished cut-out on. The
 * two add functions put their button into the given root view, while makeCutoutTextButton leaves
 * that to its caller. Frames come only from layOutCutoutIntro, which must run again when the
 * bounds change.
 */
#include "cutout/screens/CutoutScreenParts.h"

#include <algorithm>

#include "cutout/LMCutoutManager.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AppData.h"
#include "shell/CutoutInputs.h"

Ref<ui::Button> makeCutoutTextButton(
    const std::string& title, const std::string& identifier, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::System);
    button->setTitle(title);
    button->setAccessibilityIdentifier(identifier);
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

Ref<ui::Button> addCutoutIntroButton(
    ui::View& root, const std::string& title, const std::string& identifier, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(gfx::Color::white());
    button->setTitleLabelFont(text::Font::boldSystemFont(17));
    ui::DynamicBackground::set(*button, ui::DynamicColor::systemBlue());
    button->layer().setCornerRadius(24);
    button->setAccessibilityIdentifier(identifier);
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(button);
    return button;
}

Ref<ui::Button> addCutoutIntroBackButton(ui::View& root, const std::string& identifier, std::function<void()> back)
{
    ui::DynamicBackground::set(root, ui::DynamicColor::systemBackground());
    auto button = makeCutoutTextButton("Back", identifier, std::move(back));
    // Back leaves without losing anything: Escape does the same.
    root.setEscapeButton(button);
    root.addSubview(button);
    return button;
}

gfx::Rect layOutCutoutIntro(gfx::Rect bounds, ui::View& back, ui::View& action)
{
    // Keeps 24 free on each side until the width reaches 420: bounds 390 wide give 342 at x 24,
    // bounds 800 wide give 420 at x 190.
    double width = std::min(bounds.width() - 48, 420.0);
    gfx::Rect actionFrame { (bounds.width() - width) / 2, bounds.height() - 88, width, 48 };
    back.setFrame({ 8, 6, 72, 44 });
    action.setFrame(actionFrame);
    return actionFrame;
}

// True means the editor was opened here; false comes back whether or not a delegate was there to
// be told.
bool keepFinishedCutout(const Ref<gfx::Image>& cutout, bool isFromHome,
    const WeakRef<shell::LMCutoutToolDelegate>& receiver, ui::NavigationController* navigation)
{
    // Comes before the choice of route, so the cut-out is handed to the manager even when the
    // receiver is already gone.
    LMCutoutManager::shared().saveCutout(cutout);
    if (isFromHome) {
        shell::AppData::shared().openCutoutEditor(cutout, navigation);
        return true;
    }
    if (auto delegate = receiver.lock())
        delegate->didFinishCutout(cutout);
    return false;
}
