#include "text/LMEditTextVC.h"

#include <cmath>
#include <cstdio>

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "controls/MidpointSlider.h"
#include "editor/LMBackupItem.h"
#include "editor/LMObjectViewDelegate.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/ColorCatalog.h"
#include "shell/AnalyticsEvents.h"
#include "shell/NotificationNames.h"
#include "shell/UIKitExtensions.h"
#include "text/LMFontPickerVC.h"
#include "text/TextPanelSupport.h"
#include "text/ZZYLabel.h"

using ui::AutoresizingMask;

namespace {

constexpr std::pair<LM_TextEdit_Tool_Type, std::string_view> kToolNames[] = {
    { LM_TextEdit_Tool_Type::_NONE, "none" },
    { LM_TextEdit_Tool_Type::_EDIT_TEXT, "EDIT TEXT" },
    { LM_TextEdit_Tool_Type::_NUDGE, "NUDGE" },
    { LM_TextEdit_Tool_Type::_DUPLICATE, "DUPLICATE" },
    { LM_TextEdit_Tool_Type::_BASIC, "BASIC" },
    { LM_TextEdit_Tool_Type::_STYLE, "STYLE" },
    { LM_TextEdit_Tool_Type::_BACKGROUND, "BACKGROUND" },
    { LM_TextEdit_Tool_Type::_LAYER, "LAYER" },
    { LM_TextEdit_Tool_Type::_SPACING, "SPACING" },
    { LM_TextEdit_Tool_Type::_CURVE, "CURVE" },
    { LM_TextEdit_Tool_Type::_ANIMATE, "ANIMATE" },
};

std::string formatted(const char* format, double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void setColorButton(controls::LMColorButton& button, std::optional<gfx::Color> color)
{
    button.setColor(color);
    button.updateColorLayer();
}

void setUsable(ui::View& view, bool usable)
{
    view.setAlpha(usable ? 1.0 : 0.5);
    view.setUserInteractionEnabled(usable);
}

// The animation list's cell: an icon (tag 100) above a title (tag 101).
class EffectCell : public ui::CollectionViewCell {
public:
    EffectCell()
        : ui::CollectionViewCell({ 0, 0, 64, 84 })
    {
        auto icon = ui::ImageView::create(gfx::Rect { 4, 2, 56, 56 });
        icon->setTag(100);
        icon->layer().setCornerRadius(8);
        contentView().addSubview(icon);
        auto title = ui::Label::create({ 0, 62, 64, 18 });
        title->setTag(101);
        title->setFont(text::Font::systemFont(11));
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
    }
};

} // namespace

std::string_view rawValue(LM_TextEdit_Tool_Type type)
{
    for (auto& [tool, name] : kToolNames) {
        if (tool == type)
            return name;
    }
    return "none";
}

std::optional<LM_TextEdit_Tool_Type> textEditToolFromRawValue(std::string_view raw)
{
    for (auto& [tool, name] : kToolNames) {
        if (name == raw)
            return tool;
    }
    return std::nullopt;
}

void LMEditTextVC::registerScene()
{
    ui::Storyboard::registerScene(std::string(kStoryboardName), std::string(kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMEditTextVC>()); });
}

LMEditTextVC::LMEditTextVC()
    : mTools { LM_TextEdit_Tool_Type::_NUDGE, LM_TextEdit_Tool_Type::_DUPLICATE, LM_TextEdit_Tool_Type::_BASIC,
        LM_TextEdit_Tool_Type::_STYLE, LM_TextEdit_Tool_Type::_BACKGROUND, LM_TextEdit_Tool_Type::_CURVE,
        LM_TextEdit_Tool_Type::_ANIMATE, LM_TextEdit_Tool_Type::_LAYER, LM_TextEdit_Tool_Type::_SPACING }
    , mTextEffects(LMTextEffectItem::effectList())
{
}

LMEditTextVC::~LMEditTextVC()
{
    if (textObj)
        textObj->backupManager->notifyDelegate.reset();
    base::NotificationCenter::defaultCenter().removeObserver(m_fontObserver);
    if (animateCollectionView) {
        animateCollectionView->setDataSource(nullptr);
        animateCollectionView->setDelegate(nullptr);
    }
}

