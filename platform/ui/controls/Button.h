#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/Control.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/TextInput.h"

namespace ui {

class ImageView;
class Label;
class MenuView;

// System buttons draw their title in the tint colour and fade it while pressed; custom buttons draw exactly
// what they are given (white titles by default).
enum class ButtonType {
    Custom,
    System,
};

enum class ContentHorizontalAlignment {
    Center,
    Left,
    Right,
};

// A control showing a title and/or an image per state (the platform's button). For each look-up a state
// without its own value takes the normal state's. The image sits left of the title, both centred (or
// aligned as asked) inside the content insets. With a menu shown as the primary action, touching the button
// opens the menu below it. Main thread only.
class Button : public Control {
public:
    static Ref<Button> create(ButtonType = ButtonType::System, gfx::Rect frame = {});
    Button(ButtonType, gfx::Rect frame);
    ~Button() override;

    std::optional<std::string> title(ControlState) const;
    void setTitle(std::optional<std::string>, ControlState = ControlState::Normal);
    std::optional<DynamicColor> titleColor(ControlState) const;
    void setTitleColor(std::optional<DynamicColor>, ControlState = ControlState::Normal);
    Ref<gfx::Image> image(ControlState) const;
    void setImage(Ref<gfx::Image>, ControlState = ControlState::Normal);
    void setBackgroundImage(Ref<gfx::Image>, ControlState = ControlState::Normal);

    // What the current state shows.
    std::string currentTitle() const;
    DynamicColor currentTitleColor() const;
    Ref<gfx::Image> currentImage() const;

    Label& titleLabel() const { return *m_titleLabel; }
    // The title's font (the label keeps it across state changes).
    void setTitleLabelFont(text::Font);
    ImageView& imageView() const { return *m_imageView; }

    DynamicColor tintColor() const { return m_tintColor; }
    void setTintColor(DynamicColor);
    void setContentEdgeInsets(gfx::EdgeInsets);
    // Between the image and the title.
    void setImageTitleSpacing(double);
    void setContentHorizontalAlignment(ContentHorizontalAlignment);

    const std::optional<Menu>& menu() const { return m_menu; }
    void setMenu(std::optional<Menu> menu) { m_menu = std::move(menu); }
    bool showsMenuAsPrimaryAction() const { return m_showsMenuAsPrimaryAction; }
    void setShowsMenuAsPrimaryAction(bool shows) { m_showsMenuAsPrimaryAction = shows; }
    // The menu on screen, if any.
    MenuView* menuView() const;

    // Keys that press the button (its touch-up-inside actions run) while it shows, enabled, on the screen in
    // front and nothing else used the key: Return for a dialog's main action. Never Escape: the view or screen
    // names its cancel button for that (Responder::setEscapeButton).
    const std::vector<Key>& keyEquivalents() const { return m_keyEquivalents; }
    void setKeyEquivalents(std::vector<Key> keys);

    void setEnabled(bool) override;
    void setSelected(bool) override;
    void setHighlighted(bool) override;

    void layoutSubviews() override;
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    template<typename T> static std::optional<T> lookUp(const std::map<unsigned, T>&, ControlState);
    void updateAppearance();
    void showMenu();
    gfx::Size contentSize() const;

    ButtonType m_type;
    Ref<Label> m_titleLabel;
    Ref<ImageView> m_imageView;
    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, DynamicColor> m_titleColors;
    std::map<unsigned, Ref<gfx::Image>> m_images;
    std::map<unsigned, Ref<gfx::Image>> m_backgroundImages;
    DynamicColor m_tintColor { DynamicColor::systemBlue() };
    gfx::EdgeInsets m_contentInsets;
    double m_imageTitleSpacing { 0 };
    ContentHorizontalAlignment m_horizontalAlignment { ContentHorizontalAlignment::Center };
    std::optional<Menu> m_menu;
    bool m_showsMenuAsPrimaryAction { false };
    WeakRef<MenuView> m_menuView;
    std::vector<Key> m_keyEquivalents;
};

} // namespace ui
