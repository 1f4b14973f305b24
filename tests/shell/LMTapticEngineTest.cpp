/*
 * Covers two layers of haptic feedback. The engine's parts each hold a generator that is prepared
 * again with every feedback, and the impact part replaces its generator when the style changes.
 * DeviceFeedback turns a model name and an optional reported level into a support level, a yes or
 * no for vibration, and the sound to play. Generators count their calls and the sound player is a
 * lambda, so no device is needed.
 */
#include "shell/LMTapticEngine.h"

#include <gtest/gtest.h>

#include "shell/DeviceFeedback.h"

namespace {

using shell::DeviceFeedback;
using shell::LMTapticEngine;
using ImpactStyle = LMTapticEngine::Impact::ImpactStyle;

TEST(LMTapticEngineTest, ImpactReusesTheGeneratorOfTheSameStyle)
{
    LMTapticEngine::Impact impact;
    EXPECT_EQ(ImpactStyle::light, impact.style);
    impact.feedback(ImpactStyle::medium);
    // Kept to show that the second medium impact fires this very generator, whose count then
    // reaches 2.
    auto first = impact.generator;
    impact.feedback(ImpactStyle::medium);
    EXPECT_EQ(first, impact.generator);
    EXPECT_EQ(1u, impact.generatorsMadeForTesting());
    EXPECT_EQ(2u, first->impactCountForTesting());
    EXPECT_EQ(shell::ImpactFeedbackGenerator::Style::Medium, first->style());

    impact.feedback(ImpactStyle::heavy);
    impact.feedback(ImpactStyle::light);
    // Medium, heavy, light: one generator for each change of style, light included, although it
    // was the starting style.
    EXPECT_EQ(3u, impact.generatorsMadeForTesting());
    EXPECT_EQ(ImpactStyle::light, impact.style);
}

TEST(LMTapticEngineTest, PrepareSwitchesWithoutFiring)
{
    LMTapticEngine::Impact impact;
    impact.prepare(ImpactStyle::heavy);
    EXPECT_EQ(ImpactStyle::heavy, impact.style);
    EXPECT_EQ(0u, impact.generator->impactCountForTesting());
    EXPECT_EQ(2u, impact.generator->prepareCountForTesting());
}

TEST(LMTapticEngineTest, EveryFeedbackPreparesAgain)
{
    LMTapticEngine::Selection selection;
    selection.feedback();
    EXPECT_EQ(1u, selection.generator->selectionCountForTesting());
    EXPECT_EQ(2u, selection.generator->prepareCountForTesting());

    LMTapticEngine::Notification notification;
    notification.feedback(LMTapticEngine::Notification::NotificationType::warning);
    EXPECT_EQ(shell::NotificationFeedbackGenerator::Type::Warning, notification.generator->lastTypeForTesting());
    EXPECT_EQ(2u, notification.generator->prepareCountForTesting());

    EXPECT_EQ(&LMTapticEngine::selection(), &LMTapticEngine::selection());
}

TEST(DeviceFeedbackTest, SupportLevelAndVibration)
{
    struct Case {
        const char* name;
        const char* model;
        std::optional<base::Json> level;
        int expectedLevel;
        bool vibrates;
        std::optional<unsigned> sound;
    };
    // Both 5 and -1 read as level 2, and a level that is no number reads as 0. At level 0 the
    // model decides: an iPhone still vibrates, with another sound, while an iPod touch plays
    // nothing.
    const Case cases[] = {
        { "level above 2", "iPad", base::Json(5), 2, true, 1519 },
        { "negative level", "iPad", base::Json(-1), 2, true, 1519 },
        { "level 1", "iPad", base::Json(1), 1, true, 1519 },
        { "not a number", "iPhone", base::Json("2"), 0, true, 4095 },
        { "pod-class device at level 0", "iPod touch", base::Json(0), 0, false, std::nullopt },
        { "phone at level 0", "iPhone", base::Json(0), 0, true, 4095 },
        { "phone at level 2", "iPhone", base::Json(2), 2, true, 1519 },
        { "desktop that answers nothing", "Linux", std::nullopt, 0, false, std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty when vibrate plays nothing, which is what a row without a sound expects.
        std::optional<unsigned> played;
        DeviceFeedback device(c.model, c.level, [&](unsigned sound) { played = sound; });
        EXPECT_EQ(c.expectedLevel, device.feedbackSupportLevel());
        EXPECT_EQ(c.vibrates, device.isVibrationSupported());
        device.vibrate();
        EXPECT_EQ(c.sound, played);
    }
    EXPECT_FALSE(DeviceFeedback::current().isVibrationSupported());
}

} // namespace
