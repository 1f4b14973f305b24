#pragma once

#include <functional>
#include <string>

#include "platform/base/Ref.h"

namespace ui {

class Button;

enum class AlertActionStyle {
    Default,
    Cancel,
    Destructive,
};

// One button of an alert or action sheet (the platform's alert action): a title, a style, and a handler
// that runs after the alert has gone away. A disabled action's button does nothing. Main thread only.
class AlertAction : public std::enable_shared_from_this<AlertAction> {
public:
    using Handler = std::function<void(AlertAction&)>;

    static Ref<AlertAction> create(std::string title, AlertActionStyle = AlertActionStyle::Default, Handler = {});
    AlertAction(std::string title, AlertActionStyle, Handler);

    const std::string& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool);
    const Handler& handler() const { return m_handler; }

    // The button showing this action, kept in step with the enabled flag.
    void setButton(const Ref<Button>& button);

private:
    std::string m_title;
    AlertActionStyle m_style;
    Handler m_handler;
    WeakRef<Button> m_button;
    bool m_enabled { true };
};

} // namespace ui
