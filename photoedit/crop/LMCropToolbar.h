#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

class LMCropToolbar;

// Who hears the crop toolbar's taps; each is optional.
class LMCropToolbarDelegate {
public:
    virtual ~LMCropToolbarDelegate() = default;
    virtual void cancelButtonTapped(LMCropToolbar&) { }
    virtual void doneButtonTapped(LMCropToolbar&) { }
    virtual void rotateCounterclockwiseButtonTapped(LMCropToolbar&) { }
    virtual void rotateClockwiseButtonTapped(LMCropToolbar&) { }
    virtual void clampButtonTapped(LMCropToolbar&) { }
    virtual void resetButtonTapped(LMCropToolbar&) { }
};

// The crop screen's control strip: cancel and done, rotate counter-clockwise, reset, the aspect ratio (clamp)
// button and rotate clockwise. Wider than tall it is a bar with text buttons at the ends; narrower, a strip
// of icons with done at the top and cancel at the bottom. Taps go to the delegate. Main thread only.
class LMCropToolbar : public ui::View {
public:
    static constexpr double kButtonSide = 44;

    static Ref<LMCropToolbar> create(gfx::Rect frame = {});
    explicit LMCropToolbar(gfx::Rect frame);

    // Held weakly: a screen that went away hears no taps.
    void setDelegate(WeakRef<LMCropToolbarDelegate> delegate) { m_delegate = std::move(delegate); }

    bool clampButtonGlowing() const { return m_clampButtonGlowing; }
    void setClampButtonGlowing(bool);
    bool clampButtonHidden() const { return m_clampButtonHidden; }
    void setClampButtonHidden(bool);
    bool rotateCounterclockwiseButtonHidden() const { return m_rotateCounterclockwiseButtonHidden; }
    void setRotateCounterclockwiseButtonHidden(bool);
    bool rotateClockwiseButtonHidden() const { return m_rotateClockwiseButtonHidden; }
    void setRotateClockwiseButtonHidden(bool);
    bool reverseContentLayout { false };
    double statusBarHeightInset() const { return m_statusBarHeightInset; }
    void setStatusBarHeightInset(double);
    gfx::EdgeInsets backgroundViewOutsets;
    bool resetButtonEnabled() const;
    void setResetButtonEnabled(bool);
    // Titles of the bar's text buttons; none means the localised "Done" and "Cancel".
    const std::optional<std::string>& doneTextButtonTitle() const { return m_doneTextButtonTitle; }
    void setDoneTextButtonTitle(std::string);
    const std::optional<std::string>& cancelTextButtonTitle() const { return m_cancelTextButtonTitle; }
    void setCancelTextButtonTitle(std::string);

    // Where the aspect-ratio menu and a share sheet point: the clamp button, and done as it shows now.
    gfx::Rect clampButtonFrame() const;
    gfx::Rect doneButtonFrame() const;

    ui::Button& doneTextButton() const { return *m_doneTextButton; }
    ui::Button& doneIconButton() const { return *m_doneIconButton; }
    ui::Button& cancelTextButton() const { return *m_cancelTextButton; }
    ui::Button& cancelIconButton() const { return *m_cancelIconButton; }
    ui::Button& rotateCounterclockwiseButton() const { return *m_rotateCounterclockwiseButton; }
    ui::Button& rotateClockwiseButton() const { return *m_rotateClockwiseButton; }
    ui::Button& resetButton() const { return *m_resetButton; }
    ui::Button& clampButton() const { return *m_clampButton; }
    // Another name for the counter-clockwise button.
    ui::Button& rotateButton() const { return *m_rotateCounterclockwiseButton; }
    ui::View& backgroundView() const { return *m_backgroundView; }

    void layoutSubviews() override;
    // Escape is Cancel, text or icon, whichever shows.
    bool accessibilityPerformEscape() override;

    // Spreads same-sized buttons evenly along the container, horizontally or vertically.
    static void layoutToolbarButtons(
        const std::vector<ui::View*>&, gfx::Size buttonSize, gfx::Rect container, bool horizontally);

    static Ref<gfx::Image> doneImage();
    static Ref<gfx::Image> cancelImage();
    static Ref<gfx::Image> rotateCCWImage();
    static Ref<gfx::Image> rotateCWImage();
    static Ref<gfx::Image> resetImage();
    static Ref<gfx::Image> clampImage();

private:
    void setup();
    Ref<ui::Button> makeButton();
    void buttonTapped(ui::Button&);

    WeakRef<LMCropToolbarDelegate> m_delegate;
    Ref<ui::View> m_backgroundView;
    Ref<ui::Button> m_doneTextButton;
    Ref<ui::Button> m_doneIconButton;
    Ref<ui::Button> m_cancelTextButton;
    Ref<ui::Button> m_cancelIconButton;
    Ref<ui::Button> m_clampButton;
    Ref<ui::Button> m_rotateCounterclockwiseButton;
    Ref<ui::Button> m_rotateClockwiseButton;
    Ref<ui::Button> m_resetButton;
    std::optional<std::string> m_doneTextButtonTitle;
    std::optional<std::string> m_cancelTextButtonTitle;
    bool m_clampButtonGlowing { false };
    bool m_clampButtonHidden { false };
    bool m_rotateCounterclockwiseButtonHidden { false };
    bool m_rotateClockwiseButtonHidden { false };
    double m_statusBarHeightInset { 0 };
};
