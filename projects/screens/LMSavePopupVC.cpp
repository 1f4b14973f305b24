/*
 * Shows the notice that designs are saved automatically: a blurred panel over a dimmed background,
 * closed by its button. loadView() builds the views, viewDidLoad() makes the dimming transparent
 * and stores the flag that the notice was shown, and viewDidAppear() brings the dimming in.
 */
#include "projects/screens/LMSavePopupVC.h"

#include "platform/base/UserDefaults.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/ProjectScreenSupport.h"

void LMSavePopupVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    auto root = ui::View::create(bounds);
    auto background = ui::View::create(bounds);
    background->setAccessibilityIdentifier("viewBackground");
    root->addSubview(background);
    // At most 320 wide, with at least 20 free at each side: a screen 390 wide gives 320, one 340
    // wide gives 300. The panel is 220 high and starts 110 above the middle, which centres it.
    double width = std::min(320.0, bounds.width() - 40);
    // The regular blur tints for the appearance in force as it draws, so the popup turns with the words on it.
    auto blur = ui::VisualEffectView::create(
        ui::BlurStyle::Regular, { (bounds.width() - width) / 2, bounds.height() / 2 - 110, width, 220 });
    // Without clipping, the content could show past the rounded corners.
    blur->setClipsToBounds(true);
    blur->setBackgroundColor(gfx::Color::white().withAlpha(0.75));
    blur->layer().setCornerRadius(16);
    blur->setAccessibilityIdentifier("viewBlurEffect");
    root->addSubview(blur);
    auto title = projectscreens::makeLabel("Auto-saved", "lblTitle", { 20, 24, width - 40, 28 });
    title->setTextAlignment(text::TextAlignment::Center);
    blur->contentView().addSubview(title);
    auto message = projectscreens::makeLabel(
        "Your designs are saved to Projects automatically.", "lblMessage", { 20, 62, width - 40, 60 });
    // Zero means no line limit, so the message can wrap within its frame.
    message->setNumberOfLines(0);
    message->setTextAlignment(text::TextAlignment::Center);
    blur->contentView().addSubview(message);
    auto close = projectscreens::makeButton("Got it", "btnClose", { 20, 150, width - 40, 44 });
    close->addAction([this](ui::Control&) { onClose(); }, ui::ControlEvent::TouchUpInside);
    blur->contentView().addSubview(close);
    // Weak handles are enough, as the root view owns both.
    viewBackground = background;
    viewBlurEffect = blur;
    setView(root);
}

void LMSavePopupVC::viewDidLoad()
{
    if (auto background = viewBackground.lock()) {
        background->setBackgroundColor(gfx::Color::black().withAlpha(0.2));
        // Starts fully transparent so that viewDidAppear() has something to fade in.
        background->setAlpha(0.0);
    }
    auto defaults = base::UserDefaults::standard();
    // Stored as the view loads, not when the button is pressed, so the notice counts as shown
    // however it is closed.
    defaults->set(kShowedKey, true);
    (void)defaults->synchronize();
}

void LMSavePopupVC::viewDidAppear(bool animated)
{
    // The dimming fades in once the popup is up.
    auto background = viewBackground.lock();
    if (!background)
        return;
    // The closure holds the view by Ref, so it stays alive for the quarter-second fade. Without
    // animation the final value is set at once.
    if (animated)
        ui::View::animate(0.25, [background] { background->setAlpha(1.0); });
    else
        background->setAlpha(1.0);
}

void LMSavePopupVC::onClose()
{
    dismiss(true);
}
