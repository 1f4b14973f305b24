#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/LMToolBaseVC.h"
#include "controls/WheelPickerView.h"
#include "editor/LMBackupManager.h"
#include "editor/LMEditorHost.h"
#include "editor/screens/LMObjectEditorPanel.h"
#include "photoedit/crop/LMCropViewController.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Forward.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/CutoutInputs.h"
#include "text/LMEditShadowVC.h"
#include "text/PanelToolPicker.h"

class LMAdjustItem;
class LMTouchupItem;
namespace controls {
class LMColorButton;
}
class LMEditMainVC;
class LMEditorView;
class LMEffectView;
class LMImageObjectView;
class LMObjectView;
namespace ui {
class Button;
class Switch;
class CollectionView;
class Label;
}

// The tools of the photo editing panel; the raw value is the title in the picker.
enum class LM_ImageEdit_Tool_Type {
    _NONE,
    _TRANSFORM,
    _ADVANCED,
    _FILTERS,
    _TOUCHUP,
    _TEXTURES,
    _LIGHT_FX,
    _FILL,
    _STYLE,
    _LAYER,
    _BACKGROUND_ERASER,
    _NUDGE,
    _DUPLICATE,
    _CROP,
};

std::string_view rawValue(LM_ImageEdit_Tool_Type);
std::optional<LM_ImageEdit_Tool_Type> imageEditToolFromRawValue(std::string_view);

