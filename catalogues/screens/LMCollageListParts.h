#pragma once

#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"

namespace ui {
class Label;
class View;
} // namespace ui

// The pieces the collage list screens build their code-made layouts from.
namespace collage_lists {

constexpr double kHeaderHeight = 50;

// A screen root in the app's main background colour.
Ref<ui::View> makeScreenRoot();
// The bar across the top: a back button ("btnBack") calling `onBack` and the title ("lblTitle"), returned.
Ref<ui::Label> addHeaderBar(ui::View& root, const std::string& title, std::function<void()> onBack);

// The list's frame in a screen of `bounds`: full width from `top` down, never of negative height.
gfx::Rect listFrame(gfx::Rect bounds, double top = kHeaderHeight);

} // namespace collage_lists