void LMEditTextVC::loadView()
{
    auto root = ui::View::create({ 0, 0, 390, kPanelHeight });
    root->setBackgroundColor(gfx::Color(0.11, 0.11, 0.12));
    root->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    setView(root);
    double width = root->bounds().width();

    toolPickerView = controls::WheelPickerView::create({ 0, 0, width, 40 });
    toolPickerView->setAccessibilityIdentifier("toolPickerView");
    toolPickerView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    root->addSubview(toolPickerView);

    gfx::Rect toolFrame { 0, 44, width, kPanelHeight - 44 };
    auto toolView = [&](const char* identifier) {
        auto view = ui::View::create(toolFrame);
        view->setAccessibilityIdentifier(identifier);
        view->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
        view->setHidden(true);
        root->addSubview(view);
        return view;
    };
    auto button = [&](ui::View& parent, const char* identifier, const std::string& title, gfx::Rect frame,
                      std::function<void()> action) {
        auto made = ui::Button::create(ui::ButtonType::System, frame);
        made->setTitle(title);
        made->setAccessibilityIdentifier(identifier);
        made->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
        parent.addSubview(made);
        return made;
    };
    auto label = [&](ui::View& parent, const std::string& text, gfx::Rect frame) {
        auto made = ui::Label::create(frame);
        made->setText(text);
        made->setFont(text::Font::systemFont(12));
        made->setTextColor(ui::DynamicColor(gfx::Color::white()));
        parent.addSubview(made);
        return made;
    };
    auto slider = [&](ui::View& parent, const char* identifier, gfx::Rect frame) {
        auto made = kit::RangeSlider::create(frame);
        made->setAccessibilityIdentifier(identifier);
        made->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
        parent.addSubview(made);
        return made;
    };
    auto colorButton = [&](ui::View& parent, const char* identifier, gfx::Rect frame, int role) {
        auto made = controls::LMColorButton::create(frame);
        made->setAccessibilityIdentifier(identifier);
        made->addAction([this, role](ui::Control&) { openColorPicker(role); }, ui::ControlEvent::TouchUpInside);
        parent.addSubview(made);
        return made;
    };

    // NUDGE, DUPLICATE, LAYER.
    viewNudgeContainer = toolView("viewNudgeContainer");
    const char* nudgeNames[] = { "btnMoveLeft", "btnMoveRight", "btnMoveUp", "btnMoveDown" };
    const char* nudgeTitles[] = { "\xE2\x86\x90", "\xE2\x86\x92", "\xE2\x86\x91", "\xE2\x86\x93" };
    for (int i = 0; i < 4; ++i)
        button(
            *viewNudgeContainer, nudgeNames[i], nudgeTitles[i], { 20 + i * 90.0, 30, 70, 50 }, [this, i] { nudge(i); });
    viewDuplicateContainer = toolView("viewDuplicateContainer");
    button(*viewDuplicateContainer, "btnDuplicate", "Duplicate", { width / 2 - 70, 30, 140, 50 }, [this] {
        if (canvasActions.duplicateActiveObject)
            canvasActions.duplicateActiveObject();
    });
    viewLayerControls = toolView("viewLayerControls");
    const char* layerNames[] = { "btnBringFront", "btnBringForwardOne", "btnSendBackwardOne", "btnSendBack" };
    const char* layerTitles[] = { "Front", "Forward", "Backward", "Back" };
    for (int i = 0; i < 4; ++i) {
        button(*viewLayerControls, layerNames[i], layerTitles[i], { 10 + i * 95.0, 30, 90, 50 }, [this, i] {
            std::function<void()>* actions[] = { &canvasActions.bringToFront, &canvasActions.bringForward,
                &canvasActions.sendBackward, &canvasActions.sendToBack };
            if (*actions[i])
                (*actions[i])();
        });
    }

    // BASIC.
    viewBasic = toolView("viewBasic");
    auto fontButton = button(*viewBasic, "btnFont", "Font", { 10, 4, 60, 32 }, [this] { onFontSelection(); });
    lblFont = label(*viewBasic, "", { 72, 4, 150, 32 });
    lblFont->setAccessibilityIdentifier("lblFont");
    btnTextColor = colorButton(*viewBasic, "btnTextColor", { 230, 4, 32, 32 }, 0);
    button(*viewBasic, "btnSelectAlignment", "Align", { 270, 4, 60, 32 }, [this] { viewAlignment->setHidden(false); });
    button(*viewBasic, "btnEditText", "Edit", { 330, 4, 55, 32 }, [this] { onEditText(); });
    label(*viewBasic, "Size", { 10, 44, 50, 30 });
    sizeSlider = slider(*viewBasic, "sizeSlider", { 60, 44, width - 110, 30 });
    lblFontSize = label(*viewBasic, "", { width - 45, 44, 40, 30 });
    label(*viewBasic, "Opacity", { 10, 84, 50, 30 });
    opacitySlider = slider(*viewBasic, "opacitySlider", { 60, 84, width - 110, 30 });
    lblOpacityValue = label(*viewBasic, "", { width - 45, 84, 40, 30 });
    (void)fontButton;

    viewAlignment = ui::View::create(toolFrame);
    viewAlignment->setBackgroundColor(gfx::Color(0.11, 0.11, 0.12));
    viewAlignment->setAccessibilityIdentifier("viewAlignment");
    root->addSubview(viewAlignment);
    btnAlignLeft = button(*viewAlignment, "btnAlignLeft", "Left", { 20, 30, 80, 44 },
        [this] { setAlignment(text::TextAlignment::Left); });
    btnAlignMiddle = button(*viewAlignment, "btnAlignMiddle", "Center", { 110, 30, 80, 44 },
        [this] { setAlignment(text::TextAlignment::Center); });
    btnAlignRight = button(*viewAlignment, "btnAlignRight", "Right", { 200, 30, 80, 44 },
        [this] { setAlignment(text::TextAlignment::Right); });
    button(*viewAlignment, "btnDoneAlignment", "Done", { 290, 30, 80, 44 }, [this] { viewAlignment->setHidden(true); });

    // STYLE.
    viewStyle = toolView("viewStyle");
    label(*viewStyle, "Outline", { 10, 8, 60, 30 });
    btnOutlineColor = colorButton(*viewStyle, "btnOutlineColor", { 70, 8, 30, 30 }, 1);
    outlineSlider = slider(*viewStyle, "outlineSlider", { 110, 8, width - 120, 30 });
    label(*viewStyle, "Shadow", { 10, 50, 60, 30 });
    btnShadowColor = colorButton(*viewStyle, "btnShadowColor", { 70, 50, 30, 30 }, 3);
    shadowSlider = slider(*viewStyle, "shadowSlider", { 110, 50, width - 120, 30 });
    viewEditShadow = ui::View::create({ 0, 90, width, 40 });
    viewStyle->addSubview(viewEditShadow);
    button(
        *viewEditShadow, "btnEditShadow", "Edit shadow", { width / 2 - 60, 0, 120, 36 }, [this] { openShadowPanel(); });

    // BACKGROUND.
    viewBackground = toolView("viewBackground");
    label(*viewBackground, "Background", { 10, 8, 90, 30 });
    bgColorSwitch = ui::Switch::create({ 100, 8 });
    bgColorSwitch->setAccessibilityIdentifier("bgColorSwitch");
    bgColorSwitch->addAction(
        [this](ui::Control&) { changeBackground(bgColorSwitch->isOn()); }, ui::ControlEvent::ValueChanged);
    viewBackground->addSubview(bgColorSwitch);
    btnBGColor = colorButton(*viewBackground, "btnBGColor", { 170, 8, 30, 30 }, 2);
    label(*viewBackground, "Corners", { 10, 54, 60, 30 });
    bgCornerRadiusSlider = slider(*viewBackground, "bgCornerRadiusSlider", { 70, 54, width - 80, 30 });

    // SPACING.
    viewSpacing = toolView("viewSpacing");
    label(*viewSpacing, "Letters", { 10, 8, 60, 30 });
    spacingSlider = slider(*viewSpacing, "spacingSlider", { 70, 8, width - 80, 30 });
    label(*viewSpacing, "Lines", { 10, 54, 60, 30 });
    lineHeightSlider = slider(*viewSpacing, "lineHeightSlider", { 70, 54, width - 80, 30 });

    // CURVE.
    viewCurve = toolView("viewCurve");
    label(*viewCurve, "Curve", { 10, 8, 60, 30 });
    curveSlider = controls::MidpointSlider::create({ 70, 8, width - 120, 30 });
    curveSlider->setAccessibilityIdentifier("curveSlider");
    curveSlider->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    curveSlider->addAction([this](ui::Control&) { changeCurve(); }, ui::ControlEvent::ValueChanged);
    curveSlider->addAction(
        [this](ui::Control&) { changeCurve(); }, ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside);
    viewCurve->addSubview(curveSlider);
    lblCurveValue = label(*viewCurve, "0", { width - 45, 8, 40, 30 });
    lblCurveValue->setAccessibilityIdentifier("lblCurveValue");
    label(*viewCurve, "Size", { 10, 54, 60, 30 });
    sizeSlider2 = slider(*viewCurve, "sizeSlider2", { 70, 54, width - 120, 30 });
    lblFontSize2 = label(*viewCurve, "", { width - 45, 54, 40, 30 });

    // ANIMATE.
    viewAnimateTool = toolView("viewAnimateTool");
    auto listLayout = ui::CollectionViewFlowLayout::create();
    listLayout->setScrollDirection(ui::ScrollDirection::Horizontal);
    listLayout->setItemSize({ 64, 84 });
    listLayout->setMinimumLineSpacing(8);
    listLayout->setSectionInset({ 0, 10, 0, 10 });
    animateCollectionView = ui::CollectionView::create({ 0, 0, width, 88 }, listLayout);
    animateCollectionView->setAccessibilityIdentifier("animateCollectionView");
    animateCollectionView->setBackgroundColor(gfx::Color::clear());
    animateCollectionView->setAutoresizingMask(AutoresizingMask::FlexibleWidth);
    animateCollectionView->registerCell("itemCell", [] { return std::make_shared<EffectCell>(); });
    viewAnimateTool->addSubview(animateCollectionView);
    viewAnimateDuration = ui::View::create({ 0, 92, width, 40 });
    viewAnimateTool->addSubview(viewAnimateDuration);
    label(*viewAnimateDuration, "Speed", { 10, 4, 50, 30 });
    animationDurationSlider = slider(*viewAnimateDuration, "animationDurationSlider", { 60, 4, width - 120, 30 });
    btnPlayAnimation = button(*viewAnimateDuration, "btnPlayAnimation", "\xE2\x96\xB6", { width - 55, 4, 45, 30 },
        [this] { playAnimation(); });
}

void LMEditTextVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    if (textObj) {
        auto self = std::static_pointer_cast<LMEditTextVC>(shared_from_this());
        textObj->textFontDelegate = std::static_pointer_cast<LMTextObjectViewFontDelegate>(self);
        textObj->backupManager->notifyDelegate = std::static_pointer_cast<LMBackupManagerNotifyDelegate>(self);
    }
    viewAlignment->setHidden(true);
    toolPickerView->setDataSource(this);
    toolPickerView->setDelegate(this);
    toolPickerView->setFont(text::Font::boldSystemFont(13));
    toolPickerView->setHighlightedFont(text::Font::boldSystemFont(13));
    toolPickerView->setTextColor(text_panels::panelColor("text_subtool_default", gfx::Color::white()));
    toolPickerView->setHighlightedTextColor(text_panels::panelColor("text_subtool_highlight", gfx::Color::white()));
    toolPickerView->setInteritemSpacing(25);
    toolPickerView->setPickerViewStyle(controls::WheelPickerViewStyle::flat);
    toolPickerView->setMaskDisabled(false);
    auto basic = std::find(mTools.begin(), mTools.end(), LM_TextEdit_Tool_Type::_BASIC);
    toolPickerView->reloadData();
    toolPickerView->selectItem(
        basic == mTools.end() ? 0 : static_cast<size_t>(basic - mTools.begin()), false, true, false);
    toolPickerView->reloadData();

    setupBasicTool();
    setupStyleTool();
    setupBackgroundTool();
    setupAnimateTool();
    setupSpacingTool();
    setupCurveTool();
    WeakRef<ui::ViewController> weak = weak_from_this();
    m_fontObserver = base::NotificationCenter::defaultCenter().addObserver(
        shell::updateTextFontNameNotification, [weak](const base::Notification& note) {
            auto panel = std::static_pointer_cast<LMEditTextVC>(weak.lock());
            if (!panel)
                return;
            if (auto* name = std::any_cast<std::string>(&note.object))
                panel->applyFontName(*name);
        });
}

void LMEditTextVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    text_panels::panelWillAppear(*this, textObj.get());
    shell::logScreenView("LMEditTextVC");
}

void LMEditTextVC::hideAllToolViews()
{
    for (auto* view : { viewBasic.get(), viewStyle.get(), viewBackground.get(), viewSpacing.get(), viewCurve.get(),
             viewLayerControls.get(), viewNudgeContainer.get(), viewDuplicateContainer.get(), viewAnimateTool.get() })
        view->setHidden(true);
}

void LMEditTextVC::showTool(LM_TextEdit_Tool_Type tool)
{
    if (tool == LM_TextEdit_Tool_Type::_EDIT_TEXT) {
        onEditText();
        return;
    }
    hideAllToolViews();
    ui::View* shown = nullptr;
    switch (tool) {
    case LM_TextEdit_Tool_Type::_NUDGE:
        shown = viewNudgeContainer.get();
        break;
    case LM_TextEdit_Tool_Type::_DUPLICATE:
        shown = viewDuplicateContainer.get();
        break;
    case LM_TextEdit_Tool_Type::_BASIC:
        shown = viewBasic.get();
        break;
    case LM_TextEdit_Tool_Type::_STYLE:
        shown = viewStyle.get();
        break;
    case LM_TextEdit_Tool_Type::_BACKGROUND:
        shown = viewBackground.get();
        break;
    case LM_TextEdit_Tool_Type::_LAYER:
        shown = viewLayerControls.get();
        break;
    case LM_TextEdit_Tool_Type::_SPACING:
        shown = viewSpacing.get();
        break;
    case LM_TextEdit_Tool_Type::_CURVE:
        shown = viewCurve.get();
        break;
    case LM_TextEdit_Tool_Type::_ANIMATE:
        shown = viewAnimateTool.get();
        break;
    default:
        break;
    }
    if (shown)
        shown->setHidden(false);
}

size_t LMEditTextVC::numberOfItemsInPickerView(controls::WheelPickerView&)
{
    return mTools.size();
}

std::optional<std::string> LMEditTextVC::titleForItem(controls::WheelPickerView&, size_t item)
{
    if (item >= mTools.size())
        return std::nullopt;
    return std::string(rawValue(mTools[item]));
}

void LMEditTextVC::pickerViewDidSelectItem(controls::WheelPickerView&, size_t item)
{
    if (item < mTools.size())
        showTool(mTools[item]);
}

void LMEditTextVC::onEditText()
{
    if (!textObj)
        return;
    if (auto target = textObj->textDelegate.lock())
        target->textObjectViewDidSelectEdit(*textObj);
}

void LMEditTextVC::onDone()
{
    if (!textObj)
        return;
    textObj->textFontDelegate.reset();
    textObj->hideEditingHandles(true);
}

void LMEditTextVC::onDelete()
{
    if (textObj) {
        textObj->textFontDelegate.reset();
        text_panels::removeTextFromCanvas(*textObj);
    }
    text_panels::markCanvasEdited();
}

void LMEditTextVC::nudge(int direction)
{
    if (!textObj)
        return;
    shell::nudge(*textObj, static_cast<shell::LMNudgeDirection>(direction), 1);
    textObj->updateOuterHandlePositions();
}

void LMEditTextVC::onFontSelection()
{
    LMFontPickerVC::openFromPanel(*this, textObj ? textObj->font() : std::nullopt);
}

void LMEditTextVC::openColorPicker(int role)
{
    mColorPickerMode = role;
    auto* navigation = navigationController();
    auto self = std::static_pointer_cast<LMEditTextVC>(shared_from_this());
    if (role == 0) {
        if (!textObj)
            return;
        text_panels::pushFillPicker(
            *this, *textObj, std::static_pointer_cast<controls::LMMainCustomColorPickerDelegate>(self));
        return;
    }
    controls::LMColorButton* source = role == 1 ? btnOutlineColor.get()
        : role == 2                             ? btnBGColor.get()
                                                : btnShadowColor.get();
    auto picker = instantiate<controls::LMMainColorPicker>(controls::LMMainColorPicker::kIdentifier);
    if (!picker)
        return;
    WeakRef<ui::ViewController> weak = weak_from_this();
    picker->configure(source->color(), self, [weak](gfx::Color color) {
        if (auto panel = std::static_pointer_cast<LMEditTextVC>(weak.lock())) {
            panel->applyPickedColor(color);
            text_panels::markCanvasEdited();
        }
    });
    if (navigation)
        navigation->pushViewController(picker, false);
}

