/*
 * Prepares and sends requests for AI pictures: it picks the mode for an app target, words the
 * prompt, checks that a request may go out and posts it. A screen is meant to run
 * checkBeforeGeneration first, which may put up an alert or the sign-in screen, and then pass a
 * composed prompt to requestGeneration. Both depend on hasGenerationService, so nothing is sent
 * while no service is configured.
 */
#include "cutout/LMAIGeneration.h"

#include "platform/gfx/Image.h"
#include "services/LMAPIHelper.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/AppDataDelegate.h"

namespace cutout {

services::LMAICreateMode createModeFor(shell::LM_APP_TARGET target)
{
    if (target == shell::LM_APP_TARGET::_Facette)
        return services::LMAICreateMode::emoji;
    if (target == shell::LM_APP_TARGET::_Glyphor)
        return services::LMAICreateMode::app_icon;
    // Every target but the two above creates standard pictures.
    return services::LMAICreateMode::standard;
}

std::string composePrompt(services::LMAICreateMode mode, const std::string& text, const std::string& style)
{
    switch (mode) {
    case services::LMAICreateMode::emoji: {
        auto prompt = "a " + text + " emoticon";
        // The style goes between the subject and the background: "cat" with "pixel art" gives "a
        // cat emoticon in the style of pixel art with a white background", and without a style
        // that middle part is dropped.
        if (!style.empty())
            prompt += " in the style of " + style;
        return prompt + " with a white background";
    }
    case services::LMAICreateMode::app_icon: {
        auto prompt = "A " + text
            + " app icon, square with rounded corners and equal sides, facing the camera, with a white background";
        if (!style.empty())
            prompt += ", in a " + style + " style";
        return prompt;
    }
    case services::LMAICreateMode::standard:
        break;
    }
    // The standard mode adds no background wording, and without a style the text is sent just as
    // typed.
    return style.empty() ? text : text + " in the style of " + style;
}

std::string composeStickerPrompt(const std::string& text, const std::string& style)
{
    // An empty style is replaced by "sticker", so the sentence keeps its form: "cat" gives "cat in
    // the style of sticker style, white background, no background decor".
    return text + " in the style of " + (style.empty() ? std::string("sticker") : style)
        + " style, white background, no background decor";
}

base::Json generationBody(const std::string& prompt, shell::OpenAI_SIZE_TYPE size)
{
    // Asks for a single picture, delivered as base64 text inside the JSON reply instead of as a
    // link to fetch.
    return base::Json { { "model", "dall-e-3" }, { "prompt", prompt }, { "n", 1 },
        { "size", std::string(shell::rawValue(size)) }, { "quality", "standard" }, { "response_format", "b64_json" } };
}

bool hasGenerationService()
{
    auto& environment = services::WebServiceEnvironment::current();
    // Both conditions are needed: the address must not be the bundled one, and it must yield a
    // host.
    return !environment.usesBundledService(services::config::kApiBaseUrl)
        && environment.configuredHost(services::config::kApiBaseUrl).has_value();
}

namespace {

    constexpr std::string_view kWhereTheServiceIsSet
        = "Set its address as \"api_base_url\" in remote-config.json in the Vantor data folder.";

} // namespace

shell::AlertRequest generationServiceMissingAlert()
{
    shell::AlertRequest alert;
    alert.title = "No AI Service";
    alert.message = "Creating pictures with AI needs an image generation service, and none is set up, so nothing "
                    "was sent. "
        + std::string(kWhereTheServiceIsSet);
    alert.actions.push_back({ "OK", shell::AlertRequest::Action::Style::Cancel, nullptr });
    return alert;
}

std::string stylesServiceMissingMessage()
{
    return "Styles come from an image generation service, and none is set up. " + std::string(kWhereTheServiceIsSet);
}

// The checks run in a fixed order and the first that fails decides the result: service, quota,
// sign-in, then text. An empty prompt is therefore reported only to a signed-in user with quota
// left.
LMAIGenerationCheck checkBeforeGeneration(ui::ViewController& screen, const std::string& text)
{
    if (!hasGenerationService()) {
        auto& environment = services::WebServiceEnvironment::current();
        // A presenter set in the environment takes the place of the shell's own.
        if (environment.presentAlert)
            environment.presentAlert(&screen, generationServiceMissingAlert());
        else
            shell::presentAlertController(&screen, generationServiceMissingAlert());
        return LMAIGenerationCheck::serviceMissing;
    }
    auto& app = shell::AppData::shared();
    if (!app.canCreateAIImage(&screen))
        return LMAIGenerationCheck::quotaReached;
    auto token = app.accessToken();
    if (!token || token->empty()) {
        // The delegate is held weakly; if it is gone, no sign-in screen appears, but the result is
        // still signInNeeded.
        if (auto delegate = app.delegate.lock())
            delegate->showUserAuthScreenIn(&screen);
        return LMAIGenerationCheck::signInNeeded;
    }
    // An empty prompt shows nothing from here, so telling the user is left to the caller.
    return text.empty() ? LMAIGenerationCheck::emptyPrompt : LMAIGenerationCheck::ok;
}

std::int64_t generationPixels(shell::OpenAI_SIZE_TYPE size)
{
    switch (size) {
    case shell::OpenAI_SIZE_TYPE::square:
        return 1024 * 1024;
    case shell::OpenAI_SIZE_TYPE::landscape:
    case shell::OpenAI_SIZE_TYPE::portrait:
        // Landscape and portrait swap the same two sides, so they share one count: 1792 * 1024 =
        // 1,835,008 pixels, against 1,048,576 for the square.
        return 1792 * 1024;
    }
    return 0;
}

void requestGeneration(
    const std::string& prompt, shell::OpenAI_SIZE_TYPE size, std::function<void(Ref<gfx::Image>)> completion)
{
    // Tested again here because this function can be called without the check above. The
    // completion then runs with null before the function returns, so callers must be ready for an
    // immediate answer.
    if (!hasGenerationService()) {
        if (completion)
            completion(nullptr);
        return;
    }
    services::LMAPIHelper::requestImage(services::LMAPIHelper::apiURL("/apiv2/projectAssets/ai"), "POST",
        generationBody(prompt, size), true, { generationPixels(size), kGenerationDeadlineSeconds },
        std::move(completion));
}

} // namespace cutout
