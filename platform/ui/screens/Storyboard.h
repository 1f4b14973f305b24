#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Ref.h"

namespace ui {

class ViewController;

// Screens made by name (stands in for the platform's storyboards): each screen class registers a factory
// under its storyboard's name and an identifier (its class name), and callers instantiate by those names.
// A storyboard may name an initial screen. Unknown storyboards, identifiers and initial screens give none;
// callers that need a particular class check it themselves. Main thread only.
class Storyboard {
public:
    using Factory = std::function<Ref<ViewController>()>;

    static void registerScene(std::string storyboard, std::string identifier, Factory);
    static void setInitialScene(std::string storyboard, std::string identifier);
    // Forgets every registration (between tests).
    static void removeAll();

    // Every registered (storyboard, identifier) pair, ordered by storyboard and then identifier.
    static std::vector<std::pair<std::string, std::string>> registeredScenesForTesting();

    // None when nothing was registered under the name.
    static std::optional<Storyboard> named(std::string_view name);

    const std::string& name() const { return m_name; }
    // A new screen, marked as coming from this storyboard; null for an unknown identifier.
    Ref<ViewController> instantiateViewController(std::string_view identifier) const;
    // Null when the storyboard has no initial screen.
    Ref<ViewController> instantiateInitialViewController() const;
    // Null for an unknown identifier or a screen of another class.
    template<typename T> Ref<T> instantiate(std::string_view identifier) const
    {
        return std::dynamic_pointer_cast<T>(instantiateViewController(identifier));
    }

private:
    explicit Storyboard(std::string name)
        : m_name(std::move(name))
    {
    }

    std::string m_name;
};

} // namespace ui