void LMEditTextVC::setupBasicTool()
{
    auto font = textObj ? textObj->font() : std::nullopt;
    lblFont->setText(font ? std::string(shell::faceName(*font)) : std::string());
    setColorButton(*btnTextColor, textObj ? textObj->fillColor : std::nullopt);
    btnTextColor->setColorImage(textObj ? textObj->fillImage : nullptr);
    btnTextColor->updateColorLayer();
    updateAlignmentButtons();
    text_panels::configureValueSlider(*sizeSlider, 8, iphoneFlag ? 120 : 160, 8, false, 0);
    sizeSlider->setDelegate(this);
    showFontSize(font ? font->pointSize() : 0);
    text_panels::configureValueSlider(*opacitySlider, 0, 1, 0, false, 0);
    opacitySlider->setDelegate(this);
    showOpacity(textObj ? textObj->opacity() : 1);
}

void LMEditTextVC::showFontSize(double value)
{
    sizeSlider->setSelectedMaximum(value);
    lblFontSize->setText(formatted("%.0f", value));
}

void LMEditTextVC::showFontSize2(double value)
{
    sizeSlider2->setSelectedMaximum(value);
    lblFontSize2->setText(formatted("%.0f", value));
}

void LMEditTextVC::showOpacity(double value)
{
    opacitySlider->setSelectedMaximum(value);
    lblOpacityValue->setText(formatted("%.2f", value));
}

void LMEditTextVC::updateAlignmentButtons()
{
    for (auto* button : { btnAlignLeft.get(), btnAlignMiddle.get(), btnAlignRight.get() })
        button->setBackgroundColor(gfx::Color::clear());
    if (!textObj)
        return;
    ui::Button* selected = nullptr;
    switch (textObj->textAlignment) {
    case text::TextAlignment::Left:
        selected = btnAlignLeft.get();
        break;
    case text::TextAlignment::Center:
        selected = btnAlignMiddle.get();
        break;
    case text::TextAlignment::Right:
        selected = btnAlignRight.get();
        break;
    default:
        return;
    }
    selected->setBackgroundColor(
        text_panels::panelColor("text_alignment_background", gfx::Color(0.17, 0.17, 0.18)).resolved());
}

void LMEditTextVC::setAlignment(text::TextAlignment alignment)
{
    if (textObj) {
        textObj->backupAlignment(alignment);
        textObj->textAlignment = alignment;
        textObj->updateText(false);
    }
    updateAlignmentButtons();
    text_panels::markCanvasEdited();
}

void LMEditTextVC::applyFontName(const std::string& name)
{
    lblFont->setText(name);
    if (textObj) {
        auto old = textObj->font();
        double size = old ? old->pointSize() : 0;
        textObj->setFont(text::Font::named(name, size));
        textObj->updateText(true);
        textObj->backupFont(old);
    }
    text_panels::markCanvasEdited();
}

void LMEditTextVC::applyFill(std::optional<gfx::Color> color, Ref<gfx::Image> image, std::optional<std::string> url)
{
    btnTextColor->setColor(color);
    btnTextColor->setColorImage(image);
    btnTextColor->updateColorLayer();
    if (!textObj)
        return;
    textObj->backupFill(color, image, url);
    textObj->fillColor = color;
    textObj->fillImage = image;
    textObj->fillImageUrl = url;
    textObj->updateFill();
}

void LMEditTextVC::didChangeFill(
    controls::LMMainCustomColorPicker&, gfx::Color color, Ref<gfx::Image> image, std::optional<std::string> url, bool)
{
    applyFill(image ? std::nullopt : std::optional<gfx::Color>(color), image, url);
    text_panels::markCanvasEdited();
}

void LMEditTextVC::didChangeFillImageAngle(double angle)
{
    if (!textObj)
        return;
    textObj->fillImageAngle = angle;
    text_panels::applyFillImageTransform(*textObj);
    text_panels::markCanvasEdited();
}

void LMEditTextVC::didChangeFillImageScale(double scale)
{
    if (!textObj)
        return;
    textObj->fillImageScale = scale;
    text_panels::applyFillImageTransform(*textObj);
    text_panels::markCanvasEdited();
}

void LMEditTextVC::applyPickedColor(gfx::Color color)
{
    switch (mColorPickerMode) {
    case 3:
        setColorButton(*btnShadowColor, color);
        if (textObj) {
            textObj->backupShadowColor(color);
            textObj->setShadowColor(color);
        }
        break;
    case 2:
        setColorButton(*btnBGColor, color);
        if (!bgColorSwitch->isOn()) {
            bgColorSwitch->setOn(true, true);
            if (textObj) {
                textObj->_enableBackground = true;
                textObj->backgroundView->setBackgroundColor(textObj->_textBackgroundColor);
            }
        }
        if (textObj) {
            textObj->backupBackgroundColor(color);
            textObj->setTextBackgroundColor(color);
        }
        break;
    case 1:
        setColorButton(*btnOutlineColor, color);
        if (textObj) {
            textObj->backupOutlineColor(color);
            textObj->_outlineColor = color;
            textObj->updateOutline();
        }
        break;
    default:
        break;
    }
}

void LMEditTextVC::setupStyleTool()
{
    setColorButton(*btnOutlineColor, textObj ? textObj->_outlineColor : std::nullopt);
    text_panels::configureValueSlider(*outlineSlider, 0, 20, textObj ? textObj->_outlineWidth : 0, true, 0.1);
    outlineSlider->setDelegate(this);
    updateOutlineControls(false);
    setColorButton(*btnShadowColor, textObj ? std::optional<gfx::Color>(textObj->_shadowColor) : std::nullopt);
    text_panels::configureValueSlider(*shadowSlider, 0, 30, textObj ? textObj->_shadowDistance : 0, true, 0.1);
    shadowSlider->setDelegate(this);
    updateShadowControls(false);
}

