/*
 * Connects a panel of tools to one text object on the canvas. viewDidLoad makes the panel the
 * object's font delegate, sets up the tools and opens the basic one, and showTool swaps the
 * visible tool view. Slider moves change the object at once; the value at touch down is kept and
 * handed over at the end of the drag to record an undo step. When a backup item is applied,
 * refreshControls reads the object again and updates the controls concerned. The object may be
 * absent, so the handlers test for it before using it.
 */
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
#include "shell/LMTapticEngine.h"
#include "shell/UIKitExtensions.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

namespace {

// Read in both directions, so each name must stay unique, and a new tool needs a row here to be
// found either way.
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

// An unknown name gives an empty result. The text "none" is in the table, so it stands for a real
// value and not for a failed search.
std::optional<LM_TextEdit_Tool_Type> textEditToolFromRawValue(std::string_view raw)
{
    return base::valueNamed<LM_TextEdit_Tool_Type>(kToolNames, raw);
}

void LMEditTextVC::registerScene()
{
    scenes::registerScene<LMEditTextVC>(kStoryboardName);
}

// The order of this list is the order of the picker's items. EDIT_TEXT is not among them, though
// showTool handles it.
LMEditTextVC::LMEditTextVC()
    : m_tools { LM_TextEdit_Tool_Type::_NUDGE, LM_TextEdit_Tool_Type::_DUPLICATE, LM_TextEdit_Tool_Type::_BASIC,
        LM_TextEdit_Tool_Type::_STYLE, LM_TextEdit_Tool_Type::_BACKGROUND, LM_TextEdit_Tool_Type::_CURVE,
        LM_TextEdit_Tool_Type::_ANIMATE, LM_TextEdit_Tool_Type::_LAYER, LM_TextEdit_Tool_Type::_SPACING }
    , m_textEffects(LMTextEffectItem::effectList())
{
}

// Must run before viewDidLoad, which ties the delegate and the font observer to the object held at
// that moment.
void LMEditTextVC::setInputs(LMEditTextInputs inputs)
{
    m_textObj = std::move(inputs.textObj);
    m_canvasActions = std::move(inputs.canvasActions);
}

LMEditTextVC::~LMEditTextVC()
{
    // The text object can outlive the panel, and its backup manager must not go on reporting to a
    // panel that is gone.
    if (m_textObj)
        m_textObj->backupManager()->notifyDelegate.reset();
    base::NotificationCenter::defaultCenter().removeObserver(m_fontObserver);
    // Null when the views were never loaded. The links are cut because the list refers back to
    // this panel.
    if (m_animateCollectionView) {
        m_animateCollectionView->setDataSource(nullptr);
        m_animateCollectionView->setDelegate(nullptr);
    }
}

void LMEditTextVC::viewDidLoad()
{
    using namespace text_panels::layout;
    controls::LMToolBaseVC::viewDidLoad();
    // The pointer from shared_from_this is first cast down to this class and then up to the
    // delegate interface, since a static cast cannot go straight from one base to the other. The
    // panel must be held by a shared pointer, so this cannot move into the constructor.
    if (m_textObj)
        m_textObj->setTextFontDelegate(std::static_pointer_cast<LMTextObjectViewFontDelegate>(
            std::static_pointer_cast<LMEditTextVC>(shared_from_this())));
    // The id is kept for the destructor, which removes the observer.
    m_fontObserver = text_panels::followText(*this, m_textObj.get(), &LMEditTextVC::applyFontName);
    m_viewAlignment->setHidden(true);
    text_panels::setUpToolPicker(*m_toolPickerView, this, this);
    // Searches for the tool so that the list can be reordered freely. With the constructor's list
    // the index is 2; a list without the tool opens on item 0.
    auto basic = std::find(m_tools.begin(), m_tools.end(), LM_TextEdit_Tool_Type::_BASIC);
    text_panels::showFirstTool(
        *m_toolPickerView, basic == m_tools.end() ? 0 : static_cast<size_t>(basic - m_tools.begin()));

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
    text_panels::panelWillAppear(*this, m_textObj.get());
    shell::logScreenView("LMEditTextVC");
}

// Must name the view of every tool: one left out would stay on screen together with the next tool.
// The pointers are used without a test, so all the views must be loaded.
void LMEditTextVC::hideAllToolViews()
{
    for (auto* view : { m_viewBasic.get(), m_viewStyle.get(), m_viewBackground.get(), m_viewSpacing.get(),
             m_viewCurve.get(), m_viewLayerControls.get(), m_viewNudgeContainer.get(), m_viewDuplicateContainer.get(),
             m_viewAnimateTool.get() })
        view->setHidden(true);
}

void LMEditTextVC::showTool(LM_TextEdit_Tool_Type tool)
{
    // An action with no view of its own. It returns before the hiding below, so the current tool
    // stays visible.
    if (tool == LM_TextEdit_Tool_Type::_EDIT_TEXT) {
        onEditText();
        return;
    }
    hideAllToolViews();
    ui::View* shown = nullptr;
    switch (tool) {
    case LM_TextEdit_Tool_Type::_NUDGE:
        shown = m_viewNudgeContainer.get();
        break;
    case LM_TextEdit_Tool_Type::_DUPLICATE:
        shown = m_viewDuplicateContainer.get();
        break;
    case LM_TextEdit_Tool_Type::_BASIC:
        shown = m_viewBasic.get();
        break;
    case LM_TextEdit_Tool_Type::_STYLE:
        shown = m_viewStyle.get();
        break;
    case LM_TextEdit_Tool_Type::_BACKGROUND:
        shown = m_viewBackground.get();
        break;
    case LM_TextEdit_Tool_Type::_LAYER:
        shown = m_viewLayerControls.get();
        break;
    case LM_TextEdit_Tool_Type::_SPACING:
        shown = m_viewSpacing.get();
        break;
    case LM_TextEdit_Tool_Type::_CURVE:
        shown = m_viewCurve.get();
        break;
    case LM_TextEdit_Tool_Type::_ANIMATE:
        shown = m_viewAnimateTool.get();
        break;
    // A tool without a view leaves the panel with all tool views hidden.
    default:
        break;
    }
    if (shown)
        shown->setHidden(false);
}

void LMEditTextVC::onEditText()
{
    if (m_textObj)
        text_panels::askToEditText(*m_textObj);
}

void LMEditTextVC::onDone()
{
    if (!m_textObj)
        return;
    // Detaches the panel first, so that later font changes on the object no longer reach its
    // controls.
    m_textObj->setTextFontDelegate({});
    m_textObj->hideEditingHandles(true);
}

void LMEditTextVC::onDelete()
{
    if (m_textObj) {
        // Detached before the removal, so nothing the removal does to the font is reported here.
        m_textObj->setTextFontDelegate({});
        text_panels::removeTextFromCanvas(*m_textObj);
    }
    markCanvasEdited();
}

// The number is cast to a direction without a range test, so callers must pass one of the
// LMNudgeDirection values. The haptic feedback comes before the test for a text, so it is given
// even when there is nothing to move.
void LMEditTextVC::nudge(int direction)
{
    shell::LMTapticEngine::selection().feedback();
    if (!m_textObj)
        return;
    shell::nudge(*m_textObj, static_cast<shell::LMNudgeDirection>(direction), 1);
    // The outer handles are placed separately from the text and have to be moved after it.
    m_textObj->updateOuterHandlePositions();
    // A nudge moves the text as a drag does.
    markCanvasEdited();
}

// Stores the start value for whichever slider is touched; rangeSliderDidEndTouches uses it as the
// old value of the undo step. A corner radius drag also hides the handles until it ends.
void LMEditTextVC::rangeSliderDidStartTouches(kit::RangeSlider& slider)
{
    m_beginValue = slider.selectedMaximum();
    if (&slider == m_bgCornerRadiusSlider.get() && m_textObj)
        m_textObj->hideAllHandleViews();
}

// Applies the value to the object while the drag goes on and records no undo step. Text size has
// two sliders, so moving one also updates the other's display. The size label is rounded but the
// font is not: 23.6 reads 24 while the font gets 23.6.
void LMEditTextVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double v)
{
    if (&slider == m_sizeSlider.get()) {
        setFontSize(v);
        m_lblFontSize->setText(base::formatted("%.0f", v));
        showFontSize2(v);
    } else if (&slider == m_sizeSlider2.get()) {
        setFontSize(v);
        m_lblFontSize2->setText(base::formatted("%.0f", v));
        showFontSize(v);
    } else if (&slider == m_opacitySlider.get()) {
        if (m_textObj)
            m_textObj->setOpacity(v);
        m_lblOpacityValue->setText(base::formatted("%.2f", v));
    } else if (&slider == m_outlineSlider.get()) {
        if (m_textObj)
            text_panels::setOutlineWidth(*m_textObj, v);
        // Passes false because the change came from the slider itself; refreshControls passes true
        // when the object changed without it.
        updateOutlineControls(false);
    } else if (&slider == m_shadowSlider.get()) {
        if (m_textObj)
            text_panels::setShadowDistance(*m_textObj, v);
        updateShadowControls(false);
    } else if (&slider == m_bgCornerRadiusSlider.get()) {
        if (m_textObj)
            m_textObj->setBackgroundCornerRadius(v);
    } else if (&slider == m_spacingSlider.get()) {
        if (m_textObj) {
            m_textObj->setLetterSpacing(v);
            // Spacing and line height need the text to be updated after the property is set, which
            // opacity and corner radius do without.
            m_textObj->updateText(true);
        }
    } else if (&slider == m_lineHeightSlider.get()) {
        if (m_textObj) {
            m_textObj->setLineHeightScale(v);
            m_textObj->updateText(true);
        }
    }
    // Also reached for the animation duration slider, which has no branch above because its value
    // is applied on release.
    markCanvasEdited();
}

void LMEditTextVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (!m_textObj)
        return;
    if (&slider == m_sizeSlider.get() || &slider == m_sizeSlider2.get()) {
        // Only the size changed during the drag, so the old font is the current one at the start
        // size. After a drag from 24 to 36 this passes the same font at 24.
        if (auto font = m_textObj->font())
            m_textObj->backupFont(font->withSize(m_beginValue));
    } else if (&slider == m_opacitySlider.get()) {
        m_textObj->backupOpacity(m_beginValue);
    } else if (&slider == m_outlineSlider.get()) {
        m_textObj->backupOutlineWidth(m_beginValue);
    } else if (&slider == m_shadowSlider.get()) {
        m_textObj->backupShadowValue(LMShadowValue::distance, m_beginValue);
    } else if (&slider == m_bgCornerRadiusSlider.get()) {
        // Brings back the handles that were hidden at touch down. An unlocked curved text gets
        // only its outer handles, so the others are hidden again first.
        m_textObj->layoutEditingHandles();
        if (!m_textObj->isLocked() && m_textObj->isCurveMode()) {
            m_textObj->hideAllHandleViews();
            m_textObj->attachOuterHandles();
        }
        // This item is built here with both values, for example 0 and 12, while the backup calls
        // in the other branches are given only the old one.
        m_textObj->backupManager()->addBackup(LMBackupItem::create(
            LMBackupType::text_background_radius, m_beginValue, m_textObj->textBackgroundCornerRadius()));
    } else if (&slider == m_spacingSlider.get()) {
        m_textObj->backupLetterSpacing(m_beginValue);
    } else if (&slider == m_lineHeightSlider.get()) {
        m_textObj->backupLineHeight(m_beginValue);
    } else if (&slider == m_animationDurationSlider.get()) {
        // Keeps the current animation type and changes only its duration; a text without an
        // animation stays at none. No undo step is recorded in this branch.
        auto type = m_textObj->textAnimation() ? m_textObj->textAnimation()->type : LM_Text_EFFECT_Type::_none;
        m_textObj->setTextAnimation(type, chosenAnimationDuration());
    }
}

