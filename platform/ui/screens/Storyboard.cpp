/*
 * Keeps process-wide tables of screen factories, keyed by storyboard name and then identifier, and
 * makes screens from them on request. A Storyboard value holds just its name, so each
 * instantiation looks in the tables again and sees registrations made or removed since. The
 * initial screen is made by resolving its identifier and going through the ordinary instantiation,
 * so marking and the hook call apply to it as well.
 */
#include "platform/ui/screens/Storyboard.h"

#include <map>

#include "platform/ui/screens/StoryboardInstantiations.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

namespace {

    struct Registry {
        std::map<std::string, std::map<std::string, Storyboard::Factory, std::less<>>, std::less<>> scenes;
        std::map<std::string, std::string, std::less<>> initial;
    };

    Registry& registry()
    {
        // Built on first use, so a registration made during static initialization finds the tables
        // ready.
        static Registry registry;
        return registry;
    }

} // namespace

base::Hook<void(ViewController&, std::string_view identifier)>& storyboardInstantiations()
{
    static base::Hook<void(ViewController&, std::string_view identifier)> hook;
    return hook;
}

void Storyboard::registerScene(std::string storyboard, std::string identifier, Factory factory)
{
    // Registering the same pair again replaces the earlier factory.
    registry().scenes[std::move(storyboard)][std::move(identifier)] = std::move(factory);
}

void Storyboard::setInitialScene(std::string storyboard, std::string identifier)
{
    // The identifier is not checked here; an unregistered one shows up as null when the initial
    // screen is instantiated.
    registry().initial[std::move(storyboard)] = std::move(identifier);
}

void Storyboard::removeAll()
{
    registry() = {};
}

std::vector<std::pair<std::string, std::string>> Storyboard::registeredScenesForTesting()
{
    std::vector<std::pair<std::string, std::string>> scenes;
    for (auto& [storyboard, factories] : registry().scenes) {
        for (auto& [identifier, factory] : factories) {
            if (factory)
                scenes.emplace_back(storyboard, identifier);
        }
    }
    return scenes;
}

std::optional<Storyboard> Storyboard::named(std::string_view name)
{
    // Looks at scenes alone: a storyboard given just an initial scene is not found.
    if (!registry().scenes.contains(name))
        return std::nullopt;
    return Storyboard(std::string(name));
}

Ref<ViewController> Storyboard::instantiateViewController(std::string_view identifier) const
{
    auto scenes = registry().scenes.find(m_name);
    if (scenes == registry().scenes.end())
        return nullptr;
    auto factory = scenes->second.find(identifier);
    if (factory == scenes->second.end() || !factory->second)
        return nullptr;
    Ref<ViewController> controller = factory->second();
    if (controller) {
        // Marked before the hook runs, so a listener can already read the storyboard's name from
        // the screen.
        controller->setStoryboardName({}, m_name);
        if (auto& told = storyboardInstantiations())
            told(*controller, identifier);
    }
    return controller;
}

Ref<ViewController> Storyboard::instantiateInitialViewController() const
{
    auto initial = registry().initial.find(m_name);
    if (initial == registry().initial.end())
        return nullptr;
    return instantiateViewController(initial->second);
}

} // namespace ui