void LMEditTextVC::updateOutlineControls(bool updateSlider)
{
    double width = textObj ? textObj->_outlineWidth : 0;
    if (updateSlider)
        outlineSlider->setSelectedMaximum(width);
    btnOutlineColor->setEnabled(width != 0);
    setUsable(*btnOutlineColor, width != 0);
}

void LMEditTextVC::updateShadowControls(bool updateSlider)
{
    double distance = textObj ? textObj->_shadowDistance : 0;
    if (updateSlider)
        shadowSlider->setSelectedMaximum(distance);
    setUsable(*btnShadowColor, distance != 0);
    setUsable(*viewEditShadow, distance != 0);
}

void LMEditTextVC::setupBackgroundTool()
{
    setColorButton(*btnBGColor, textObj ? textObj->_textBackgroundColor : std::nullopt);
    updateBackgroundControls(true);
    bgCornerRadiusSlider->setDelegate(this);
    text_panels::configureValueSlider(
        *bgCornerRadiusSlider, 0, 100, textObj ? textObj->_textBackgroundCornerRadius : 0, true, 1.0);
}

void LMEditTextVC::updateBackgroundControls(bool updateSwitch)
{
    bool on = textObj && textObj->_enableBackground;
    if (updateSwitch)
        bgColorSwitch->setOn(on, false);
    setUsable(*btnBGColor, on);
}

void LMEditTextVC::changeBackground(bool on)
{
    if (textObj) {
        textObj->backupEnableBackground(on);
        textObj->setEnableBackground(on);
    }
    updateBackgroundControls(false);
    text_panels::markCanvasEdited();
}

void LMEditTextVC::setupSpacingTool()
{
    text_panels::configureValueSlider(*spacingSlider, 0, 30, textObj ? textObj->_letterSpacing : 0, false, 0);
    spacingSlider->setDelegate(this);
    text_panels::configureValueSlider(*lineHeightSlider, 0, 2, textObj ? textObj->_lineHeightScale : 1.0, false, 0);
    lineHeightSlider->setDelegate(this);
    updateSpacingEnabled();
}

void LMEditTextVC::updateSpacingEnabled()
{
    setUsable(*viewSpacing, !(textObj && textObj->isCurveMode));
}

void LMEditTextVC::setupCurveTool()
{
    curveSlider->setMinimumValue(-maxCurveScale);
    curveSlider->setupLayers();
    curveSlider->setMaximumValue(maxCurveScale);
    curveSlider->setupLayers();
    curveSlider->setCurrentValue(textObj ? textObj->curveAngle / 180 * 100 : 0);
    curveSlider->setupLayers();
    lblCurveValue->setText(std::to_string(static_cast<long long>(std::trunc(curveSlider->currentValue()))));
    text_panels::configureValueSlider(*sizeSlider2, 8, iphoneFlag ? 120 : 160, 8, false, 0);
    sizeSlider2->setDelegate(this);
    auto font = textObj ? textObj->font() : std::nullopt;
    showFontSize2(font ? font->pointSize() : 0);
}

void LMEditTextVC::changeCurve()
{
    auto n = static_cast<long long>(std::trunc(curveSlider->currentValue()));
    bool nearMiddle = std::abs(n) < 2;
    // Under a moving finger the slider keeps its value (small steps add up and leave the middle); it
    // snaps to the middle when the finger lifts.
    if (nearMiddle && !curveSlider->isTracking()) {
        curveSlider->setCurrentValue(0);
        curveSlider->setupLayers();
    }
    if (nearMiddle)
        n = 0;
    lblCurveValue->setText(std::to_string(n));
    if (textObj)
        textObj->setCurveAngle(nearMiddle ? 0 : curveSlider->currentValue() / 100 * 180);
    updateSpacingEnabled();
    text_panels::markCanvasEdited();
}

void LMEditTextVC::setupAnimateTool()
{
    viewAnimateDuration->setHidden(false);
    text_panels::configureValueSlider(*animationDurationSlider, 0, mTextEffectMaxDuration, 0, false, 0);
    animationDurationSlider->setDelegate(this);
    updateAnimationDurationControls();
    animateCollectionView->setDataSource(this);
    animateCollectionView->setDelegate(this);
}

void LMEditTextVC::updateAnimationDurationControls()
{
    if (textObj && textObj->textAnimation && textObj->textAnimation->type != LM_Text_EFFECT_Type::_none) {
        viewAnimateDuration->setHidden(false);
        animationDurationSlider->setSelectedMaximum(mTextEffectMaxDuration - textObj->textAnimation->duration);
    } else {
        viewAnimateDuration->setHidden(true);
        animationDurationSlider->setSelectedMaximum(mTextEffectMaxDuration - 1.0);
    }
}

// The shortest entrance a duration slider at its end can ask for: a zero-length animation would show nothing.
static constexpr double kMinimumAnimationDuration = 0.05;

void LMEditTextVC::selectAnimationEffect(size_t index)
{
    if (index >= mTextEffects.size())
        return;
    auto& item = *mTextEffects[index];
    if (textObj) {
        double duration
            = std::max(kMinimumAnimationDuration, mTextEffectMaxDuration - animationDurationSlider->selectedMaximum());
        textObj->setTextAnimation(item.type, duration);
    }
    updateAnimationDurationControls();
    text_panels::markCanvasEdited();
    animateCollectionView->reloadData();
}

