#pragma once

#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/window/DynamicColor.h"

namespace kit {
class PlaceholderTextView;
}
namespace ui {
class Button;
class CollectionView;
class Label;
class View;
}

// The pieces the AI creation screens build their views from (their storyboard scenes, in code). Main thread.
namespace aiviews {

inline constexpr double kMargin = 16;
inline constexpr double kStyleItemWidth = 105;
inline constexpr double kStyleStripHeight = 150;
inline constexpr double kSuggestionHeight = 30;

ui::DynamicColor foreground();
// The screen's root with the header: `back` on the back button, and the title.
Ref<ui::View> headedRoot(const std::string& title, std::function<void()> back);
Ref<ui::Label> sectionLabel(const std::string& text, gfx::Rect frame);
Ref<ui::Button> textButton(const std::string& title, gfx::Rect frame, const std::string& identifier);
// A horizontal strip of "itemCell"s.
Ref<ui::CollectionView> strip(gfx::Rect frame, const std::string& identifier);
Ref<kit::PlaceholderTextView> promptField(gfx::Rect frame);
Ref<ui::Button> createButton(gfx::Rect frame);
// Shows `message` over the style strip or grid in place of its styles, in a label "lblStylesMessage" kept clear of
// the sides; an empty message takes it away.
void setStylesMessage(ui::CollectionView&, const std::string& message);
// A suggestion chip's size: its text's width, within the strip.
gfx::Size suggestionSize(const std::string&, double stripWidth);

} // namespace aiviews
