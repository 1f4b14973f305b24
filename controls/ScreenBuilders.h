#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Rect.h"

namespace ui {
class Button;
class Control;
class Label;
class View;
}

// Builders for the list screens' headers (projects, cut-outs). Main thread.
namespace controls {

// A call of the member `action` of `screen` that does nothing once the screen is gone: what a screen hands
// its own controls, which must not keep it alive.
template<class Screen> std::function<void()> weakCall(Screen& screen, std::type_identity_t<void (Screen::*)()> action)
{
    return [weak = base::weakSelf(&screen), action] {
        if (auto self = weak.lock())
            ((*self).*action)();
    };
}
// A list the screen fed stops calling it: the list can outlive the screen (a layout pass, an animation).
template<typename List> void detachList(const List& list)
{
    if (list) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

// Runs `action` on each tap of `control`.
void onTap(ui::Control&, std::function<void()> action);

// The named system symbol ("plus", "heart", "photo.on.rectangle", "checkmark.circle.fill", "ellipsis",
// "heart.fill", "chevron.left") drawn as a small template image; an unknown name gives a filled circle.
Ref<gfx::Image> drawnSymbolImage(std::string_view name, double pointSize = 24);

// The symbol as a button's image, drawn in the screens' text colour of the appearance in force.
void setSymbol(ui::Button&, std::string_view name, double pointSize);

Ref<ui::Button> makeButton(const std::string& title, const std::string& identifier, gfx::Rect frame = {});
// A call to action: a white semibold title of `fontSize` on the system blue, its corners rounded by
// `cornerRadius`.
Ref<ui::Button> makeFilledButton(
    const std::string& title, const std::string& identifier, double fontSize = 18, double cornerRadius = 12);
// makeButton with `action` on a tap, added to `parent`.
Ref<ui::Button> addButton(ui::View& parent, const std::string& title, const std::string& identifier, gfx::Rect frame,
    std::function<void()> action);
// A label in the screens' text colour, the named colour "app_white".
Ref<ui::Label> makeLabel(const std::string& text, const std::string& identifier, gfx::Rect frame = {});

} // namespace controls