void LMEditTextVC::playAnimation()
{
    if (textObj && textObj->textAnimation)
        textObj->textAnimation->replay();
}

size_t LMEditTextVC::numberOfItems(ui::CollectionView& view, size_t)
{
    return &view == animateCollectionView.get() ? mTextEffects.size() : 0;
}

Ref<ui::CollectionViewCell> LMEditTextVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    if (&view != animateCollectionView.get())
        return std::make_shared<ui::CollectionViewCell>();
    auto cell = view.dequeueReusableCell("itemCell", path);
    cell->setAccessibilityIdentifier("effect" + std::to_string(path.item));
    auto& item = *mTextEffects[path.item];
    auto* icon = static_cast<ui::ImageView*>(cell->contentView().viewWithTag(100));
    auto* title = static_cast<ui::Label*>(cell->contentView().viewWithTag(101));
    icon->setImage(item.icon);
    title->setText(item.title);
    std::optional<LM_Text_EFFECT_Type> current;
    if (textObj)
        current = textObj->textAnimation ? textObj->textAnimation->type : LM_Text_EFFECT_Type::_none;
    bool selected = current && *current == item.type;
    icon->layer().setBorderWidth(selected ? 2.0 : 1.0);
    icon->layer().setBorderColor(text_panels::panelColor(
        selected ? "borderBlue" : "borderGray", selected ? gfx::Color(0.2, 0.55, 1) : gfx::Color::fromWhite(0.5))
                                     .resolved());
    title->setTextColor(text_panels::panelColor(
        selected ? "textWhite" : "textLightWhite", selected ? gfx::Color::white() : gfx::Color::fromWhite(0.7)));
    return cell;
}

void LMEditTextVC::collectionViewDidSelectItem(ui::CollectionView& view, ui::IndexPath path)
{
    if (&view == animateCollectionView.get())
        selectAnimationEffect(path.item);
}

void LMEditTextVC::setFontSize(double size)
{
    if (!textObj || !textObj->font())
        return;
    textObj->setFont(textObj->font()->withSize(size));
    textObj->updateText(true);
}

void LMEditTextVC::rangeSliderDidStartTouches(kit::RangeSlider& slider)
{
    beginValue = slider.selectedMaximum();
    if (&slider == bgCornerRadiusSlider.get() && textObj)
        textObj->hideAllHandleViews();
}

void LMEditTextVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double v)
{
    if (&slider == sizeSlider.get()) {
        setFontSize(v);
        lblFontSize->setText(formatted("%.0f", v));
        showFontSize2(v);
    } else if (&slider == sizeSlider2.get()) {
        setFontSize(v);
        lblFontSize2->setText(formatted("%.0f", v));
        showFontSize(v);
    } else if (&slider == opacitySlider.get()) {
        if (textObj)
            textObj->setOpacity(v);
        lblOpacityValue->setText(formatted("%.2f", v));
    } else if (&slider == outlineSlider.get()) {
        if (textObj) {
            textObj->_outlineWidth = v;
            textObj->updateOutline();
        }
        updateOutlineControls(false);
    } else if (&slider == shadowSlider.get()) {
        if (textObj) {
            textObj->_shadowDistance = v;
            textObj->updateShadow();
        }
        updateShadowControls(false);
    } else if (&slider == bgCornerRadiusSlider.get()) {
        if (textObj)
            textObj->setBackgroundCornerRadius(v);
    } else if (&slider == spacingSlider.get()) {
        if (textObj) {
            textObj->_letterSpacing = v;
            textObj->updateText(true);
        }
    } else if (&slider == lineHeightSlider.get()) {
        if (textObj) {
            textObj->_lineHeightScale = v;
            textObj->updateText(true);
        }
    }
    text_panels::markCanvasEdited();
}

void LMEditTextVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (!textObj)
        return;
    if (&slider == sizeSlider.get() || &slider == sizeSlider2.get()) {
        if (auto font = textObj->font())
            textObj->backupFont(font->withSize(beginValue));
    } else if (&slider == opacitySlider.get()) {
        textObj->backupOpacity(beginValue);
    } else if (&slider == outlineSlider.get()) {
        textObj->backupOutlineWidth(beginValue);
    } else if (&slider == shadowSlider.get()) {
        textObj->backupShadowDistance(beginValue);
    } else if (&slider == bgCornerRadiusSlider.get()) {
        textObj->layoutEditingHandles();
        if (!textObj->isLocked && textObj->isCurveMode) {
            textObj->hideAllHandleViews();
            textObj->attachOuterHandles();
        }
        textObj->backupManager->addBackup(LMBackupItem::create(
            LMBackupType::text_background_radius, beginValue, textObj->_textBackgroundCornerRadius));
    } else if (&slider == spacingSlider.get()) {
        textObj->backupLetterSpacing(beginValue);
    } else if (&slider == lineHeightSlider.get()) {
        textObj->backupLineHeight(beginValue);
    } else if (&slider == animationDurationSlider.get()) {
        auto type = textObj->textAnimation ? textObj->textAnimation->type : LM_Text_EFFECT_Type::_none;
        double duration
            = std::max(kMinimumAnimationDuration, mTextEffectMaxDuration - animationDurationSlider->selectedMaximum());
        textObj->setTextAnimation(type, duration);
    }
}

