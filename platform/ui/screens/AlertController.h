#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

class Button;
class Label;
class TextField;
class View;

enum class AlertControllerStyle {
    ActionSheet,
    Alert,
};

// A message with buttons (the platform's alert controller). An alert is a box in the middle of the dimmed
// window, with optional text fields; an action sheet is a list at the bottom of the window, or a popover
// from its source view on a pad. Tapping an enabled action dismisses the alert and then runs the action's
// handler; a tap outside an action sheet chooses its cancel action. Return chooses the preferred action and
// Escape the cancel action (a lone action takes both). Only one alert shows at a time: an alert
// presented while another is on screen waits until the ones before it are dismissed. Main thread only.
class AlertController final : public ViewController {
public:
    static constexpr double kAlertWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kSheetButtonHeight = 57;

    static Ref<AlertController> create(std::optional<std::string> title, std::optional<std::string> message,
        AlertControllerStyle = AlertControllerStyle::Alert);
    AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle);
    ~AlertController() override;

    const std::optional<std::string>& alertTitle() const { return m_title; }
    const std::optional<std::string>& message() const { return m_message; }
    AlertControllerStyle preferredStyle() const { return m_style; }

    void addAction(Ref<AlertAction>);
    const std::vector<Ref<AlertAction>>& actions() const { return m_actions; }
    // Drawn in bold; return chooses it.
    void setPreferredAction(Ref<AlertAction>);
    // Alerts only; `configure` runs at once with the new field.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    // An alert closes through its actions alone (Escape takes its cancel action, when it has one).
    bool accessibilityPerformEscape() override { return escapeInView(); }
    const std::vector<Ref<TextField>>& textFields() const { return m_textFields; }

    // What tapping the action's button does.
    void performAction(AlertAction&);
    // The button of an action, once the view is loaded.
    Button* buttonForTesting(const AlertAction&) const;

    void loadView() override;
    // Places the box (or sheet) and its parts in the window.
    void layoutAlert();

private:
    bool isPopover() const;
    double layoutContent(double width, double buttonHeight);
    void tappedOutside();

    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    AlertControllerStyle m_style;
    std::vector<Ref<AlertAction>> m_actions;
    Ref<AlertAction> m_preferredAction;
    std::vector<Ref<TextField>> m_textFields;
    // The box (or the sheet's main group) and its parts.
    Ref<View> m_box;
    Ref<View> m_cancelBox;
    Ref<Label> m_titleLabel;
    Ref<Label> m_messageLabel;
    std::vector<std::pair<Ref<AlertAction>, Ref<Button>>> m_buttons;
    std::vector<Ref<View>> m_separators;
    bool m_performing { false };
};

} // namespace ui
