/*
 * Builds and shows alerts and shortens their texts. cutToFit sends the title and message through
 * cutWithEllipsis, which counts user-perceived characters first and bytes second.
 * presentAlertController turns the request into the toolkit's alert and does no cutting itself, so
 * a caller holding text from outside calls cutToFit beforehand.
 */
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

std::string cutWithEllipsis(std::string_view text, size_t maxCharacters, size_t maxBytes)
{
    if (text.size() <= maxBytes && base::leadingGraphemes(text, maxCharacters).size() == text.size())
        return std::string(text);
    constexpr std::string_view ellipsis = "…";
    // With no room for the ellipsis itself the result is empty, and the subtractions below cannot
    // wrap around.
    if (maxCharacters == 0 || maxBytes < ellipsis.size())
        return {};
    // The ellipsis takes three bytes and counts as one character: the title limits of 100
    // characters and 800 bytes leave 99 and 797 for the text.
    size_t budget = maxBytes - ellipsis.size();
    auto kept = base::leadingGraphemes(text, maxCharacters - 1);
    if (kept.size() > budget) {
        // Boundaries before the budget's end are the text's own: only the last character counted may be cut.
        size_t count = base::graphemeClusterCount(kept.substr(0, budget));
        kept = base::leadingGraphemes(kept, count);
        while (count > 0 && kept.size() > budget)
            kept = base::leadingGraphemes(kept, --count);
    }
    if (kept.empty()) {
        // One character longer than the budget: as many of its code points as fit.
        size_t end = 0;
        for (size_t at = 0; at <= budget && at < text.size();) {
            // A byte that does not decode is stepped over singly, so malformed text still ends the
            // loop.
            if (!base::decodeUtf8At(text, at))
                ++at;
            if (at <= budget)
                end = at;
        }
        kept = text.substr(0, end);
    }
    return std::string(kept) + std::string(ellipsis);
}

void AlertRequest::cutToFit()
{
    title = cutWithEllipsis(title, kMostTitleCharacters, kMostTitleBytes);
    if (message)
        message = cutWithEllipsis(*message, kMostMessageCharacters, kMostMessageBytes);
}

bool presentAlertController(ui::ViewController* screen, AlertRequest request)
{
    if (!screen)
        return false;
    auto alert = ui::AlertController::create(request.title, request.message, ui::AlertControllerStyle::Alert);
    for (auto& action : request.actions) {
        ui::AlertAction::Handler handler;
        // The handler holds its own copy of the action, because the request is gone by the time a
        // button is chosen.
        if (action.hasHandler())
            handler = [chosen = action](ui::AlertAction&) { chosen.perform(); };
        alert->addAction(ui::AlertAction::create(action.title, toolkitStyle(action.style), std::move(handler)));
    }
    screen->present(std::move(alert), true);
    return true;
}

} // namespace shell
