#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/LMMainCustomColorPicker.h"
#include "controls/LMToolBaseVC.h"
#include "editor/LMBackupManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "text/LMEditShadowVC.h"
#include "text/LMTextAnimation.h"
#include "text/LMTextObjectView.h"
#include "text/PanelToolPicker.h"
#include "text/TextPanelLayout.h"

namespace controls {
class LMColorButton;
class MidpointSlider;
}
namespace ui {
class Button;
class CollectionView;
class ImageView;
class Label;
class Switch;
}

// The tools of the text tool panel; the raw value is the title in the picker.
enum class LM_TextEdit_Tool_Type {
    _NONE,
    _EDIT_TEXT,
    _NUDGE,
    _DUPLICATE,
    _BASIC,
    _STYLE,
    _BACKGROUND,
    _LAYER,
    _SPACING,
    _CURVE,
    _ANIMATE,
};
std::string_view rawValue(LM_TextEdit_Tool_Type);
std::optional<LM_TextEdit_Tool_Type> textEditToolFromRawValue(std::string_view);

// What the panel asks of the canvas for the tools that act on it rather than on the text (duplicate, layer
// order); the canvas implements it. An operation a canvas does not implement does nothing.
class LMEditTextCanvasActions {
public:
    virtual ~LMEditTextCanvasActions() = default;

    virtual void duplicateActiveObject() { }
    virtual void bringToFront() { }
    virtual void bringForward() { }
    virtual void sendToBack() { }
    virtual void sendBackward() { }
};

// What the canvas opens the panel with: the selected text and the canvas's actions (none: the canvas tools do
// nothing).
struct LMEditTextInputs {
    Ref<LMTextObjectView> textObj;
    std::shared_ptr<LMEditTextCanvasActions> canvasActions;
};