void LMEditTextVC::textObjectViewDidChangeFontSize(LMTextObjectView&, double size)
{
    showFontSize(size);
    showFontSize2(size);
}

void LMEditTextVC::didApplyBackupItem(LMBackupManager&, LMBackupItem& item)
{
    refreshControls(item);
}

void LMEditTextVC::refreshControls(const LMBackupItem& item)
{
    if (!textObj)
        return;
    auto shadowPanel = mEditShadowVC.lock();
    switch (item.type) {
    case LMBackupType::frame:
    case LMBackupType::text_font: {
        auto font = textObj->font();
        lblFont->setText(font ? std::string(shell::faceName(*font)) : std::string());
        showFontSize(font ? font->pointSize() : 0);
        showFontSize2(font ? font->pointSize() : 0);
        break;
    }
    case LMBackupType::text_fill:
        btnTextColor->setColor(textObj->fillColor);
        btnTextColor->setColorImage(textObj->fillImage);
        btnTextColor->updateColorLayer();
        break;
    case LMBackupType::text_alignment:
        updateAlignmentButtons();
        break;
    case LMBackupType::text_opacity:
        showOpacity(textObj->opacity());
        break;
    case LMBackupType::text_outline_color:
        setColorButton(*btnOutlineColor, textObj->_outlineColor);
        break;
    case LMBackupType::text_outline_width:
        updateOutlineControls(true);
        break;
    case LMBackupType::text_shadow_color:
        setColorButton(*btnShadowColor, textObj->_shadowColor);
        if (shadowPanel)
            setColorButton(*shadowPanel->btnShadowColor, textObj->_shadowColor);
        break;
    case LMBackupType::text_shadow_width:
        updateShadowControls(true);
        if (shadowPanel) {
            shadowPanel->distanceSlider->setSelectedMaximum(textObj->_shadowDistance);
            shadowPanel->updateControlsEnabled();
        }
        break;
    case LMBackupType::text_shadow_angle:
        if (shadowPanel)
            shadowPanel->angleSlider->setSelectedMaximum(textObj->_shadowAngle);
        break;
    case LMBackupType::text_shadow_opacity:
        if (shadowPanel)
            shadowPanel->opacitySlider->setSelectedMaximum(textObj->_shadowOpacity);
        break;
    case LMBackupType::text_shadow_radius:
        if (shadowPanel)
            shadowPanel->radiusSlider->setSelectedMaximum(textObj->_shadowRadius);
        break;
    case LMBackupType::text_enable_background:
        updateBackgroundControls(true);
        break;
    case LMBackupType::text_background_color:
        setColorButton(*btnBGColor, textObj->_textBackgroundColor);
        break;
    case LMBackupType::text_background_radius:
        bgCornerRadiusSlider->setSelectedMaximum(textObj->_textBackgroundCornerRadius);
        break;
    case LMBackupType::text_letter_spacing:
        spacingSlider->setSelectedMaximum(textObj->_letterSpacing);
        break;
    case LMBackupType::text_line_height:
        lineHeightSlider->setSelectedMaximum(textObj->_lineHeightScale);
        break;
    default:
        break;
    }
}

void LMEditTextVC::openShadowPanel()
{
    if (!textObj)
        return;
    LMEditShadowVC::registerScene();
    auto panel = instantiate<LMEditShadowVC>(LMEditShadowVC::kClassName);
    if (!panel)
        return;
    panel->delegate
        = std::static_pointer_cast<LMEditShadowVCDelegate>(std::static_pointer_cast<LMEditTextVC>(shared_from_this()));
    panel->shadowColor = textObj->_shadowColor;
    panel->shadowDistance = textObj->_shadowDistance;
    panel->shadowAngle = textObj->_shadowAngle;
    panel->shadowOpacity = textObj->_shadowOpacity;
    panel->shadowRadius = textObj->_shadowRadius;
    if (auto* navigation = navigationController())
        navigation->pushViewController(panel, false);
    mEditShadowVC = panel;
}

void LMEditTextVC::shadowColorDidChange(gfx::Color color)
{
    setColorButton(*btnShadowColor, color);
    if (!textObj)
        return;
    textObj->backupShadowColor(color);
    textObj->setShadowColor(color);
}

void LMEditTextVC::shadowDistanceDidChange(double v)
{
    if (textObj) {
        textObj->_shadowDistance = v;
        textObj->updateShadow();
    }
    updateShadowControls(true);
}

void LMEditTextVC::shadowAngleDidChange(double v)
{
    if (!textObj)
        return;
    textObj->_shadowAngle = v;
    textObj->updateShadow();
}

void LMEditTextVC::shadowOpacityDidChange(double v)
{
    if (textObj)
        textObj->setShadowOpacity(v);
}

void LMEditTextVC::shadowRadiusDidChange(double v)
{
    if (textObj)
        textObj->setShadowRadius(v);
}

void LMEditTextVC::shadowDistanceDidEnd(double begin)
{
    if (textObj)
        textObj->backupShadowDistance(begin);
}

void LMEditTextVC::shadowAngleDidEnd(double begin)
{
    if (textObj)
        textObj->backupShadowAngle(begin);
}

void LMEditTextVC::shadowOpacityDidEnd(double begin)
{
    if (textObj)
        textObj->backupShadowOpacity(begin);
}

void LMEditTextVC::shadowRadiusDidEnd(double begin)
{
    if (textObj)
        textObj->backupShadowRadius(begin);
}
