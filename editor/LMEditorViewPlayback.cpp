/*
 * Runs the animations of the canvas objects as one group. Entries of arrayObjects are cast to
 * LMAnimatedContent and those that fail the cast are passed over, so still objects can share the
 * list. Playing, stopping and resuming walk a copy of the list, so a call that adds or removes
 * objects cannot upset the loop.
 */
#include "editor/LMEditorView.h"

#include <algorithm>
#include <vector>

#include "editor/LMAnimatedContent.h"

namespace {

LMAnimatedContent* animatedContentOf(const Ref<ui::View>& view)
{
    return dynamic_cast<LMAnimatedContent*>(view.get());
}

} // namespace

bool LMEditorView::hasAnimatedObjects() const
{
    return std::any_of(arrayObjects.begin(), arrayObjects.end(), [](const Ref<ui::View>& view) {
        auto* content = animatedContentOf(view);
        return content && content->showsPlayButton();
    });
}

double LMEditorView::animationDuration() const
{
    // The longest length wins, since playAnimations starts the objects together: lengths of 1.5
    // and 4 give 4, and 0 stands when nothing reports one.
    double duration = 0;
    for (const auto& view : arrayObjects) {
        if (auto* content = animatedContentOf(view)) {
            if (auto length = content->exportAnimationLength())
                duration = std::max(duration, *length);
        }
    }
    return duration;
}

void LMEditorView::playAnimations()
{
    deselectAll();
    for (const auto& view : std::vector<Ref<ui::View>>(arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->playAnimating();
    }
}

void LMEditorView::stopAnimations()
{
    for (const auto& view : std::vector<Ref<ui::View>>(arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->stopAnimating();
    }
}

void LMEditorView::resumeAnimations()
{
    for (const auto& view : std::vector<Ref<ui::View>>(arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->resumeAnimating();
    }
}