// Reports a size that the object already has, so it only updates the two displays and does not set
// the font again.
void LMEditTextVC::textObjectViewDidChangeFontSize(LMTextObjectView&, double size)
{
    showFontSize(size);
    showFontSize2(size);
}

void LMEditTextVC::didApplyBackupItem(LMBackupManager&, LMBackupItem& item)
{
    refreshControls(item);
}

// Uses only the item's type and takes the values from the text object, so the item must have been
// applied before this call. That way undo and redo need no separate handling.
void LMEditTextVC::refreshControls(const LMBackupItem& item)
{
    using text_panels::showColor;
    if (!m_textObj)
        return;
    // Held weakly, since the shadow panel can close at any time; the result is then null and its
    // updates are skipped.
    auto shadowPanel = m_editShadowVC.lock();
    switch (item.type) {
    // A frame item refreshes the font controls too, so the size shown stays right if the text's
    // size changed with its frame. Without a font the name is empty and the size 0.
    case LMBackupType::frame:
    case LMBackupType::text_font: {
        auto font = m_textObj->font();
        m_lblFont->setText(font ? std::string(shell::faceName(*font)) : std::string());
        showFontSize(font ? font->pointSize() : 0);
        showFontSize2(font ? font->pointSize() : 0);
        break;
    }
    case LMBackupType::text_fill:
        text_panels::showFill(*m_btnTextColor, m_textObj->fillColor(), m_textObj->fillImage());
        break;
    case LMBackupType::text_alignment:
        updateAlignmentButtons();
        break;
    case LMBackupType::text_opacity:
        showOpacity(m_textObj->opacity());
        break;
    case LMBackupType::text_outline_color:
        showColor(*m_btnOutlineColor, m_textObj->outlineColor());
        break;
    case LMBackupType::text_outline_width:
        updateOutlineControls(true);
        break;
    case LMBackupType::text_shadow_color:
        showColor(*m_btnShadowColor, m_textObj->shadowColor());
        if (shadowPanel)
            shadowPanel->showShadowColor(m_textObj->shadowColor());
        break;
    case LMBackupType::text_shadow_width:
        // Distance is shown in both panels, so both are updated. Angle, opacity and radius below
        // are shown only in the shadow panel and need nothing when it is closed.
        updateShadowControls(true);
        if (shadowPanel)
            shadowPanel->showShadowValue(LMShadowValue::distance, m_textObj->shadowDistance());
        break;
    case LMBackupType::text_shadow_angle:
        if (shadowPanel)
            shadowPanel->showShadowValue(LMShadowValue::angle, m_textObj->shadowAngle());
        break;
    case LMBackupType::text_shadow_opacity:
        if (shadowPanel)
            shadowPanel->showShadowValue(LMShadowValue::opacity, m_textObj->shadowOpacity());
        break;
    case LMBackupType::text_shadow_radius:
        if (shadowPanel)
            shadowPanel->showShadowValue(LMShadowValue::radius, m_textObj->shadowRadius());
        break;
    case LMBackupType::text_enable_background:
        updateBackgroundControls(true);
        break;
    case LMBackupType::text_background_color:
        showColor(*m_btnBGColor, m_textObj->textBackgroundColor());
        break;
    case LMBackupType::text_background_radius:
        m_bgCornerRadiusSlider->setSelectedMaximum(m_textObj->textBackgroundCornerRadius());
        break;
    case LMBackupType::text_letter_spacing:
        m_spacingSlider->setSelectedMaximum(m_textObj->letterSpacing());
        break;
    case LMBackupType::text_line_height:
        m_lineHeightSlider->setSelectedMaximum(m_textObj->lineHeightScale());
        break;
    // Other item types change nothing that these controls show, or are not handled by this panel.
    default:
        break;
    }
}
