/*
 * Plays touch feedback through one shared object each for impacts, selections and notifications.
 * Each object prepares its generator when it is made and again after every use, so the next
 * feedback finds it ready. Impacts are the special case: their generator is tied to one style, so
 * a change of style replaces it, while the other two keep theirs.
 */
#include "shell/LMTapticEngine.h"

namespace shell {

namespace {

    ImpactFeedbackGenerator::Style platformStyle(LMTapticEngine::Impact::ImpactStyle style)
    {
        switch (style) {
        case LMTapticEngine::Impact::ImpactStyle::light:
            return ImpactFeedbackGenerator::Style::Light;
        case LMTapticEngine::Impact::ImpactStyle::medium:
            return ImpactFeedbackGenerator::Style::Medium;
        case LMTapticEngine::Impact::ImpactStyle::heavy:
            return ImpactFeedbackGenerator::Style::Heavy;
        }
        // Reached only by a value outside the enumerators, such as a cast integer; it falls back
        // to the lightest style.
        return ImpactFeedbackGenerator::Style::Light;
    }

    NotificationFeedbackGenerator::Type platformType(LMTapticEngine::Notification::NotificationType type)
    {
        switch (type) {
        case LMTapticEngine::Notification::NotificationType::success:
            return NotificationFeedbackGenerator::Type::Success;
        case LMTapticEngine::Notification::NotificationType::warning:
            return NotificationFeedbackGenerator::Type::Warning;
        case LMTapticEngine::Notification::NotificationType::error:
            return NotificationFeedbackGenerator::Type::Error;
        }
        return NotificationFeedbackGenerator::Type::Success;
    }

} // namespace

// The first generator matches the initial value of `style`, so a first light impact reuses it. It
// is not included in m_generatorsMade, which counts replacements only.
LMTapticEngine::Impact::Impact()
    : generator(std::make_shared<ImpactFeedbackGenerator>(platformStyle(ImpactStyle::light)))
{
    generator->prepare();
}

void LMTapticEngine::Impact::updateGenerator(ImpactStyle requested)
{
    // The generator is a public member and may have been cleared, so an equal style alone is not
    // enough to keep it: a null one is made anew. The callers rely on this when they use it
    // unchecked.
    if (requested == style && generator)
        return;
    generator = std::make_shared<ImpactFeedbackGenerator>(platformStyle(requested));
    ++m_generatorsMade;
    generator->prepare();
    // The style must change together with the generator, or the next request would be compared
    // with the wrong one. Light, heavy, heavy makes one new generator.
    style = requested;
}

void LMTapticEngine::Impact::feedback(ImpactStyle requested)
{
    updateGenerator(requested);
    generator->impactOccurred();
    generator->prepare();
}

void LMTapticEngine::Impact::prepare(ImpactStyle requested)
{
    updateGenerator(requested);
    generator->prepare();
}

LMTapticEngine::Selection::Selection()
    : generator(std::make_shared<SelectionFeedbackGenerator>())
{
    generator->prepare();
}

void LMTapticEngine::Selection::feedback()
{
    generator->selectionChanged();
    generator->prepare();
}

void LMTapticEngine::Selection::prepare()
{
    generator->prepare();
}

LMTapticEngine::Notification::Notification()
    : generator(std::make_shared<NotificationFeedbackGenerator>())
{
    generator->prepare();
}

void LMTapticEngine::Notification::feedback(NotificationType type)
{
    generator->notificationOccurred(platformType(type));
    generator->prepare();
}

void LMTapticEngine::Notification::prepare()
{
    generator->prepare();
}

LMTapticEngine::Impact& LMTapticEngine::impact()
{
    static Impact instance;
    return instance;
}

LMTapticEngine::Selection& LMTapticEngine::selection()
{
    static Selection instance;
    return instance;
}

LMTapticEngine::Notification& LMTapticEngine::notification()
{
    static Notification instance;
    return instance;
}

} // namespace shell