// The bottom panel that edits one picture: the canvas photo, the design background, an image object, a
// template photo slot or a collage cell. A tool picker over one tool view at a time; changes go to the
// target at once and undo records to the target's own manager (the design manager for the background, none
// for the canvas photo). Keeps the edited object while it is shown (the editing screen closes the panel when
// the object goes); the canvas and the editing screen only weakly. Main thread.
class LMImageEditVC : public controls::LMToolBaseVC,
                      public LMObjectEditorPanel,
                      public text_panels::ToolPickerPanel<LM_ImageEdit_Tool_Type>,
                      public kit::RangeSliderDelegate,
                      public LMBackupManagerNotifyDelegate,
                      public LMEditShadowVCDelegate,
                      public ui::CollectionViewDataSource,
                      public ui::CollectionViewDelegate,
                      public LMCropViewControllerDelegate,
                      public shell::LMCutoutToolDelegate {
public:
    static constexpr const char* kClassName = "LMImageEditVC";
    static constexpr double kStrengthViewHeight = 40;
    static constexpr int kImageTag = 100;
    static constexpr int kLabelTag = 101;
    static constexpr int kRingTag = 102;

    using Tool = LM_ImageEdit_Tool_Type;
    static std::vector<Tool> defaultTools();
    // The picker's tools for a target, as the panel sets them up when it loads.
    static std::vector<Tool> toolsFor(LM_ImageEdit_Mode, bool isBasicShape, bool isGifSlot);
    // The tool shown first among `tools`.
    static size_t firstToolIndex(const std::vector<Tool>& tools, bool isBasicShape);
    // The bundle thumbnail name of an effect: "filter-" and the lower-cased name without "&" and spaces.
    static std::string thumbnailName(std::string_view effectName);

    LMImageEditVC();
    ~LMImageEditVC() override;

    // Inputs, set before the view loads.
    LM_ImageEdit_Mode editMode { LM_ImageEdit_Mode::_NONE };
    Ref<LMObjectView> editObject;

    // What the panel edits with and shows, for the editing screen and tests.
    const std::vector<Tool>& tools() const { return m_tools; }
    const Ref<LMBackupManager>& backupManager() const { return m_backupManager; }
    const std::vector<Ref<LMAdjustItem>>& adjustItems() const { return m_adjustItems; }
    const Ref<LMAdjustItem>& selectedAdjustItem() const { return m_selectedAdjustItem; }
    const std::optional<base::Json>& selectedFilter() const { return m_selectedFilter; }
    size_t filterCount() const { return m_filterCount; }
    // The colour the next applyPickedColor sets, as openColorPicker chooses it: 0 fill, 1 outline, 2 shadow,
    // 3 background.
    void setColorPickerModeForTesting(int mode) { m_colorPickerMode = mode; }

    // Outlets (accessibility identifiers carry the same names).
    const Ref<ui::Button>& btnReplace() const { return m_btnReplace; }
    const Ref<ui::Button>& btnDelete() const { return m_btnDelete; }
    const Ref<ui::Button>& btnApply() const { return m_btnApply; }
    const Ref<controls::WheelPickerView>& toolPickerView() const { return m_toolPickerView; }
    const Ref<ui::View>& viewTransform() const { return m_viewTransform; }
    const Ref<ui::View>& viewRotation() const { return m_viewRotation; }
    const Ref<ui::View>& viewAdjustStrength() const { return m_viewAdjustStrength; }
    const Ref<ui::Label>& lblAdjustTitle() const { return m_lblAdjustTitle; }
    const Ref<kit::RangeSlider>& adjustSlider() const { return m_adjustSlider; }
    const Ref<ui::CollectionView>& adjustCollectionView() const { return m_adjustCollectionView; }
    const Ref<ui::View>& viewFilter() const { return m_viewFilter; }
    const Ref<ui::View>& viewFilterStrength() const { return m_viewFilterStrength; }
    const Ref<ui::Label>& lblFilterTitle() const { return m_lblFilterTitle; }
    const Ref<kit::RangeSlider>& filterSlider() const { return m_filterSlider; }
    const Ref<ui::CollectionView>& filterCollectionView() const { return m_filterCollectionView; }
    const Ref<ui::View>& viewStyle() const { return m_viewStyle; }
    const Ref<controls::LMColorButton>& btnOutlineColor() const { return m_btnOutlineColor; }
    const Ref<controls::LMColorButton>& btnShadowColor() const { return m_btnShadowColor; }
    const Ref<kit::RangeSlider>& opacitySlider() const { return m_opacitySlider; }
    const Ref<kit::RangeSlider>& outlineSlider() const { return m_outlineSlider; }
    const Ref<kit::RangeSlider>& shadowSlider() const { return m_shadowSlider; }
    const Ref<ui::Switch>& bgColorSwitch() const { return m_bgColorSwitch; }
    const Ref<ui::View>& viewEditShadow() const { return m_viewEditShadow; }
    const Ref<ui::View>& viewNudgeContainer() const { return m_viewNudgeContainer; }
    const Ref<ui::View>& viewDuplicateContainer() const { return m_viewDuplicateContainer; }
    const Ref<ui::View>& viewLayerControls() const { return m_viewLayerControls; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setupEditTools();
    void showTool(Tool);
    void updateToolsForHotspotImage();
    Tool selectedTool() const;
    // The picture of the target: the object's, or the canvas's photo or design background.
    Ref<gfx::Image> currentImage() const;

    void onApply();
    void onDelete();
    void onReplace();

    // Adjust and effect panels.
    void setupAdjustPanel();
    void setupEffectPanel();
    void loadEffectCatalogue();
    void selectEffectCategory(size_t index);
    void loadAppliedEffect();
    void refreshEffectTitle();
    void showEffectStrength(double value);
    void hideEffectStrength(bool animated);
    void selectEffectCell(size_t index);
    void selectEffect(std::optional<base::Json> effect);
    void setEffectStrength(double value);
    void selectAdjustItem(const Ref<LMAdjustItem>&);
    void showAdjustSlider(bool animated);
    void adjustValueChanged(double value);
    void applyAdjustItem();
    bool applyOpacityItem(const LMAdjustItem*);
    // An effect of the shown category with "basePath" added; none past its end.
    std::optional<base::Json> effectDescription(size_t effectIndex) const;

    // Transform, arrange and source tools.
    void onFlip(bool horizontal);
    void onRotation(bool left);
    void nudgeObject(int direction);
    void onDuplicate();
    void onBringFront();
    void onBringForwardOne();
    void onSendBack();
    void onSendBackwardOne();
    // The crop screen shows the picture as the canvas shows it: the canvas photo's or the design background's
    // flips and quarter turns are drawn into it, and the cropped picture replaces it without them. An object
    // keeps its own flips and turns.
    void onCropImage();
    void cropDidFinish(const Ref<gfx::Image>&);
    void onCutoutCustom();
    void onCutoutShape();
    // The method chooser or the shape cut-out for the edited picture as the canvas shows it, in a navigation of
    // its own over the editing screen; its cut-out replaces the picture (the design background's joins the
    // objects).
    void presentCutoutScreen(std::string_view identifier);
    void didFinishCutout(const Ref<gfx::Image>&) override;
    void applyTouchupToolResultImage(const Ref<gfx::Image>&);
    void setupTouchupPanel();
    void selectTouchupItem(size_t index);

    // Style tools of image objects.
    void setupStylePanel();
    void refreshOutlineControls(bool moveSlider);
    void refreshShadowControls(bool moveSlider);
    void refreshBackgroundControls(bool setSwitch);
    void openColorPicker(int mode);
    void applyPickedColor(gfx::Color);
    void applyShadowColor(gfx::Color);
    void onChangeBackground();
    void onEditShadow();
    void shadowColorDidChange(gfx::Color) override;
    void shadowValueDidChange(LMShadowValue, double value) override;
    void shadowValueDidEnd(LMShadowValue, double begin) override;

    // The crop screen the CROP tool opens hands the cropped picture back here.
    unsigned answeredOperations() const override;
    void cropViewControllerDidCropToImage(LMCropViewController&, Ref<gfx::Image>, gfx::Rect, int) override;

    // Sliders.
    void rangeSliderDidChange(kit::RangeSlider&, double, double) override;
    void rangeSliderDidStartTouches(kit::RangeSlider&) override;
    void rangeSliderDidEndTouches(kit::RangeSlider&) override;
    // Undo and redo of the target's records.
    void didApplyBackupItem(LMBackupManager&, LMBackupItem&) override;
    void refreshAfterUndoRedo(const LMBackupItem&);
    // The adjust, effect and touch-up lists.
    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    // Tool strip.
    const std::vector<Tool>& pickerTools() const override { return m_tools; }
    std::string_view toolTitle(Tool tool) const override { return rawValue(tool); }
    void pickTool(Tool tool) override { showTool(tool); }
    void pickNoTool() override { showTool(Tool::_NONE); }
    Ref<ui::CollectionViewCell> adjustCell(ui::CollectionView&, ui::IndexPath);
    Ref<ui::CollectionViewCell> filterCell(ui::CollectionView&, ui::IndexPath);
    void markEdited() const;
    bool isObjectMode() const;
    // The flips and turns of the canvas photo's or the design background's view (identity in other modes).
    gfx::AffineTransform canvasPictureTransform() const;
    // What the picture being edited goes through on the canvas: the canvas picture's flips and turns, or the
    // edited object's flips.
    gfx::AffineTransform shownPictureTransform() const;
    Ref<gfx::Image> pictureAsShown() const;
    // A picture made from `pictureAsShown`, brought back to the picture's own orientation, so the view's flips
    // and turns show it as the tool did.
    Ref<gfx::Image> pictureAsKept(const Ref<gfx::Image>& shown) const;
    // The edited object's picture replaced by a tool's result, its flips kept.
    void replaceObjectPicture(LMEffectView&, const Ref<gfx::Image>& shown);
    // A picture that has them drawn in replaces the old one: the view and the flip flags drop them.
    void forgetCanvasPictureTurns();
    void buildEffectViews(ui::View& root, double width);
    void buildToolViews(ui::View& root, double width);
    void layoutStrengthRows();
    void buildStyleViews(double width);
    // The style sliders' changes and drag ends; false for another slider.
    bool styleSliderChanged(kit::RangeSlider&, double value);
    bool styleSliderEnded(kit::RangeSlider&);
    void refreshStyleAfterUndoRedo(const LMBackupItem&);

    double m_beginValue { 0 };
    WeakRef<LMEffectView> m_editingEffectView;
    WeakRef<LMImageObjectView> m_stickerObjectView;
    std::vector<Tool> m_tools;
    WeakRef<LMEditMainVC> m_editMainVC;
    WeakRef<LMEditorView> m_editorView;
    Ref<LMBackupManager> m_backupManager;
    bool m_isBasicShapeObject { false };

    // Adjust and effect panels.
    std::vector<Ref<LMAdjustItem>> m_adjustItems;
    Ref<LMAdjustItem> m_selectedAdjustItem;
    int m_selectedFilterCategoryIndex { -1 };
    std::optional<base::Json> m_selectedFilter;
    double m_effectStrength { 1.0 };
    std::vector<base::Json> m_arrayEffectInfos;
    std::string m_baseURL;
    size_t m_filterCount { 0 };
    std::optional<base::Json> m_dicEffectInfo;
    std::vector<Ref<LMTouchupItem>> m_touchupItems;

    // Outlets (accessibility identifiers carry the same names).
    Ref<ui::Button> m_btnReplace, m_btnDelete, m_btnApply;
    Ref<controls::WheelPickerView> m_toolPickerView;
    Ref<ui::View> m_viewToolContainer;
    Ref<ui::View> m_viewTransform, m_viewFlip, m_viewRotation;
    Ref<ui::Button> m_btnFlipHorizontal, m_btnFlipVertical, m_btnRotationLeft, m_btnRotationRight;
    Ref<ui::View> m_viewAdvanced, m_viewAdjustStrength;
    double m_layoutViewAdjustStrengthHeight { kStrengthViewHeight / 2 };
    Ref<ui::Label> m_lblAdjustTitle;
    Ref<kit::RangeSlider> m_adjustSlider;
    Ref<ui::CollectionView> m_adjustCollectionView;
    Ref<ui::View> m_viewFilter, m_viewFilterStrength;
    double m_layoutViewFilterStrengthHeight { kStrengthViewHeight / 2 };
    Ref<ui::Label> m_lblFilterTitle;
    Ref<kit::RangeSlider> m_filterSlider;
    Ref<ui::CollectionView> m_filterCollectionView;
    Ref<ui::View> m_viewTouchupTool;
    Ref<ui::CollectionView> m_touchupCollectionView;
    Ref<ui::View> m_viewFillTool, m_viewStyle;
    Ref<controls::LMColorButton> m_btnFillColor, m_btnOutlineColor, m_btnShadowColor, m_btnBGColor;
    Ref<kit::RangeSlider> m_opacitySlider, m_outlineSlider, m_shadowSlider;
    Ref<ui::Switch> m_bgColorSwitch;
    Ref<ui::View> m_viewEditShadow;
    // Which colour the colour panel is open for: 0 fill, 1 outline, 2 shadow, 3 background.
    int m_colorPickerMode { 0 };
    WeakRef<LMEditShadowVC> m_editShadowVC;
    Ref<ui::View> m_viewBackgroundEraser, m_viewCrop, m_viewNudgeContainer, m_viewDuplicateContainer,
        m_viewLayerControls;

    std::vector<base::ObserverId> m_observers;
};
