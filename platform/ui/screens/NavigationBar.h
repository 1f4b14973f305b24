#pragma once

#include <functional>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

class Button;
class Label;

// The bar at the top of a navigation controller (the platform's navigation bar): the top screen's title in
// the middle and, below the root, a back button on the left. Owned by its navigation controller's view.
class NavigationBar final : public View {
public:
    static constexpr double kHeight = 44;

    explicit NavigationBar(gfx::Rect frame);

    void setTitle(std::string);
    const std::string& title() const;
    // Shown with the title of the screen it returns to ("Back" when that has none).
    void setBackButton(std::optional<std::string> title);
    bool showsBackButton() const;
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }

    void layoutSubviews() override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    Ref<Label> m_titleLabel;
    Ref<Button> m_backButton;
    std::function<void()> m_backAction;
    DynamicColor m_barTintColor { DynamicColor::secondarySystemBackground() };
};

} // namespace ui
