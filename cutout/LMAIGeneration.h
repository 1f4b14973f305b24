#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "services/LMOpenAIEngine.h"
#include "shell/AlertRequest.h"
#include "shell/AppEnumerations.h"

namespace gfx {
class Image;
}
namespace ui {
class ViewController;
}

namespace cutout {

// What a screen creates follows the edition, never its caller.
services::LMAICreateMode createModeFor(shell::LM_APP_TARGET);

// The prompt sent for what the user typed (untrimmed) and the selected style's caption (empty for none; an
// empty caption counts as no style).
std::string composePrompt(services::LMAICreateMode, const std::string& text, const std::string& styleCaption);
std::string composeStickerPrompt(const std::string& text, const std::string& styleCaption);

// The JSON body of the generation request.
base::Json generationBody(const std::string& prompt, shell::OpenAI_SIZE_TYPE);

enum class LMAIGenerationCheck {
    ok,
    serviceMissing,
    quotaReached,
    signInNeeded,
    emptyPrompt,
};

// True when a generation service is configured: the content service inside the app creates no pictures.
bool hasGenerationService();
// What the AI tools say when there is none: what is missing and where it is set.
shell::AlertRequest generationServiceMissingAlert();
// What the style strips and the style picker say in their place when there is none and nothing gave styles.
std::string stylesServiceMissingMessage();

// The checks before a generation, in order. A missing generation service and the quota check show their own
// alert; a missing sign-in asks the app's delegate to show the sign-in screen over `screen`. An empty prompt is
// left to the screen.
LMAIGenerationCheck checkBeforeGeneration(ui::ViewController& screen, const std::string& text);

// Longest a generation may take, asking and downloading together, on the main run loop's clock; the HUD's
// Cancel ends it sooner.
inline constexpr double kGenerationDeadlineSeconds = 120;
// The most pixels a generated picture may have: the size asked for.
std::int64_t generationPixels(shell::OpenAI_SIZE_TYPE);

// Sends the generation request with the signed-in user's token; the completion gets the downloaded picture or
// null (no generation service, which sends nothing; offline, error answers, no "src", an address that does not load,
// bytes that are no image or a picture larger than the size asked for, the deadline passed or Cancel tapped). No count
// is taken here: callers count after an image came back.
void requestGeneration(
    const std::string& prompt, shell::OpenAI_SIZE_TYPE, std::function<void(Ref<gfx::Image>)> completion);

} // namespace cutout
