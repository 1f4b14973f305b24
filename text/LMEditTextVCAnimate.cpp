/*
 * Lists the entrance effects, puts the picked one on the text and replays it. A tap runs from
 * collectionViewDidSelectItem to selectAnimationEffect, which reads the length off the slider,
 * hands type and length to the text, then refreshes the slider row and the cells. The text object
 * holds the current effect; the slider and the cells' marks are derived from it each time. The
 * slider runs opposite to the duration, so reading and showing it both subtract from
 * m_textEffectMaxDuration.
 */
#include "text/LMEditTextVC.h"

#include <algorithm>

#include "editor/LMCanvasEdits.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

// The animate tool: the list of entrance effects, their speed and a replay.

namespace {

// The shortest entrance a duration slider at its end can ask for: a zero-length animation would show nothing.
constexpr double kMinimumAnimationDuration = 0.05;
// Without an effect the hidden slider is set for this entrance, the one the next pick gets.
constexpr double kDefaultDuration = 1.0;

} // namespace

// Needs the views of loadView. The slider gets its range first, then
// updateAnimationDurationControls sets its value and decides whether the row stays visible.
void LMEditTextVC::setupAnimateTool()
{
    m_viewAnimateDuration->setHidden(false);
    text_panels::configureValueSlider(*m_animationDurationSlider, 0, m_textEffectMaxDuration, 0, false, 0);
    m_animationDurationSlider->setDelegate(this);
    updateAnimationDurationControls();
    m_animateCollectionView->setDataSource(this);
    m_animateCollectionView->setDelegate(this);
}

void LMEditTextVC::updateAnimationDurationControls()
{
    if (m_textObj && m_textObj->textAnimation() && m_textObj->textAnimation()->type != LM_Text_EFFECT_Type::_none) {
        m_viewAnimateDuration->setHidden(false);
        // The inverse of chosenAnimationDuration: with the maximum of 5.0, an entrance of 1.0 s
        // puts the slider at 4.0 and one of 4.0 s at 1.0.
        m_animationDurationSlider->setSelectedMaximum(m_textEffectMaxDuration - m_textObj->textAnimation()->duration);
    } else {
        m_viewAnimateDuration->setHidden(true);
        // The hidden slider still matters: selectAnimationEffect reads it for the next pick, so
        // 5.0 - 1.0 = 4.0 here gives that pick a 1.0 s entrance.
        m_animationDurationSlider->setSelectedMaximum(m_textEffectMaxDuration - kDefaultDuration);
    }
}

// The slider reads as speed: further right is a shorter entrance.
double LMEditTextVC::chosenAnimationDuration() const
{
    // At the right end 5.0 - 5.0 would be 0, so the result is raised to 0.05.
    return std::max(kMinimumAnimationDuration, m_textEffectMaxDuration - m_animationDurationSlider->selectedMaximum());
}

void LMEditTextVC::selectAnimationEffect(size_t index)
{
    if (index >= m_textEffects.size())
        return;
    auto& item = *m_textEffects[index];
    if (m_textObj)
        m_textObj->setTextAnimation(item.type, chosenAnimationDuration());
    // Runs after the text has its new effect, since it reads the type and duration back from the
    // text.
    updateAnimationDurationControls();
    markCanvasEdited();
    m_animateCollectionView->reloadData();
}

void LMEditTextVC::playAnimation()
{
    if (m_textObj && m_textObj->textAnimation())
        m_textObj->textAnimation()->replay();
}

void LMEditTextVC::traitCollectionDidChange(ui::InterfaceStyle previous)
{
    controls::LMToolBaseVC::traitCollectionDidChange(previous);
    // The list is null until loadView has made it, and an appearance change may come earlier.
    if (m_animateCollectionView)
        m_animateCollectionView->reloadData();
}

size_t LMEditTextVC::numberOfItems(ui::CollectionView& view, size_t)
{
    return &view == m_animateCollectionView.get() ? m_textEffects.size() : 0;
}

Ref<ui::CollectionViewCell> LMEditTextVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    using namespace text_panels::layout;
    if (&view != m_animateCollectionView.get())
        return std::make_shared<ui::CollectionViewCell>();
    auto cell = view.dequeueReusableCell("itemCell", path);
    cell->setAccessibilityIdentifier("effect" + std::to_string(path.item));
    auto& item = *m_textEffects[path.item];
    // The casts are unchecked: the tags must belong to the image view and label that EffectCell
    // builds.
    auto* icon = static_cast<ui::ImageView*>(cell->contentView().viewWithTag(kEffectIconTag));
    auto* title = static_cast<ui::Label*>(cell->contentView().viewWithTag(kEffectTitleTag));
    icon->setImage(item.icon);
    title->setText(item.title);
    // Stays empty without a text, so no cell is marked. A text without an animation counts as
    // _none, which marks an item of that type.
    std::optional<LM_Text_EFFECT_Type> current;
    if (m_textObj)
        current = m_textObj->textAnimation() ? m_textObj->textAnimation()->type : LM_Text_EFFECT_Type::_none;
    bool selected = current && *current == item.type;
    icon->layer().setBorderWidth(selected ? kSelectedEffectBorderWidth : kEffectBorderWidth);
    icon->layer().setBorderColor(text_panels::panelColor(
        selected ? "borderBlue" : "borderGray", selected ? kSelectedEffectBorder : kEffectBorder)
                                     .resolved());
    title->setTextColor(text_panels::panelColor(
        selected ? "textWhite" : "textLightWhite", selected ? gfx::Color::white() : kEffectTitleColor));
    return cell;
}

void LMEditTextVC::collectionViewDidSelectItem(ui::CollectionView& view, ui::IndexPath path)
{
    if (&view == m_animateCollectionView.get())
        selectAnimationEffect(path.item);
}
