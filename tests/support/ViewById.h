#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/View.h"
#include "platform/ui/screens/ViewController.h"

namespace testing_support {

namespace detail {

    inline void collectById(ui::View& view, std::string_view identifier, ui::View*& found, int& count)
    {
        if (view.accessibilityIdentifier() == identifier) {
            if (!found)
                found = &view;
            ++count;
        }
        for (auto& subview : view.subviews())
            collectById(*subview, identifier, found, count);
    }

} // namespace detail

// The view under `root` (itself included) with the accessibility identifier, found as a UI script finds it,
// hidden or not. Throws, which fails the test where it stands, when there is none, when it is not a `T`, or when
// another view under `root` has the same identifier (a script could not tell them apart; start from a nearer
// root then).
template<class T = ui::View> T& viewById(ui::View& root, std::string_view identifier)
{
    ui::View* found = nullptr;
    int count = 0;
    detail::collectById(root, identifier, found, count);
    std::string named = "'" + std::string(identifier) + "'";
    if (!found)
        throw std::runtime_error("no view " + named + " under '" + root.accessibilityIdentifier() + "'");
    if (count > 1)
        throw std::runtime_error(std::to_string(count) + " views are " + named);
    auto* typed = dynamic_cast<T*>(found);
    if (!typed)
        throw std::runtime_error("the view " + named + " is of another kind");
    return *typed;
}

// The same under a screen's view (loaded if it was not).
template<class T = ui::View> T& viewById(ui::ViewController& screen, std::string_view identifier)
{
    return viewById<T>(screen.view(), identifier);
}

} // namespace testing_support
