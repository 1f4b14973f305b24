#include "shell/screens/LMUserAuthVC.h"

#include "controls/BundleImages.h"
#include "controls/ScreenBuilders.h"
#include "platform/base/Log.h"
#include "platform/cloud/GoogleSignIn.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "services/LMAPIHelper.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AlertRequest.h"
#include "shell/NamedColors.h"

namespace shell::screens {

namespace {

    constexpr const char* kGoogleLoginError = "Google Login Error";
    constexpr const char* kWhereItIsSet = " in remote-config.json in the Vantor data folder.";

} // namespace

Ref<LMUserAuthVC> LMUserAuthVC::instantiate()
{
    auto storyboard = ui::Storyboard::named("UserAuth");
    return storyboard ? storyboard->instantiate<LMUserAuthVC>("LMUserAuthVC") : nullptr;
}

void LMUserAuthVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("userAuthView");
    ui::DynamicBackground::set(*root, NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    setView(root);

    btnBack = ui::Button::create(ui::ButtonType::Custom);
    btnBack->setAccessibilityIdentifier("btnBack");
    btnBack->setImage(controls::symbolImage("xmark", 22, gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93)));
    controls::onTap(*btnBack, controls::weakCall(*this, &LMUserAuthVC::onBack));
    root->addSubview(btnBack);

    auto title = ui::Label::create();
    title->setTag(1);
    title->setText("Sign in");
    title->setFont(text::Font::systemFont(30, text::FontWeight::Bold));
    title->setTextAlignment(text::TextAlignment::Center);
    title->setTextColor(NamedColors::app_white().value_or(ui::DynamicColor::label()));
    root->addSubview(title);

    btnGoogle = controls::makeFilledButton("Sign in with Google", "btnGoogle");
    controls::onTap(*btnGoogle, controls::weakCall(*this, &LMUserAuthVC::onGoogle));
    root->addSubview(btnGoogle);

    lblSetup = ui::Label::create();
    lblSetup->setAccessibilityIdentifier("lblSetup");
    lblSetup->setFont(text::Font::systemFont(15));
    lblSetup->setTextAlignment(text::TextAlignment::Center);
    lblSetup->setNumberOfLines(0);
    lblSetup->setTextColor(ui::DynamicColor::secondaryLabel());
    root->addSubview(lblSetup);
}

void LMUserAuthVC::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    auto problem = setupProblem();
    lblSetup->setText(problem.value_or(""));
    lblSetup->setHidden(!problem);
}

std::optional<std::string> LMUserAuthVC::setupProblem() const
{
    auto& environment = services::WebServiceEnvironment::current();
    // The content service inside the app stands in for an unset address, and it signs no one in.
    if (environment.usesBundledService(services::config::kApiBaseUrl)
        || !environment.configuredHost(services::config::kApiBaseUrl))
        return "Signing in needs the Vantor web service, and none is set up. Set its address as \"api_base_url\""
            + std::string(kWhereItIsSet);
    if (!(googleSignIn ? *googleSignIn : cloud::GoogleSignIn::shared()).hasConfiguration())
        return "Signing in with Google needs a Google client, and none is set up. Set \"google_client_id\", "
               "\"google_authorization_url\" and \"google_token_url\""
            + std::string(kWhereItIsSet);
    return std::nullopt;
}

void LMUserAuthVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    btnBack->setFrame({ 12, 12, 44, 44 });
    for (auto& subview : view().subviews())
        if (subview->tag() == 1)
            subview->setFrame({ 20, bounds.height() * 0.3, bounds.width() - 40, 44 });
    double width = std::min(360.0, bounds.width() - 64);
    double top = bounds.height() * 0.3 + 90;
    btnGoogle->setFrame({ (bounds.width() - width) / 2, top, width, 54 });
    double height = lblSetup->sizeThatFits({ width, bounds.height() }).height;
    lblSetup->setFrame({ (bounds.width() - width) / 2, top + 70, width, height });
}

void LMUserAuthVC::onBack()
{
    dismiss(true);
}

void LMUserAuthVC::onGoogle()
{
    if (auto problem = setupProblem()) {
        presentAlertController(
            this, { "Sign-in Not Set Up", *problem, { { "OK", AlertRequest::Action::Style::Default, {} } } });
        return;
    }
    auto& google = googleSignIn ? *googleSignIn : cloud::GoogleSignIn::shared();
    kit::ProgressHud::show();
    auto weakSelf = base::weakSelf(this);
    google.signIn([weakSelf](base::Expected<cloud::GoogleSignInResult> result) {
        if (!result.hasValue()) {
            base::log(result.error().code == base::ErrorCode::NotFound
                    ? std::string("The user has not signed in before or they have since signed out.")
                    : result.error().toString());
            kit::ProgressHud::dismiss();
            return;
        }
        auto screen = weakSelf.lock();
        if (!screen || result.value().idToken.empty()) {
            kit::ProgressHud::dismiss();
            return;
        }
        screen->signInWithGoogleToken(result.value().idToken);
    });
}

void LMUserAuthVC::signInWithGoogleToken(const std::string& token)
{
    kit::ProgressHud::show();
    auto& environment = services::WebServiceEnvironment::current();
    if (!environment.isConnectedToNetwork()) {
        // The platform queues the second alert behind the first, so both are seen in turn.
        environment.presentOfflineAlert();
        handleAuthResponse("Error", this, kGoogleLoginError, "");
        return;
    }
    auto url = services::LMAPIHelper::apiURL("/apiv2/auth/google");
    if (!services::isAcceptableServiceUrl(url)) {
        handleAuthResponse("LMAPIHelper: Invalid URL", this, kGoogleLoginError, "");
        return;
    }
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::requestJSON(url, "POST", base::Json { { "googleToken", token } }, false,
        services::LMParameterEncoding::JSON, [weakSelf](bool, const base::Json& value) {
            auto screen = weakSelf.lock();
            handleAuthResponse(value, screen.get(), kGoogleLoginError, "");
        });
}

void LMUserAuthVC::handleAuthResponse(
    const base::Json& value, ui::ViewController* screen, const std::string& title, const std::string& message)
{
    kit::ProgressHud::dismiss();
    if (services::LMAPIHelper::storeAuthResponse(value)) {
        if (screen)
            screen->dismiss(true);
        return;
    }
    presentAlertController(screen, { title, message, { { "OK", AlertRequest::Action::Style::Default, {} } } });
}

} // namespace shell::screens
