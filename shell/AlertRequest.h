#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Forward.h"

namespace shell {

// An alert the shell wants shown: title, optional message and actions in order. The program hands the
// shell a presenter that turns it into the toolkit's alert on a screen. A value type.
struct AlertRequest {
    // A button of the alert: its title, style and what choosing it does (nothing without a handler).
    class Action {
    public:
        enum class Style {
            Default,
            Cancel,
            Destructive,
        };
        Action(std::string title, Style style = Style::Default, std::function<void()> handler = {})
            : title(std::move(title))
            , style(style)
            , m_handler(std::move(handler))
        {
        }

        std::string title;
        Style style { Style::Default };

        bool hasHandler() const { return bool(m_handler); }
        // What choosing the action does; nothing without a handler.
        void perform() const
        {
            if (m_handler)
                m_handler();
        }

    private:
        std::function<void()> m_handler;
    };

    // What a box on the screen shows of a text that may come from outside (a push): a longer title or message is
    // cut after this many characters with an ellipsis, as the box would otherwise grow taller than the screen and
    // take its buttons out of reach.
    static constexpr size_t kMostTitleCharacters = 100;
    static constexpr size_t kMostMessageCharacters = 500;
    // The same in bytes: eight a character, room for a skin-toned emoji in every place, so that one character
    // built of thousands of combining marks cannot bring the whole text through.
    static constexpr size_t kMostTitleBytes = 8 * kMostTitleCharacters;
    static constexpr size_t kMostMessageBytes = 8 * kMostMessageCharacters;

    std::string title;
    std::optional<std::string> message;
    std::vector<Action> actions;

    // The title and message cut to the limits above, each between two user-perceived characters where it can be.
    void cutToFit();
};

// The text as it is when it has at most maxCharacters user-perceived characters and maxBytes bytes; otherwise its
// start, ended by "…", within both. A character (an accented letter, a flag) is cut in two only when it alone is
// longer than maxBytes, and then between two code points, never inside one.
std::string cutWithEllipsis(std::string_view text, size_t maxCharacters, size_t maxBytes);

// Presents the alert from the screen (null: from the top screen of the app's window); false when there is
// nothing to present it on.
using AlertPresenter = std::function<bool(ui::ViewController* screen, AlertRequest)>;

// The toolkit's alert for the request, presented animated from the screen; false without a screen.
bool presentAlertController(ui::ViewController* screen, AlertRequest);

} // namespace shell
