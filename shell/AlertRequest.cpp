#include "shell/AlertRequest.h"

#include "platform/base/Utf16.h"
#include "platform/ui/screens/AlertController.h"

namespace shell {

namespace {

    ui::AlertActionStyle toolkitStyle(AlertRequest::Action::Style style)
    {
        switch (style) {
        case AlertRequest::Action::Style::Default:
            return ui::AlertActionStyle::Default;
        case AlertRequest::Action::Style::Cancel:
            return ui::AlertActionStyle::Cancel;
        case AlertRequest::Action::Style::Destructive:
            return ui::AlertActionStyle::Destructive;
        }
        return ui::AlertActionStyle::Default;
    }

} // namespace

std::string cutWithEllipsis(std::string_view text, size_t maxCharacters)
{
    if (base::leadingGraphemes(text, maxCharacters).size() == text.size())
        return std::string(text);
    if (maxCharacters == 0)
        return {};
    return std::string(base::leadingGraphemes(text, maxCharacters - 1)) + "…";
}

void AlertRequest::cutToFit()
{
    title = cutWithEllipsis(title, kMostTitleCharacters);
    if (message)
        message = cutWithEllipsis(*message, kMostMessageCharacters);
}

bool presentAlertController(ui::ViewController* screen, AlertRequest request)
{
    if (!screen)
        return false;
    auto alert = ui::AlertController::create(request.title, request.message, ui::AlertControllerStyle::Alert);
    for (auto& action : request.actions) {
        ui::AlertAction::Handler handler;
        if (action.hasHandler())
            handler = [chosen = action](ui::AlertAction&) { chosen.perform(); };
        alert->addAction(ui::AlertAction::create(action.title, toolkitStyle(action.style), std::move(handler)));
    }
    screen->present(std::move(alert), true);
    return true;
}

} // namespace shell
