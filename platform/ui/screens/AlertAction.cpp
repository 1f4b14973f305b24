/*
 * Keeps an action's enabled flag and its button in agreement whichever is set first: a new button
 * takes the flag at once.
 */
#include "platform/ui/screens/AlertAction.h"

#include "platform/ui/controls/Button.h"

namespace ui {

Ref<AlertAction> AlertAction::create(std::string title, AlertActionStyle style, Handler handler)
{
    return base::makeRef<AlertAction>(std::move(title), style, std::move(handler));
}

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : m_title(std::move(title))
    , m_style(style)
    , m_handler(std::move(handler))
{
}

void AlertAction::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // The button is held weakly: once it is gone, only the flag changes.
    if (auto button = m_button.lock())
        button->setEnabled(enabled);
}

void AlertAction::setButton(const Ref<Button>& button)
{
    m_button = button;
    if (button)
        button->setEnabled(m_enabled);
}

} // namespace ui
