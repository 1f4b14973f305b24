#include "text/LMEditTextVC.h"

#include <algorithm>

#include "controls/LMColorButton.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasEdits.h"
#include "editor/StoryboardScenes.h"
#include "platform/base/NameTable.h"
#include "platform/base/Strings.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AnalyticsEvents.h"
#include "shell/UIKitExtensions.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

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

} // namespace

std::string_view rawValue(LM_TextEdit_Tool_Type type)
{
    return base::nameIn<LM_TextEdit_Tool_Type>(kToolNames, type, "none");
}

std::optional<LM_TextEdit_Tool_Type> textEditToolFromRawValue(std::string_view raw)
{
    return base::valueNamed<LM_TextEdit_Tool_Type>(kToolNames, raw);
}

void LMEditTextVC::registerScene()
{
    scenes::registerScene<LMEditTextVC>(kStoryboardName);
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

void LMEditTextVC::viewDidLoad()
{
    using namespace text_panels::layout;
    controls::LMToolBaseVC::viewDidLoad();
    if (textObj)
        textObj->setTextFontDelegate(std::static_pointer_cast<LMTextObjectViewFontDelegate>(
            std::static_pointer_cast<LMEditTextVC>(shared_from_this())));
    m_fontObserver = text_panels::followText(*this, textObj.get(), &LMEditTextVC::applyFontName);
    viewAlignment->setHidden(true);
    text_panels::setUpToolPicker(*toolPickerView, this, this);
    auto basic = std::find(mTools.begin(), mTools.end(), LM_TextEdit_Tool_Type::_BASIC);
    text_panels::showFirstTool(
        *toolPickerView, basic == mTools.end() ? 0 : static_cast<size_t>(basic - mTools.begin()));

    setupBasicTool();
    setupStyleTool();
    setupBackgroundTool();
    setupAnimateTool();
    setupSpacingTool();
    setupCurveTool();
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

void LMEditTextVC::onEditText()
{
    if (textObj)
        text_panels::askToEditText(*textObj);
}

void LMEditTextVC::onDone()
{
    if (!textObj)
        return;
    textObj->setTextFontDelegate({});
    textObj->hideEditingHandles(true);
}

void LMEditTextVC::onDelete()
{
    if (textObj) {
        textObj->setTextFontDelegate({});
        text_panels::removeTextFromCanvas(*textObj);
    }
    markCanvasEdited();
}

void LMEditTextVC::nudge(int direction)
{
    if (!textObj)
        return;
    shell::nudge(*textObj, static_cast<shell::LMNudgeDirection>(direction), 1);
    textObj->updateOuterHandlePositions();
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
        lblFontSize->setText(base::formatted("%.0f", v));
        showFontSize2(v);
    } else if (&slider == sizeSlider2.get()) {
        setFontSize(v);
        lblFontSize2->setText(base::formatted("%.0f", v));
        showFontSize(v);
    } else if (&slider == opacitySlider.get()) {
        if (textObj)
            textObj->setOpacity(v);
        lblOpacityValue->setText(base::formatted("%.2f", v));
    } else if (&slider == outlineSlider.get()) {
        if (textObj)
            text_panels::setOutlineWidth(*textObj, v);
        updateOutlineControls(false);
    } else if (&slider == shadowSlider.get()) {
        if (textObj)
            text_panels::setShadowDistance(*textObj, v);
        updateShadowControls(false);
    } else if (&slider == bgCornerRadiusSlider.get()) {
        if (textObj)
            textObj->setBackgroundCornerRadius(v);
    } else if (&slider == spacingSlider.get()) {
        if (textObj) {
            textObj->setLetterSpacing(v);
            textObj->updateText(true);
        }
    } else if (&slider == lineHeightSlider.get()) {
        if (textObj) {
            textObj->setLineHeightScale(v);
            textObj->updateText(true);
        }
    }
    markCanvasEdited();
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
        textObj->backupShadowValue(LMShadowValue::distance, beginValue);
    } else if (&slider == bgCornerRadiusSlider.get()) {
        textObj->layoutEditingHandles();
        if (!textObj->isLocked && textObj->isCurveMode()) {
            textObj->hideAllHandleViews();
            textObj->attachOuterHandles();
        }
        textObj->backupManager->addBackup(LMBackupItem::create(
            LMBackupType::text_background_radius, beginValue, textObj->textBackgroundCornerRadius()));
    } else if (&slider == spacingSlider.get()) {
        textObj->backupLetterSpacing(beginValue);
    } else if (&slider == lineHeightSlider.get()) {
        textObj->backupLineHeight(beginValue);
    } else if (&slider == animationDurationSlider.get()) {
        auto type = textObj->textAnimation() ? textObj->textAnimation()->type : LM_Text_EFFECT_Type::_none;
        textObj->setTextAnimation(type, chosenAnimationDuration());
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
    using text_panels::showColor;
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
        text_panels::showFill(*btnTextColor, textObj->fillColor, textObj->fillImage);
        break;
    case LMBackupType::text_alignment:
        updateAlignmentButtons();
        break;
    case LMBackupType::text_opacity:
        showOpacity(textObj->opacity());
        break;
    case LMBackupType::text_outline_color:
        showColor(*btnOutlineColor, textObj->_outlineColor);
        break;
    case LMBackupType::text_outline_width:
        updateOutlineControls(true);
        break;
    case LMBackupType::text_shadow_color:
        showColor(*btnShadowColor, textObj->_shadowColor);
        if (shadowPanel)
            showColor(*shadowPanel->btnShadowColor, textObj->_shadowColor);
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
        showColor(*btnBGColor, textObj->textBackgroundColor());
        break;
    case LMBackupType::text_background_radius:
        bgCornerRadiusSlider->setSelectedMaximum(textObj->textBackgroundCornerRadius());
        break;
    case LMBackupType::text_letter_spacing:
        spacingSlider->setSelectedMaximum(textObj->letterSpacing());
        break;
    case LMBackupType::text_line_height:
        lineHeightSlider->setSelectedMaximum(textObj->lineHeightScale());
        break;
    default:
        break;
    }
}
