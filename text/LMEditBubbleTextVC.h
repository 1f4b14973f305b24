#pragma once

#include <functional>

#include "controls/LMMainCustomColorPicker.h"
#include "controls/LMToolBaseVC.h"
#include "editor/LMBackupManager.h"
#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/kit/RangeSlider.h"
#include "platform/text/ParagraphStyle.h"
#include "text/LMBubbleType.h"
#include "text/LMTextObjectView.h"

namespace controls {
class LMColorButton;
}
namespace ui {
class Label;
}

// The current canvas as the bubble picker reaches it: who presents the text entry, and how an entered text
// becomes a new bubble. The editing screen implements it while it lives; without a presenter the bubble buttons
// do nothing.
class LMBubbleCanvasActions {
public:
    virtual ~LMBubbleCanvasActions() = default;

    virtual WeakRef<ui::ViewController> presenter() const = 0;
    virtual void addText(
        const std::string& text, const std::string& fontName, text::TextAlignment, bool underline, LM_BUBBLE_TYPE)
        = 0;
};

// The bubble picker: four bubble kinds; a pick asks for the text and adds it as a new bubble. Main thread.
class LMEditTextBubblesVC : public controls::LMToolBaseVC {
public:
    static constexpr std::string_view kClassName = "LMEditTextBubblesVC";
    static void registerScene();
    static base::Installed<std::shared_ptr<LMBubbleCanvasActions>>& canvasHook();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void onBubble(LM_BUBBLE_TYPE);
    void onBack();
};

// The tool panel of a selected speech bubble: font, text fill, bubble colour, outline and shadow with their
// sliders, flips, edit, delete and done. One undo record per change or drag; undo refreshes the controls.
// Main thread.
class LMEditBubbleTextVC : public controls::LMToolBaseVC,
                           public LMBackupManagerNotifyDelegate,
                           public controls::LMMainCustomColorPickerDelegate,
                           public kit::RangeSliderDelegate {
public:
    static constexpr std::string_view kClassName = "LMEditBubbleTextVC";
    static void registerScene();
    ~LMEditBubbleTextVC() override;

    // The bubble the panel edits; set before the panel shows.
    const Ref<LMTextObjectView>& textObj() const { return m_textObj; }
    void setTextObj(Ref<LMTextObjectView> object) { m_textObj = std::move(object); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // A colour the colour panel picked, for the control the panel was opened from.
    void applyColor(gfx::Color);

    void didApplyBackupItem(LMBackupManager&, LMBackupItem&) override;
    void didChangeFill(controls::LMMainCustomColorPicker&, gfx::Color, Ref<gfx::Image>, std::optional<std::string>,
        bool isApplied) override;
    void didChangeFillImageAngle(double) override;
    void didChangeFillImageScale(double) override;
    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    void rangeSliderDidStartTouches(kit::RangeSlider&) override;
    void rangeSliderDidEndTouches(kit::RangeSlider&) override;

private:
    void setupControls();
    void updateSliderGroup(bool outline, bool moveSlider);
    void onFontSelection();
    void onTextColor();
    void openColorPanel(int mode);
    void onFlipHorizontal();
    void onFlipVertical();
    void onEditText();
    void onDelete();
    void onDone();
    void updateEditTextFontName(const std::string&);

    int mColorPickerMode { 0 };
    Ref<LMTextObjectView> m_textObj;
    Ref<ui::Label> lblFont;
    Ref<controls::LMColorButton> btnTextColor, btnBubbleColor, btnOutlineColor, btnShadowColor;
    Ref<kit::RangeSlider> outlineSlider, shadowSlider;
    double beginValue { 0 };
    base::ObserverId m_fontObserver { 0 };
};
