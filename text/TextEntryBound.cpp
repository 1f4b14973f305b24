/*
 * Checks text against LMCanvasDocument::textLengthFailure, both while a view is edited and when a
 * screen offers a finished text, and turns the failure's message into an alert on that screen.
 */
#include "text/TextEntryBound.h"

#include "editor/LMCanvasDocument.h"
#include "platform/base/Ref.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/ViewController.h"

namespace text_entry_bound {

void holdToObjectText(ui::TextView& view, ui::ViewController& screen)
{
    // A weak reference keeps the closure from extending the screen's life; once the screen is
    // gone, a refusal shows no alert.
    auto weak = base::weakSelf(&screen);
    view.setTextBound(&LMCanvasDocument::textLengthFailure, [weak](const std::string& reason) {
        if (auto shown = weak.lock())
            showRefusal(*shown, reason);
    });
}

bool refuses(ui::ViewController& screen, std::string_view text)
{
    auto failure = LMCanvasDocument::textLengthFailure(text);
    if (!failure)
        return false;
    showRefusal(screen, *failure);
    return true;
}

void showRefusal(ui::ViewController& screen, const std::string& message)
{
    if (screen.presentedViewController())
        return;
    auto alert = ui::AlertController::create(std::string("Sorry"), message);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    screen.present(alert, true);
}

} // namespace text_entry_bound