// The bottom tool panel of a selected plain text: a tool picker and one tool view at a time (nudge, duplicate,
// basic, style, background, curve, animate, layer, spacing). Changes the text at once, records one undo
// record per finished gesture on the text's own stacks and refreshes its controls when they are undone or
// redone. Main thread.
class LMEditTextVC : public controls::LMToolBaseVC,
                     public text_panels::ToolPickerPanel<LM_TextEdit_Tool_Type>,
                     public kit::RangeSliderDelegate,
                     public LMTextObjectViewFontDelegate,
                     public LMBackupManagerNotifyDelegate,
                     public LMEditShadowVCDelegate,
                     public controls::LMMainCustomColorPickerDelegate,
                     public ui::CollectionViewDataSource,
                     public ui::CollectionViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMEditTextVC";
    static void registerScene();

    LMEditTextVC();
    ~LMEditTextVC() override;

    // Inputs, set by the editing screen before the view loads.
    void setInputs(LMEditTextInputs);
    // The text the panel edits.
    const Ref<LMTextObjectView>& textObj() const { return m_textObj; }

    // What the open colour picker colours (openColorPicker's role).
    static constexpr int kFillColor = 0;
    static constexpr int kOutlineColor = 1;
    static constexpr int kBackgroundColor = 2;
    static constexpr int kShadowColor = 3;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The animation effects' rings are layer colours, resolved as the list fills: it fills again.
    void traitCollectionDidChange(ui::InterfaceStyle previous) override;

    // Actions.
    void onEditText();
    void onDone();
    void onDelete();
    void nudge(int direction);
    void onFontSelection();
    void openColorPicker(int role);
    void setAlignment(text::TextAlignment);
    void changeBackground(bool on);
    void openShadowPanel();
    void changeCurve();
    void selectAnimationEffect(size_t index);
    void playAnimation();

    void showTool(LM_TextEdit_Tool_Type);
    void applyFontName(const std::string&);
    void applyFill(std::optional<gfx::Color>, Ref<gfx::Image>, std::optional<std::string> url);
    void applyPickedColor(gfx::Color);
    void refreshControls(const LMBackupItem&);
    void showFontSize(double);
    void showFontSize2(double);
    void showOpacity(double);
    void updateAlignmentButtons();
    void updateOutlineControls(bool updateSlider);
    void updateShadowControls(bool updateSlider);
    void updateBackgroundControls(bool updateSwitch);
    void updateAnimationDurationControls();
    void updateSpacingEnabled();

    // Sliders.
    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    void rangeSliderDidStartTouches(kit::RangeSlider&) override;
    void rangeSliderDidEndTouches(kit::RangeSlider&) override;
    // Text object and undo.
    void textObjectViewDidChangeFontSize(LMTextObjectView&, double) override;
    void didApplyBackupItem(LMBackupManager&, LMBackupItem&) override;
    // Shadow panel.
    void shadowColorDidChange(gfx::Color) override;
    void shadowValueDidChange(LMShadowValue, double value) override;
    void shadowValueDidEnd(LMShadowValue, double begin) override;
    // Fill picker.
    void didChangeFill(controls::LMMainCustomColorPicker&, gfx::Color, Ref<gfx::Image>, std::optional<std::string>,
        bool isApplied) override;
    void didChangeFillImageAngle(double) override;
    void didChangeFillImageScale(double) override;
    // Animation list.
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    // Tool strip.
    const std::vector<LM_TextEdit_Tool_Type>& pickerTools() const override { return m_tools; }
    std::string_view toolTitle(LM_TextEdit_Tool_Type tool) const override { return rawValue(tool); }
    void pickTool(LM_TextEdit_Tool_Type tool) override { showTool(tool); }
    void hideAllToolViews();
    void setupBasicTool();
    void setupStyleTool();
    void setupBackgroundTool();
    void setupSpacingTool();
    void setupCurveTool();
    void setupAnimateTool();
    void setFontSize(double);
    // Both size sliders' maximum: 120 on a phone, 160 on a tablet, by the app's device flag.
    static double fontSizeMaximum();
    // The entrance length the duration slider asks for.
    double chosenAnimationDuration() const;
    base::ObserverId m_fontObserver { 0 };

    Ref<LMTextObjectView> m_textObj;
    std::shared_ptr<LMEditTextCanvasActions> m_canvasActions;
    int m_colorPickerMode { kFillColor };
    std::vector<LM_TextEdit_Tool_Type> m_tools;
    double m_maxCurveScale { text_panels::ranges::kCurveSliderAtEnd };
    // A slider's value when its drag began: the undo record's previous value.
    double m_beginValue { 0 };
    std::vector<Ref<LMTextEffectItem>> m_textEffects;
    double m_textEffectMaxDuration { 5.0 };
    WeakRef<LMEditShadowVC> m_editShadowVC;

    // Outlets (accessibility identifiers carry the same names).
    Ref<controls::WheelPickerView> m_toolPickerView;
    Ref<ui::View> m_viewBasic, m_viewStyle, m_viewBackground, m_viewSpacing, m_viewCurve;
    Ref<ui::Label> m_lblFont;
    Ref<controls::LMColorButton> m_btnTextColor;
    Ref<kit::RangeSlider> m_sizeSlider, m_opacitySlider;
    Ref<ui::Label> m_lblFontSize, m_lblOpacityValue;
    Ref<ui::View> m_viewAlignment;
    Ref<ui::Button> m_btnAlignLeft, m_btnAlignMiddle, m_btnAlignRight;
    Ref<controls::LMColorButton> m_btnOutlineColor;
    Ref<kit::RangeSlider> m_outlineSlider;
    Ref<controls::LMColorButton> m_btnShadowColor;
    Ref<kit::RangeSlider> m_shadowSlider;
    Ref<ui::View> m_viewEditShadow;
    Ref<ui::Switch> m_bgColorSwitch;
    Ref<controls::LMColorButton> m_btnBGColor;
    Ref<kit::RangeSlider> m_bgCornerRadiusSlider;
    Ref<kit::RangeSlider> m_spacingSlider, m_lineHeightSlider;
    Ref<controls::MidpointSlider> m_curveSlider;
    Ref<ui::Label> m_lblCurveValue;
    Ref<kit::RangeSlider> m_sizeSlider2;
    Ref<ui::Label> m_lblFontSize2;
    Ref<ui::View> m_viewLayerControls, m_viewNudgeContainer, m_viewDuplicateContainer;
    Ref<ui::View> m_viewAnimateTool;
    Ref<ui::CollectionView> m_animateCollectionView;
    Ref<ui::View> m_viewAnimateDuration;
    Ref<kit::RangeSlider> m_animationDurationSlider;
    Ref<ui::Button> m_btnPlayAnimation;
};
