#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Forward.h"

namespace shell {

// An alert the shell wants shown: title, optional message and actions in order. The program hands the
// shell a presenter that turns it into the toolkit's alert on a screen. A value type.
struct AlertRequest {
    struct Action {
        enum class Style {
            Default,
            Cancel,
            Destructive,
        };
        std::string title;
        Style style { Style::Default };
        std::function<void()> handler;
    };

    std::string title;
    std::optional<std::string> message;
    std::vector<Action> actions;
};

// Presents the alert from the screen (null: from the top screen of the app's window); false when there is
// nothing to present it on.
using AlertPresenter = std::function<bool(ui::ViewController* screen, AlertRequest)>;

// The toolkit's alert for the request, presented animated from the screen; false without a screen.
bool presentAlertController(ui::ViewController* screen, AlertRequest);

} // namespace shell
