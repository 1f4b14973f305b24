/*
 * Builds the welcome screen in two variants, full-screen and card, and keeps one of them. loadView
 * creates both hidden; viewDidLoad gives them the same greeting, then shows the one that AppData's
 * iphoneFlag picks and detaches the other. From then on having a superview marks the layout in
 * use, and viewDidLayoutSubviews places just that one. Both start buttons lead to onStart, which
 * dismisses the screen.
 */
#include "shell/screens/LMOnboardingVC.h"

#include "controls/BundleImages.h"
#include "controls/ScreenBuilders.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/NamedColors.h"

namespace shell::screens {

namespace {

    // The new label is handed back through the reference so that the controller can set its text
    // later. Tags 1, 2 and 3 tell layoutCard which subview is the icon, the label and the button;
    // the size given here is provisional, since layout replaces it.
    Ref<ui::View> makeLayout(
        const char* identifier, Ref<ui::Label>& label, const char* labelIdentifier, const std::function<void()>& start)
    {
        auto layout = ui::View::create(gfx::Rect { 0, 0, 390, 520 });
        layout->setAccessibilityIdentifier(identifier);
        auto icon = ui::ImageView::create(controls::bundledImage("home_tool_magic_ai", 96));
        icon->setTag(1);
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        layout->addSubview(icon);
        label = ui::Label::create();
        label->setAccessibilityIdentifier(labelIdentifier);
        label->setTag(2);
        label->setFont(text::Font::systemFont(28, text::FontWeight::Bold));
        label->setTextAlignment(text::TextAlignment::Center);
        label->setNumberOfLines(3);
        label->setTextColor(NamedColors::app_white().value_or(ui::DynamicColor::label()));
        layout->addSubview(label);
        auto button = controls::makeFilledButton("Get Started", "btnStart");
        button->setTag(3);
        button->addAction([start](ui::Control&) { start(); }, ui::ControlEvent::TouchUpInside);
        layout->addSubview(button);
        return layout;
    }

    // Places subviews by tag, so their order does not matter. In a 480 by 560 card the icon starts
    // at x 192, y 112, the label spans y 232 to 342, and the button spans y 450 to 504.
    void layoutCard(ui::View& layout)
    {
        gfx::Rect bounds = layout.bounds();
        double midX = bounds.width() / 2;
        for (auto& subview : layout.subviews()) {
            switch (subview->tag()) {
            case 1:
                subview->setFrame({ midX - 48, bounds.height() * 0.2, 96, 96 });
                break;
            case 2:
                subview->setFrame({ 24, bounds.height() * 0.2 + 120, bounds.width() - 48, 110 });
                break;
            case 3:
                subview->setFrame({ 32, bounds.height() - 110, bounds.width() - 64, 54 });
                break;
            }
        }
    }

} // namespace

Ref<LMOnboardingVC> LMOnboardingVC::instantiate()
{
    auto storyboard = ui::Storyboard::named("Onboarding");
    return storyboard ? storyboard->instantiate<LMOnboardingVC>("LMOnboardingVC") : nullptr;
}

std::string LMOnboardingVC::greeting()
{
    return "Welcome to " + mAppName + ", let's create something great!";
}

void LMOnboardingVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("onboardingView");
    setView(root);
    // The buttons keep this callback and the controller owns the buttons, so a strong reference
    // here would form a cycle that keeps the screen alive.
    auto weakSelf = base::weakSelf(this);
    auto start = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->onStart();
    };
    viewPhoneMode = makeLayout("viewPhoneMode", lblWelcome, "lblWelcome", start);
    viewPadMode = makeLayout("viewPadMode", lblWelcome_Pad, "lblWelcome_Pad", start);
    ui::DynamicBackground::set(
        *viewPadMode, NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    viewPadMode->layer().setCornerRadius(16);
    viewPhoneMode->setHidden(true);
    viewPadMode->setHidden(true);
    root->addSubview(viewPhoneMode);
    root->addSubview(viewPadMode);
}

void LMOnboardingVC::viewDidLoad()
{
    auto text = greeting();
    if (lblWelcome)
        lblWelcome->setText(text);
    if (lblWelcome_Pad)
        lblWelcome_Pad->setText(text);
    if (AppData::shared().iphoneFlag) {
        ui::DynamicBackground::set(
            view(), NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
        viewPhoneMode->setHidden(false);
        // The member still holds the detached view, so viewDidLayoutSubviews can ask for its
        // superview without a null check.
        viewPadMode->removeFromSuperview();
    } else {
        view().setBackgroundColor(gfx::Color::black().withAlpha(0.4));
        viewPhoneMode->removeFromSuperview();
        viewPadMode->setHidden(false);
    }
}

void LMOnboardingVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    if (viewPhoneMode->superview()) {
        viewPhoneMode->setFrame(bounds);
        layoutCard(*viewPhoneMode);
    }
    if (viewPadMode->superview()) {
        // The card leaves at least 40 points on each side until it reaches its largest size. On a
        // 1024 by 768 screen it is 480 by 560, placed at x 272, y 104.
        double width = std::min(480.0, bounds.width() - 80);
        double height = std::min(560.0, bounds.height() - 80);
        viewPadMode->setFrame({ (bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height });
        layoutCard(*viewPadMode);
    }
}

void LMOnboardingVC::onStart()
{
    dismiss(true);
}

} // namespace shell::screens
