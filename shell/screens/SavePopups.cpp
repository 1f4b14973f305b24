#include "shell/screens/SavePopups.h"

#include "controls/BundleImages.h"
#include "controls/ScreenBuilders.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Analytics.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppUtils.h"
#include "shell/EditionConstants.h"
#include "shell/LMRater.h"
#include "shell/MNAppData.h"
#include "shell/NamedColors.h"

namespace shell::screens {

namespace {

    // The maker's web-form service.
    constexpr const char* kFormHost = "https://orvane.com";

    void markShown(const char* key)
    {
        auto defaults = base::UserDefaults::standard();
        defaults->set(key, true);
        (void)defaults->synchronize();
    }

    Ref<ui::View> makeCard(Ref<ui::View> root)
    {
        auto card = ui::View::create(gfx::Rect { 0, 0, 320, 300 });
        card->setAccessibilityIdentifier("popupCard");
        ui::DynamicBackground::set(*card, NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
        card->layer().setCornerRadius(16);
        root->addSubview(card);
        return card;
    }

    Ref<ui::Button> makeButton(const char* identifier, const std::string& title)
    {
        return controls::makeFilledButton(title, identifier);
    }

    Ref<ui::Button> makeCloseButton(ui::View& card)
    {
        auto close = ui::Button::create(ui::ButtonType::Custom);
        close->setAccessibilityIdentifier("btnClose");
        close->setImage(controls::symbolImage("xmark", 20, gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93)));
        close->setTag(9);
        card.addSubview(close);
        return close;
    }

} // namespace

std::optional<std::string> SavePopups::next()
{
    auto defaults = base::UserDefaults::standard();
    if (!defaults->boolValue(kFeedbackShown))
        return std::string(LMFeedbackVC::kClassName);
    if (!defaults->boolValue(kShareShown))
        return std::string(LMShareAppPopupVC::kClassName);
    if (!defaults->boolValue(kRateShown))
        return std::string(LMRateAppPopupVC::kClassName);
    return std::nullopt;
}

std::string SavePopups::feedbackFormAddress(const std::string& appName)
{
    return std::string(kFormHost) + "/forms/help-us-improve-this-app/?field8=" + appName + "-iOS";
}

void LMFeedbackVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("feedbackView");
    setView(root);
    viewBackground = ui::View::create(root->bounds());
    viewBackground->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    root->addSubview(viewBackground);
    m_card = makeCard(root);
    auto label = ui::Label::create();
    label->setTag(1);
    label->setText("Help us improve this app");
    label->setFont(text::Font::systemFont(20, text::FontWeight::Bold));
    label->setTextAlignment(text::TextAlignment::Center);
    label->setNumberOfLines(2);
    label->setTextColor(NamedColors::textWhite().value_or(ui::DynamicColor(gfx::Color::white())));
    m_card->addSubview(label);
    btnOpenForm = makeButton("btnOpenForm", "Open the Form");
    controls::onTap(*btnOpenForm, controls::weakCall(*this, &LMFeedbackVC::onOpenForm));
    m_card->addSubview(btnOpenForm);
    controls::onTap(*makeCloseButton(*m_card), controls::weakCall(*this, &LMFeedbackVC::onClose));
}

void LMFeedbackVC::viewDidLoad()
{
    auto address = SavePopups::feedbackFormAddress(mAppName);
    if (base::Url::parse(address))
        formAddress = address;
    btnOpenForm->setEnabled(formAddress.has_value());
    viewBackground->setAlpha(0);
    markShown(SavePopups::kFeedbackShown);
}

void LMFeedbackVC::viewWillAppear(bool)
{
    ui::View::animate(
        0.3, 0.3, ui::ViewAnimationCurve::EaseInOut, [background = viewBackground] { background->setAlpha(1); });
}

void LMFeedbackVC::viewWillDisappear(bool)
{
    viewBackground->setAlpha(0);
}

void LMFeedbackVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    viewBackground->setFrame(bounds);
    double width = std::min(340.0, bounds.width() - 40);
    // Title, then the button right below it: no room is left for a form the card does not show.
    constexpr double kCardHeight = 200;
    m_card->setFrame({ (bounds.width() - width) / 2, (bounds.height() - kCardHeight) / 2, width, kCardHeight });
    for (auto& subview : m_card->subviews()) {
        if (subview->tag() == 1)
            subview->setFrame({ 20, 44, width - 40, 60 });
        else if (subview->tag() == 9)
            subview->setFrame({ width - 48, 4, 44, 44 });
    }
    btnOpenForm->setFrame({ 24, kCardHeight - 80, width - 48, 54 });
}

void LMFeedbackVC::onOpenForm()
{
    if (formAddress)
        AppUtils::openURL(*formAddress);
}

void LMFeedbackVC::onClose()
{
    dismiss(true);
}

void LMSaveRequestPopupVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    setView(root);
    m_card = makeCard(root);
    lblContent = ui::Label::create();
    lblContent->setAccessibilityIdentifier("lblContent");
    lblContent->setNumberOfLines(0);
    lblContent->setTextAlignment(text::TextAlignment::Center);
    m_card->addSubview(lblContent);
    btnAction = makeButton("btnAction", actionTitle());
    controls::onTap(*btnAction, controls::weakCall(*this, &LMSaveRequestPopupVC::onAction));
    m_card->addSubview(btnAction);
    controls::onTap(*makeCloseButton(*m_card), controls::weakCall(*this, &LMSaveRequestPopupVC::onClose));
}

void LMSaveRequestPopupVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    double width = std::min(340.0, bounds.width() - 40);
    double height = 320;
    m_card->setFrame({ (bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height });
    lblContent->setFrame({ 24, 48, width - 48, 170 });
    btnAction->setFrame({ 24, height - 80, width - 48, 54 });
    for (auto& subview : m_card->subviews())
        if (subview->tag() == 9)
            subview->setFrame({ width - 48, 4, 44, 44 });
}

void LMSaveRequestPopupVC::setContent(const std::string& before, const std::string& bold, const std::string& after)
{
    // The runs carry no colour of their own: the label's, resolved when drawn, follows the appearance.
    lblContent->setTextColor(NamedColors::textWhite().value_or(ui::DynamicColor(gfx::Color::white())));
    text::TextAttributes regular;
    regular.font = text::Font::systemFont(20);
    text::TextAttributes strong = regular;
    strong.font = text::Font::systemFont(20, text::FontWeight::Bold);
    text::AttributedString content(before, regular);
    content.append(text::AttributedString(bold, strong));
    content.append(text::AttributedString(after, regular));
    lblContent->setAttributedText(std::move(content));
}

void LMSaveRequestPopupVC::onClose()
{
    dismiss(true);
}

void LMShareAppPopupVC::viewDidLoad()
{
    markShown(SavePopups::kShareShown);
    setContent("I'm Ulo. I hope you are enjoying my app. Would you please consider sharing it with your friends? "
               "Your support is ",
        "HUGE", " for us!");
}

void LMShareAppPopupVC::onAction()
{
    MNAppData::shareApp(*this, viewRef());
    cloud::Analytics::shared().logEvent("click_share_app");
}

void LMRateAppPopupVC::viewDidLoad()
{
    markShown(SavePopups::kRateShown);
    setContent("Would you please take a minute and rate this app or write a review? It ", "really helps us", " :) !");
}

void LMRateAppPopupVC::onAction()
{
    LMRater::rateAppWithHost(this);
    cloud::Analytics::shared().logEvent("click_rate_app");
}

} // namespace shell::screens
